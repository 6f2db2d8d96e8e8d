#pragma once
// the link record: one per arm session. holds the port, the time-outs, the packet
// reader state, every decoded packet field, the identity texts and the handler slots.
#include <functional>

#include "arm/hci_status.h"

struct HciLink;

// a failure handler may talk to the operator; it returns the status to report,
// or retryOperation to ask the connection loop for another attempt.
//
// which failures go through the handlers (dispatchStatus): every failure of
// hciConnect; a missing echo (packetTimeout) in readIdentityStrings and readBlockReply;
// every failure of pollPacket and requestConfiguration. a text or block that stops
// coming after its echo comes back as packetTimeout without a handler, and so does
// everything that recoverFromTimeout, flushModule and hciDisconnect do.
using HciHandler = std::function<HciStatus(HciLink&, HciStatus)>;

constexpr int kPacketDataMax = 43;
constexpr int kIdentityLen = 32;

// the block commands readBlockReply answers
constexpr int kParameterBlockCommand = 0xC0;
constexpr int kExtendedBlockCommand = 0xD3;

struct HciLink {
  int port = 1;
  int baud = 9600;
  float slowTimeout = 3.0f;
  float fastTimeout = 0.1f;

  // packet reader
  bool awaitingHeader = true;
  bool strayByte = false;
  int bytesRemaining = 0;
  unsigned char packet[1 + kPacketDataMax] = {};  // header byte, then data
  int writePos = 1;                               // index into packet
  int outstandingRequests = 0;

  // decoded fields
  int reportByte = 0;
  bool reportReceived = false;
  int buttons = 0;
  int buttonBits[7] = {};
  int timer = 0;
  int analog[8] = {};
  int encoder[7] = {};
  int configFlags[7] = {};
  int configWord = 0;
  int configBytes[8] = {};
  int maxCount[6] = {};
  bool timerUpdated = false;
  bool analogUpdated[8] = {};
  bool encoderUpdated[7] = {};
  int specialValues[6] = {};

  // replies to the string commands, addressed by command number
  char identity203[kIdentityLen] = {};
  char identity200[kIdentityLen] = {};
  char identity201[kIdentityLen] = {};
  char identity202[kIdentityLen] = {};
  char identity204[kIdentityLen] = {};
  char identity205[kIdentityLen] = {};
  char identity206[kIdentityLen] = {};

  // handler slots, one per failure status, and the default
  HciHandler onPortOutOfRange;
  HciHandler onPortOpenFailed;
  HciHandler onModuleNotFound;
  HciHandler onSessionRefused;
  HciHandler onPacketTimeout;
  HciHandler onCorruptPacket;
  HciHandler onPasswordRejected;
  HciHandler onFirmwareTooOld;
  HciHandler onParameterFormatUnknown;
  HciHandler onAnyFailure;
};

// sets every field: the port and rate (normalised), the time-outs, a fresh packet reader,
// empty identity texts and empty handler slots
void linkInit(HciLink& link, int port, int rate);
// port, rate (normalised), slow and fast time-outs, fresh packet reader
void linkSetPort(HciLink& link, int port, int rate);
// reader awaits a header, nothing outstanding
void resetPacketState(HciLink& link);
// ok and packetIncomplete pass unchanged; a failure goes to its slot, else the default
// slot, else comes back unchanged; a handler's answer replaces the status
HciStatus dispatchStatus(HciLink& link, HciStatus status);
// opens the port, finds the module with the handshake and begins a session
HciStatus hciConnect(HciLink& link);
// the string commands 200..206 into the identity texts
HciStatus readIdentityStrings(HciLink& link);
// kParameterBlockCommand or kExtendedBlockCommand: a length-prefixed block; stores what fits in
// bufferSize, lengthOut = bytes stored
HciStatus readBlockReply(HciLink& link, int command, unsigned char* buffer, int bufferSize,
                         int& lengthOut);
// ends the session and closes the port
void hciDisconnect(HciLink& link);
// after a packet time-out: settle, drop what arrived, fresh reader
void recoverFromTimeout(HciLink& link);
// after a corrupted packet: a zero byte, settle, drop what came back
void flushModule(HciLink& link);
