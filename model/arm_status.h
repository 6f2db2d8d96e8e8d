#pragma once
// the arm's state as the operator should see it: set at start-up from the arm's owner
// (app/arm_owner.h), then from the link's news the window's thread takes (app/arm_news.cpp)
#include <chrono>

struct ArmStatus {
  enum class State {
    connecting,    // the connection at start-up is under way (the console may be asking)
    noArm,         // not connected: looked for until it answers
    connected,     // samples arrive
    notAnswering,  // was connected, the module stopped answering; reconnecting
  };
  State state = State::noArm;
  int port = 0;  // the port and rate in use (or last in use), the rate as the link normalised it
  int baud = 0;
  std::chrono::steady_clock::time_point since;  // when the state began
  unsigned droppedPackets = 0;  // corrupt, stray or unexpected packets dropped so far
};
