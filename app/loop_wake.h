#pragma once
// wakes the window loop from its sleep: the arm's thread when samples wait, and a signal
// handler (async-signal-safe). one byte into a non-blocking pipe that the loop watches.

// creates the pipe; call once before any thread or handler may wake the loop
void initialiseLoopWake();
// the descriptor the loop polls (-1 before initialiseLoopWake)
int loopWakeFd();
// safe from any thread and from a signal handler
void wakeMainLoop();
// empties the pipe (the loop, once awake)
void clearLoopWake();
