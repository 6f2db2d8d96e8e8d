#include "arm/answer_framer.h"

#include "arm/packets.h"

namespace {
bool oneBitApart(int a, int b) {
  const int d = a ^ b;
  return d != 0 && (d & (d - 1)) == 0;
}
}  // namespace

AnswerFramer::AnswerFramer(int asked) : asked_(asked), askedLength_(packetDataLength(asked)) {}

bool AnswerFramer::finish(FramedAnswer& out, FramedAnswer::Kind kind) {
  current_.kind = kind;
  current_.buttons = -1;
  if (kind == FramedAnswer::Kind::damaged && current_.size >= 2 &&
      !isHeaderByte(current_.bytes[1]) &&
      (isMotionHeader(current_.bytes[0], asked_) || oneBitApart(current_.bytes[0], asked_)))
    current_.buttons = current_.bytes[1];
  out = current_;
  state_ = State::idle;
  return true;
}

// a byte that can start an answer: a header of defined length begins a packet (and
// answers a request); anything else may be the asked-for header damaged, which the
// bytes after it will tell
bool AnswerFramer::startHeader(unsigned char b, bool& began) {
  current_.bytes[0] = b;
  current_.size = 1;
  dataDamaged_ = false;
  const int length = packetDataLength(b);
  if (length >= 0) {
    began = true;
    remaining_ = length;
    state_ = State::packet;
    return length == 0;
  }
  remaining_ = askedLength_;
  state_ = State::guess;
  return false;
}

bool AnswerFramer::take(unsigned char b, FramedAnswer& out, bool& began) {
  began = false;
  if (state_ == State::idle) {
    if (!startHeader(b, began)) return false;
    return finish(
        out, isMotionHeader(b, asked_) ? FramedAnswer::Kind::packet : FramedAnswer::Kind::damaged);
  }
  if (isHeaderByte(b)) {
    if (state_ == State::guess) {
      // what came before was stray bytes, not an answer: this is the next header
      ++stray_;
      if (startHeader(b, began))
        return finish(out, isMotionHeader(b, asked_) ? FramedAnswer::Kind::packet
                                                     : FramedAnswer::Kind::damaged);
      return false;
    }
    if (!isMotionHeader(current_.bytes[0], asked_)) {
      // a damaged header gave the wrong length: this is the next answer's header. the
      // damaged answer ends here and the next one begins
      FramedAnswer damaged;
      finish(damaged, FramedAnswer::Kind::damaged);
      if (startHeader(b, began)) {
        // both whole at once: the damaged one is of no use to anybody, give the packet
        return finish(out, isMotionHeader(b, asked_) ? FramedAnswer::Kind::packet
                                                     : FramedAnswer::Kind::damaged);
      }
      out = damaged;
      return true;
    }
    // the asked-for header gives the right length: a data byte with its top bit set is
    // damage to this packet alone
    dataDamaged_ = true;
  }
  current_.bytes[current_.size++] = b;
  if (--remaining_ > 0) return false;
  if (state_ == State::guess) {
    began = true;  // as many bytes as an answer holds, all data: the answer's header was hit
    return finish(out, FramedAnswer::Kind::damaged);
  }
  const bool whole = isMotionHeader(current_.bytes[0], asked_) && !dataDamaged_;
  return finish(out, whole ? FramedAnswer::Kind::packet : FramedAnswer::Kind::damaged);
}
