#include "arm/hci_link.h"

#include <cstring>

#include "arm/serial_port.h"
#include "arm/tick.h"

namespace {

constexpr int kEndSession = 0xC5;
constexpr char kHandshake[] = "ZOLT";
constexpr int kHandshakeLen = 4;

// the fast time-out is the time this many bits take on the line, with a floor: at every
// rate the link uses the floor wins
constexpr float kFastTimeoutBits = 672.0f;
constexpr float kFastTimeoutFloor = 0.1f;  // seconds
constexpr float kSlowTimeout = 3.0f;       // seconds
// the time the module is given to act on a byte before the host goes on: the handshake
// and the end of the session
constexpr float kSettlePause = 0.015f;  // seconds
// the time the module is given to finish a reply the host is about to throw away
constexpr float kDrainPause = 0.05f;  // seconds

HciHandler* slotFor(HciLink& link, HciStatus status) {
  switch (status) {
    case HciStatus::packetTimeout: return &link.onPacketTimeout;
    case HciStatus::portOutOfRange: return &link.onPortOutOfRange;
    case HciStatus::corruptPacket: return &link.onCorruptPacket;
    case HciStatus::moduleNotFound: return &link.onModuleNotFound;
    case HciStatus::sessionRefused: return &link.onSessionRefused;
    case HciStatus::portOpenFailed: return &link.onPortOpenFailed;
    case HciStatus::passwordRejected: return &link.onPasswordRejected;
    case HciStatus::firmwareTooOld: return &link.onFirmwareTooOld;
    case HciStatus::parameterFormatUnknown: return &link.onParameterFormatUnknown;
    default: return &link.onAnyFailure;
  }
}

// waits for a byte while the port's timer runs; false once it has expired
bool waitWhileTimerRuns(int port) {
  if (timerExpired(port)) return false;
  serialWaitReadable(port, timerRemaining(port));
  return true;
}

// writes the handshake until the module echoes it or the port's timer runs out.
// a byte that breaks the match starts it over and is not itself taken as a first letter.
bool findModule(int port) {
  startTimer(port);
  int matched = 0;
  bool found = false;
  while (!found && !timerExpired(port)) {
    serialWriteByte(port, kEndSession);
    serialWriteString(port, kHandshake);
    pause(kSettlePause);
    for (int b; !found && (b = serialReadByte(port)) >= 0;) {
      if (b == kHandshake[matched]) {
        found = ++matched == kHandshakeLen;
      } else {
        matched = 0;
      }
    }
  }
  serialFlush(port);
  return found;
}

// a NUL-terminated text into a 32-byte slot, within the port's running time-out.
// the slot always stays terminated; a longer text is cut and read on to its end.
HciStatus readText(int port, char* slot) {
  std::memset(slot, 0, kIdentityLen);
  startTimer(port);
  int stored = 0;
  for (;;) {
    int b = serialReadByte(port);
    if (b == 0) return HciStatus::ok;
    if (b > 0) {
      if (stored < kIdentityLen - 1) slot[stored++] = char(b);
    } else if (!waitWhileTimerRuns(port)) {
      return HciStatus::packetTimeout;
    }
  }
}

// the echo of a command byte. other bytes restart the fast time-out, but a module that
// never falls silent cannot hold the wait past the slow time-out.
HciStatus waitForEcho(HciLink& link, int command) {
  setTimeout(link.port, link.fastTimeout);
  startTimer(link.port);
  const uint32_t begun = tickCount();
  const uint32_t cap = uint32_t(millisecondsOf(link.slowTimeout));
  for (;;) {
    int b = serialReadByte(link.port);
    if (b == command) return HciStatus::ok;
    if (uint32_t(tickCount() - begun) > cap) break;
    if (b >= 0) {
      startTimer(link.port);
    } else if (!waitWhileTimerRuns(link.port)) {
      break;
    }
  }
  return dispatchStatus(link, HciStatus::packetTimeout);
}

// the identity slot of a string command 200..206, nullptr for another byte
char* identitySlot(HciLink& link, int command) {
  switch (command) {
    case 200: return link.identity200;
    case 201: return link.identity201;
    case 202: return link.identity202;
    case 203: return link.identity203;
    case 204: return link.identity204;
    case 205: return link.identity205;
    case 206: return link.identity206;
    default: return nullptr;
  }
}

}  // namespace

