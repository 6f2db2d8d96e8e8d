#pragma once
// an electronics module played on a pseudo-terminal: answers the handshake, the session
// start, the string queries, the configuration request, the parameter blocks and the
// motion request 0x03 (buttons and six encoders) the way the arm session expects.
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/pty_peer.h"

struct ModuleReplies {
  std::string identity204 = "Rev 4";
  std::string identity205 = "Format DH0.5";
  std::string paramBlock;  // sent after 0xC0 with its length byte
  std::string extBlock;    // sent after 0xD3 with its length byte
  int maxCount = 16383;    // every joint
};

// eighteen signed 16-bit words, high byte first: twists, lengths, offsets
std::string parameterBlock(const std::vector<int>& words);
// a 0x83 motion packet: buttons and six 14-bit encoder counts
std::string motionPacket(int buttons, const int (&counts)[6]);

class ScriptedModule {
 public:
  explicit ScriptedModule(ModuleReplies replies = ModuleReplies());
  PtyPeer& peer() { return peer_; }
  // what 0x03 is answered with from now on (empty: no answer)
  void setMotionReply(const std::string& packet);
  void start() { peer_.startScript(); }

 private:
  PtyPeer peer_;
  std::mutex mutex_;
  std::string motionReply_;
};
