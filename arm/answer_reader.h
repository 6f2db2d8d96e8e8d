#pragma once
// reads the module's answers to motion requests off the line, framed so that a damaged
// answer costs only itself (answer_framer): the sampling thread and the companion's arm
// commands read the arm through it. never waits: it takes the bytes already received.
#include "arm/answer_framer.h"
#include "arm/arm_session.h"

class AnswerReader {
 public:
  // for the session's motion request; call again after a reconnection
  void start(const ArmSession& s);
  // the next whole answer from the bytes already received; false when none is whole yet.
  // a byte that shows an answer has come counts its request answered and restarts the
  // deadline, so the next request can go out at once
  bool next(HciLink& link, FramedAnswer& answer);
  // decodes the asked-for packet into the session (buttons, counts, angles, tip)
  static void decode(ArmSession& s, const FramedAnswer& answer);
  // after a time-out or a flush: whatever was begun is dropped
  void reset();
  // the bytes still due for the answer begun (0 when none is)
  int awaiting() const { return framer_.awaiting(); }
  // damaged answers and stray runs so far
  unsigned long damaged() const { return damaged_; }

 private:
  AnswerFramer framer_;
  unsigned char pending_[64] = {};  // bytes read but not yet framed
  int at_ = 0, end_ = 0;
  unsigned long damaged_ = 0;
};
