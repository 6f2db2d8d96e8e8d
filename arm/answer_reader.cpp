/*
 * Pulls the bytes already waiting on the port into a 64-byte buffer and feeds them one at a time
 * to the framer, so an answer that spans several reads is framed across calls. at_ and end_ mark
 * the part of the buffer not yet framed. decode hands a framed answer to the link's decoder, then
 * recomputes the joint angles and the tip.
 */
#include "arm/answer_reader.h"

#include "arm/kinematics.h"
#include "arm/packets.h"
#include "arm/serial_port.h"

void AnswerReader::start(const ArmSession& s) {
  // The header the framer waits for is the motion request byte with its top bit set.
  framer_ = AnswerFramer(0x80 | motionRequestByte(s.requestTimer, s.requestAnalogCount, 6));
  reset();
}

void AnswerReader::reset() {
  framer_.reset();
  at_ = end_ = 0;
}

bool AnswerReader::next(HciLink& link, FramedAnswer& answer) {
  for (;;) {
    if (at_ == end_) {
      at_ = 0;
      end_ = serialReadWaiting(link.port, pending_, int(sizeof pending_));
      // A failed or empty read leaves the buffer empty, so the next call reads again.
      if (end_ <= 0) {
        end_ = 0;
        return false;
      }
    }
    while (at_ < end_) {
      bool began = false;
      const unsigned long strays = framer_.strayRuns();
      const bool whole = framer_.take(pending_[at_++], answer, began);
      // A rise in the framer's stray count means bytes between answers belonged to none, and the
      // whole run is counted as one damaged answer.
      if (framer_.strayRuns() != strays) ++damaged_;  // stray bytes: one damaged packet
      if (began) {
        // The count of outstanding requests never drops below zero.
        if (link.outstandingRequests > 0) --link.outstandingRequests;
        setTimeout(link.port, link.fastTimeout);
        startTimer(link.port);
      }
      if (whole) {
        if (answer.kind != FramedAnswer::Kind::packet) ++damaged_;
        return true;
      }
    }
  }
}

void AnswerReader::decode(ArmSession& s, const FramedAnswer& answer) {
  HciLink& l = s.link;
  // the link's own decoder; the request was counted answered at its header already
  const int outstanding = l.outstandingRequests;
  resetPacketState(l);
  std::size_t used = 0;
  takePacketBytes(l, answer.bytes, std::size_t(answer.size), used);
  l.outstandingRequests = outstanding;
  updateJointAngles(s);
  computeTip(s);
}
