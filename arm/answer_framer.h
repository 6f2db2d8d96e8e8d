#pragma once
// frames the module's answers to motion requests on a line that damages bytes. the line
// flips bits but neither adds nor loses them, and every answer is the packet that was
// asked for: so a damaged answer is found by its form and costs only itself. the reader
// never waits for a packet that a damaged header has hidden: the bytes that follow are
// taken as that answer's, and the next header, wherever it shows, starts the next one.
#include <cstddef>

#include "arm/hci_link.h"

// what one answer turned out to be
struct FramedAnswer {
  enum class Kind {
    packet,   // the asked-for packet, whole and of the right form: bytes hold it
    damaged,  // an answer whose form is wrong (its header, a data byte, its length)
  };
  Kind kind = Kind::damaged;
  unsigned char bytes[1 + kPacketDataMax] = {};
  int size = 0;
  // a damaged answer whose header is one bit away from the asked-for one still carries
  // its buttons byte where it belongs: the value when it has the form of data, else -1
  int buttons = -1;
};

class AnswerFramer {
 public:
  // asked: the header of the packet each request asks for
  explicit AnswerFramer(int asked = 0x83);

  // the next byte of the line. true when an answer is complete: `out` holds it.
  // `began` is set when the byte showed that an answer had come (a header, or a damaged
  // answer's last byte), so the request it answers can be counted as answered
  bool take(unsigned char b, FramedAnswer& out, bool& began);
  // the line was silent or flushed: whatever was begun is dropped
  void reset() { state_ = State::idle; }
  // the bytes still due for the answer begun (0 when none is)
  int awaiting() const { return state_ == State::idle ? 0 : remaining_; }
  // runs of bytes that belonged to no answer (stray bytes between answers), since the start
  unsigned long strayRuns() const { return stray_; }

 private:
  enum class State { idle, packet, guess };
  bool finish(FramedAnswer& out, FramedAnswer::Kind kind);
  bool startHeader(unsigned char b, bool& began);

  int asked_;
  int askedLength_;
  State state_ = State::idle;
  FramedAnswer current_;
  int remaining_ = 0;
  bool dataDamaged_ = false;
  unsigned long stray_ = 0;
};
