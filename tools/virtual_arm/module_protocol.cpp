#include "tools/virtual_arm/module_protocol.h"

namespace {
void put7(std::string& out, int v) {  // a 14-bit value as two 7-bit bytes
  out += char((v >> 7) & 0x7F);
  out += char(v & 0x7F);
}
bool endsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}
}  // namespace

ModuleProtocol::ModuleProtocol(const ArmGeometry& geometry, ModuleIdentity identity)
    : geometry_(geometry), identity_(identity) {}

std::string ModuleProtocol::identityText(int command, bool beta) {
  switch (command) {
    case 200: return "VMA-6 virtual arm";
    case 201: return "virtual module 1.2";
    case 202: return "0600 mm 6-axis";
    case 203: return "SN VA-000601";
    case 204: return beta ? "firmware 1.2 Beta" : "firmware 1.2";
    case 205: return "Format DH0.5";
    case 206: return "pty line";
  }
  return "";
}

// the groups' channel and encoder counts are worked out here on their own, not taken
// from the digitiser's table: the tests that run the digitiser against this module then
// check one reading of the protocol against another
std::string ModuleProtocol::motionPacket(int request, const MotionState& s) {
  const int header = 0x80 | (request & 0x2F);
  std::string out(1, char(header));
  out += char(s.buttons & 0x7F);
  if (header & 0x20) put7(out, s.timer);
  const int group = (header >> 2) & 3;
  if (group > 0) {
    const int channels = group == 1 ? 2 : group == 2 ? 4 : 8;
    int low = 0;
    for (int k = 0; k < channels; ++k) {
      const int v = s.analog[k] & 0xFF;
      out += char(v >> 1);
      if (k < 7 && (v & 1)) low |= 1 << (6 - k);  // channel 8 keeps no low bit
    }
    out += char(low);
  }
  const int encoders = (header & 3) == 1 ? 5 : (header & 3) == 3 ? 6 : (header & 3) == 2 ? 7 : 0;
  for (int k = 0; k < encoders; ++k) put7(out, s.encoder[k]);
  return out;
}

std::string ModuleProtocol::configurationPacket() const {
  std::string out(1, char(0xC6));
  out += char(0);                      // flags
  out += char(0), out += char(0);      // configuration word
  out += std::string(8, char(0));      // configuration bytes
  out += char(0);                      // their low bits
  for (int k = 0; k < kJoints; ++k) {  // maxCount, high byte first
    out += char((geometry_.countsPerTurn - 1) >> 8);
    out += char((geometry_.countsPerTurn - 1) & 0xFF);
  }
  return out;
}

unsigned char ModuleProtocol::echo(unsigned char command) {
  if (!wrongEcho_) return command;
  wrongEcho_ = false;
  return command ^ 0x01;
}

void ModuleProtocol::accept(unsigned char b, const MotionState& state, ModuleReply& reply) {
  reply = ModuleReply();
  if (b >= 0x30 && b < 0x80) {  // letters of the handshake and session texts
    text_ += char(b);
    if (text_.size() > 8) text_.erase(0, text_.size() - 8);
    if (endsWith(text_, "ZOLT")) {
      text_.clear();
      reply.bytes = "ZOLT";
    } else if (endsWith(text_, "BEGIN")) {
      text_.clear();
      inSession_ = true;
      reply.bytes = identityText(201, identity_.beta) + '\0';
    }
    return;
  }
  text_.clear();
  if (b == 0xC5) {
    inSession_ = false;
    return;
  }
  if (!inSession_) return;  // a module without a session answers nothing else
  if (b < 0x30) {
    if (corruptNext_) {  // the packet arrives mangled: a rejected header and one byte
      corruptNext_ = false;
      reply.bytes = std::string("\xC4\x00", 2);
      return;
    }
    reply.bytes = motionPacket(b, state);
    reply.motion = true;
    reply.buttons = state.buttons & 0x7F;
  } else if (b >= 0xC8 && b <= 0xCE) {
    reply.bytes = char(echo(b)) + identityText(b, identity_.beta) + '\0';
  } else if (b == 0xC0 || b == 0xD3) {
    const std::string block = b == 0xC0 ? parameterBlock(geometry_) : extendedBlock(geometry_);
    reply.bytes = std::string(1, char(echo(b))) + char(block.size()) + block;
  } else if (b == 0xC6) {
    reply.bytes = configurationPacket();
  }
}
