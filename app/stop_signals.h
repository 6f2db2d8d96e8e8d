#pragma once
// SIGINT, SIGTERM and SIGHUP ask the process to stop. the handler only records the signal
// and wakes the window loop (both async-signal-safe); the loop sees it on the window thread
// and ends the process through the exit path, which saves the work first.
// a second signal of the same kind while that runs ends the process at once.

// installs the handlers; safe to call more than once
void installStopSignals();

// the stop signal received, 0 while none came
int stopSignalReceived();
