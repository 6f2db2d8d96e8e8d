#pragma once
// the electronics module's side of the wire: host bytes in, reply bytes out. no i/o and
// no clock here; the device feeds it one byte at a time and sends what it answers.
#include <string>

#include "tools/virtual_arm/arm_geometry.h"

// what a motion packet reports at the moment the module answers
struct MotionState {
  int buttons = 0;      // bit k is button k+1
  int timer = 0;        // 14-bit time stamp
  int analog[8] = {};   // 8-bit channel values
  int encoder[7] = {};  // 14-bit counts
};

struct ModuleIdentity {
  bool beta = false;  // the firmware text (204) says "Beta" and the arm uses beta
};

struct ModuleReply {
  std::string bytes;
  bool motion = false;  // a motion packet (its buttons byte is `buttons`)
  int buttons = 0;
};

class ModuleProtocol {
 public:
  ModuleProtocol(const ArmGeometry& geometry, ModuleIdentity identity);

  // one byte from the host; the answer (possibly empty) in `reply`
  void accept(unsigned char b, const MotionState& state, ModuleReply& reply);

  bool inSession() const { return inSession_; }
  // faults that change the next answer of their kind
  void corruptNextMotionPacket() { corruptNext_ = true; }
  void wrongNextEcho() { wrongEcho_ = true; }
  bool faultPending() const { return corruptNext_ || wrongEcho_; }

  static std::string identityText(int command, bool beta);
  static std::string motionPacket(int request, const MotionState& s);
  std::string configurationPacket() const;

 private:
  unsigned char echo(unsigned char command);

  ArmGeometry geometry_;
  ModuleIdentity identity_;
  bool inSession_ = false;
  bool corruptNext_ = false;
  bool wrongEcho_ = false;
  std::string text_;  // letters since the last handshake or session text
};
