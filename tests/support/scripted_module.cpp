/*
 * Builds the byte strings of the module's packets and ties each command byte the host sends to a
 * reply rule on the PtyPeer. Only the 0x03 motion reply can change after start; it goes through a
 * mutex shared with the script thread.
 */
#include "tests/support/scripted_module.h"

std::string parameterBlock(const std::vector<int>& words) {
  std::string b;
  for (int w : words) {
    // Each word becomes two bytes, high first: -2 gives 0xFF 0xFE.
    b += char((w >> 8) & 0xFF);
    b += char(w & 0xFF);
  }
  return b;
}

std::string motionPacket(int buttons, const int (&counts)[6]) {
  std::string p = {char(0x83), char(buttons)};
  for (int c : counts) {
    // Each count is split into two 7-bit halves, so no data byte has its top bit set: 300 gives
    // 0x02 0x2C.
    p += char((c >> 7) & 0x7F);
    p += char(c & 0x7F);
  }
  return p;
}

ScriptedModule::ScriptedModule(ModuleReplies r) {
  const std::string nul(1, '\0');
  peer_.onReceive("ZOLT", "ZOLT");
  peer_.onReceive("BEGIN", "HELLO" + nul);
  const std::string texts[7] = {"ARM-6", "v1", "SN 42", "MOD", r.identity204, r.identity205, "x"};
  for (int c = 200; c <= 206; ++c) {
    const std::string command(1, char(c));
    // Each query byte 200 to 206 is answered with itself, its text and a NUL: 204 gets byte 204,
    // identity204, NUL.
    peer_.onReceive(command, command + texts[c - 200] + nul);
  }
  std::string config = {char(0xC6), 0, 0, 0};
  config += std::string(9, '\0');  // eight configuration bytes and their low bits
  for (int j = 0; j < 6; ++j) {
    config += char((r.maxCount >> 8) & 0xFF);
    config += char(r.maxCount & 0xFF);
  }
  // The reply is 25 bytes: four header bytes, nine zero bytes and six two-byte maximum counts.
  peer_.onReceive("\xC6", config);
  // The block's length goes in a single byte before it.
  peer_.onReceive("\xC0", "\xC0" + std::string(1, char(r.paramBlock.size())) + r.paramBlock);
  peer_.onReceive("\xD3", "\xD3" + std::string(1, char(r.extBlock.size())) + r.extBlock);
  peer_.onReceive("\x03", PtyPeer::Action([this](PtyPeer& p) {
                    std::string reply;
                    {
                      // The reply is copied under the lock, so setMotionReply on the test thread
                      // may run while it is sent.
                      std::lock_guard<std::mutex> lock(mutex_);
                      reply = motionReply_;
                    }
                    if (!reply.empty()) p.send(reply);
                  }));
}

void ScriptedModule::setMotionReply(const std::string& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  motionReply_ = packet;
}