void resetPacketState(HciLink& link) {
  link.bytesRemaining = 0;
  link.packet[0] = 0;
  link.awaitingHeader = true;
  link.strayByte = false;
  link.writePos = 1;
  link.outstandingRequests = 0;
}

void linkSetPort(HciLink& link, int port, int rate) {
  link.port = port;
  link.baud = normaliseBaud(rate);
  link.slowTimeout = kSlowTimeout;
  link.fastTimeout = kFastTimeoutBits / float(link.baud);
  if (link.fastTimeout < kFastTimeoutFloor) link.fastTimeout = kFastTimeoutFloor;
  resetPacketState(link);
}

void linkInit(HciLink& link, int port, int rate) {
  link = HciLink{};  // empty texts, empty slots, cleared packet fields
  linkSetPort(link, port, rate);
}

HciStatus dispatchStatus(HciLink& link, HciStatus status) {
  if (status == HciStatus::ok || status == HciStatus::packetIncomplete) return status;
  HciHandler* handler = slotFor(link, status);
  if (!*handler) handler = &link.onAnyFailure;
  if (!*handler) return status;
  return (*handler)(link, status);
}

HciStatus hciConnect(HciLink& link) {
  HciStatus status;
  if (!isValidPort(link.port)) {
    status = HciStatus::portOutOfRange;
  } else if (!serialOpen(link.port, link.baud)) {
    status = HciStatus::portOpenFailed;
  } else {
    setTimeout(link.port, link.slowTimeout);
    if (!findModule(link.port)) {
      status = HciStatus::moduleNotFound;
    } else {
      serialWriteString(link.port, "BEGIN");
      bool begun = readText(link.port, link.identity201) == HciStatus::ok;
      status = begun ? HciStatus::ok : HciStatus::sessionRefused;
    }
  }
  return dispatchStatus(link, status);
}

HciStatus readIdentityStrings(HciLink& link) {
  for (int command = 200; command <= 206; ++command) {
    serialWriteByte(link.port, command);
    HciStatus s = waitForEcho(link, command);
    if (s != HciStatus::ok) return s;
    s = readText(link.port, identitySlot(link, command));  // fast time-out, from the echo
    if (s != HciStatus::ok) return s;
  }
  return HciStatus::ok;
}

HciStatus readBlockReply(HciLink& link, int command, unsigned char* buffer, int bufferSize,
                         int& lengthOut) {
  lengthOut = 0;
  if (!buffer || bufferSize < 0) bufferSize = 0;
  serialWriteByte(link.port, command);
  HciStatus s = waitForEcho(link, command);
  if (s != HciStatus::ok) return s;
  setTimeout(link.port, link.slowTimeout);
  startTimer(link.port);
  int length = -1, received = 0;
  for (;;) {
    int b = serialReadByte(link.port);
    if (b >= 0) {
      if (length < 0) {
        length = b;
      } else {
        // the whole block is read so the stream stays in step; only what fits is kept
        if (lengthOut < bufferSize) buffer[lengthOut++] = static_cast<unsigned char>(b);
        ++received;
      }
      if (received == length) return HciStatus::ok;
    } else if (!waitWhileTimerRuns(link.port)) {
      return HciStatus::packetTimeout;
    }
  }
}

void hciDisconnect(HciLink& link) {
  serialFlush(link.port);
  serialWriteByte(link.port, kEndSession);
  pause(kSettlePause);
  serialClose(link.port);
}

void recoverFromTimeout(HciLink& link) {
  pause(kDrainPause);
  serialFlush(link.port);
  resetPacketState(link);
}

void flushModule(HciLink& link) {
  serialWriteByte(link.port, 0x00);
  pause(kDrainPause);
  serialFlush(link.port);
}
