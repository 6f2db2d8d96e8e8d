#pragma once
// the arm's state as the operator should see it, filled in by the sampling loop
#include <chrono>

struct ArmStatus {
  enum class State {
    noArm,         // never connected (or given up): nothing is sampled
    connected,     // samples arrive
    notAnswering,  // was connected, the module stopped answering; reconnecting
  };
  State state = State::noArm;
  int port = 0;  // the port and rate in use (or last in use)
  int baud = 0;
  std::chrono::steady_clock::time_point since;  // when the state began
  unsigned droppedPackets = 0;  // corrupt, stray or unexpected packets dropped so far
};
