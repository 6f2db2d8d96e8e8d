#pragma once
// SIGINT, SIGTERM and SIGHUP ask the process to stop. the handler only records the signal
// and writes one byte to a pipe (both async-signal-safe); the window thread sees it and
// ends the process through the exit path, which saves the work first.
// a second signal of the same kind while that runs ends the process at once.

// installs the handlers; safe to call more than once
void installStopSignals();

// the stop signal received, 0 while none came
int stopSignalReceived();

// the pipe's read end: readable once a stop signal came (for a loop that sleeps on it)
int stopSignalDescriptor();
