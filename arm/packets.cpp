#include "arm/packets.h"

#include <algorithm>

#include "arm/serial_port.h"

namespace {

constexpr int kConfigurationRequest = 0xC6;

// the one table of a motion request's groups: bits 2-3 of the request (and of its
// packet's header) choose the analogue channels carried, bits 0-1 the encoders, bit 5
// the time stamp. the request byte, the packet's length and its decoding all read it.
// (the virtual arm keeps its own copy on purpose: the tests run one against the other.)
constexpr int kTimerBit = 0x20;
constexpr int kAnalogBits = 0x0C;
constexpr int kEncoderBits = 0x03;
constexpr int kGroupBits = kTimerBit | kAnalogBits | kEncoderBits;
constexpr int kFirstSpecialHeader = 0xC0;  // from here on a header is no motion packet
constexpr int kTopBit = 0x80;              // set in a header, never in a data byte
constexpr int kAnalogChannels[4] = {0, 2, 4, 8};
constexpr int kEncoders[4] = {0, 5, 7, 6};
int analogGroup(int header) { return (header & kAnalogBits) >> 2; }
int encoderGroup(int header) { return header & kEncoderBits; }

// the group with the fewest entries that still holds `wanted`; the largest when none does
int groupFor(const int (&counts)[4], int wanted) {
  if (wanted <= 0) return 0;
  int best = 0, largest = 1;
  for (int g = 1; g < 4; ++g) {
    if (counts[g] >= wanted && (best == 0 || counts[g] < counts[best])) best = g;
    if (counts[g] > counts[largest]) largest = g;
  }
  return best != 0 ? best : largest;
}

void countRequest(HciLink& link) {
  if (link.outstandingRequests++ == 0) {
    setTimeout(link.port, link.fastTimeout);
    startTimer(link.port);
  }
}

// the packet reader on one byte: a header (or a stray byte) while one is awaited, else
// the next data byte. true once the packet (or the stray byte) is whole.
bool takeByte(HciLink& link, unsigned char b) {
  if (link.awaitingHeader) {
    link.packet[0] = b;
    if (!isHeaderByte(b)) {
      link.strayByte = true;
      return true;  // completion reports it
    }
    link.awaitingHeader = false;
    link.strayByte = false;
    link.writePos = 1;
    link.bytesRemaining = packetDataLength(b);
    // a header nobody asked for must not leave the count negative: the next request
    // would then not start its deadline and an old one would time it out
    if (link.outstandingRequests > 0) --link.outstandingRequests;
    return link.bytesRemaining <= 0;
  }
  link.packet[link.writePos++] = b;
  return --link.bytesRemaining == 0;
}

// while sampling: takes only bytes already received, one packet at the most; a header
// starts the packet's own deadline. the header is read on its own (it gives the length),
// the rest of the packet in one read, so a packet costs two reads and not two per byte
HciStatus readerStepPolling(HciLink& link) {
  unsigned char data[kPacketDataMax];
  for (;;) {
    const bool header = link.awaitingHeader;
    const int want = header ? 1 : std::min(link.bytesRemaining, kPacketDataMax);
    const int n = serialReadWaiting(link.port, data, want);
    if (n <= 0) break;
    bool ended = false;
    for (int i = 0; i < n && !ended; ++i) ended = takeByte(link, data[i]);
    if (header && !link.awaitingHeader) {
      setTimeout(link.port, link.fastTimeout);
      startTimer(link.port);
    }
    if (ended) return HciStatus::ok;
    if (n < want) break;  // a short read: nothing more has come yet
  }
  if (link.awaitingHeader) return HciStatus::packetIncomplete;
  return timerExpired(link.port) ? HciStatus::packetTimeout : HciStatus::packetIncomplete;
}

// while waiting for an answer: the header when it is there, then the rest of the packet
// within the fast time-out
HciStatus readerStepBlocking(HciLink& link) {
  if (link.awaitingHeader) {
    const int b = serialReadByte(link.port);
    if (b < 0) return HciStatus::packetIncomplete;
    if (takeByte(link, static_cast<unsigned char>(b))) return HciStatus::ok;
  }
  unsigned char data[kPacketDataMax];
  const int n = serialReadBlock(link.port, data, link.bytesRemaining, link.fastTimeout);
  for (int i = 0; i < n; ++i) takeByte(link, data[i]);
  return link.bytesRemaining == 0 ? HciStatus::ok : HciStatus::packetTimeout;
}

int word7(const unsigned char* d) { return d[0] * 128 + d[1]; }
int word8(const unsigned char* d) { return d[0] * 256 + d[1]; }

void decodeMotion(HciLink& link) {
  const int header = link.packet[0];
  const unsigned char* d = link.packet + 1;
  link.buttons = *d++;
  for (int k = 0; k < 7; ++k) link.buttonBits[k] = link.buttons & (1 << k);
  if (header & kTimerBit) {
    link.timer = word7(d);
    d += 2;
    link.timerUpdated = true;
  }
  const int channels = kAnalogChannels[analogGroup(header)];
  if (channels > 0) {
    for (int i = 0; i < channels; ++i) {
      link.analog[i] = 2 * *d++;
      link.analogUpdated[i] = true;
    }
    const int low = *d++;
    for (int k = 0; k < 7 && k < channels; ++k) link.analog[k] |= (low >> (6 - k)) & 1;
  }
  const int encoders = kEncoders[encoderGroup(header)];
  for (int i = 0; i < encoders; ++i, d += 2) {
    link.encoder[i] = word7(d);
    link.encoderUpdated[i] = true;
  }
}

void decodeConfiguration(HciLink& link) {
  const unsigned char* d = link.packet + 1;
  for (int k = 0; k < 7; ++k) link.configFlags[k] = d[0] & (1 << k);
  link.configWord = word8(d + 1);
  for (int k = 0; k < 8; ++k) link.configBytes[k] = d[3 + k];
  for (int k = 0; k < 7; ++k) link.configBytes[k] |= (d[11] >> (6 - k)) & 1;
  for (int k = 0; k < 6; ++k) link.maxCount[k] = word8(d + 12 + 2 * k);
}

HciStatus decodeSpecial(HciLink& link) {
  const unsigned char* d = link.packet + 1;
  switch (link.packet[0]) {
    case 0xC1:
      for (int k = 0; k < 6; ++k) link.specialValues[k] = word8(d + 2 * k);
      return HciStatus::ok;
    case 0xC2:
    case 0xCF: return HciStatus::ok;
    case 0xC6: decodeConfiguration(link); return HciStatus::ok;
    case 0xD2:
      link.reportByte = d[0];
      link.reportReceived = true;
      return HciStatus::ok;
    default: return HciStatus::corruptPacket;  // 0xC4, 0xC5, 0xD4 and above
  }
}

HciStatus completePacket(HciLink& link) {
  if (link.bytesRemaining > 0) return HciStatus::packetIncomplete;
  HciStatus result;
  if (link.bytesRemaining < 0 || link.strayByte) {
    result = HciStatus::corruptPacket;
  } else {
    link.timerUpdated = false;
    link.reportReceived = false;
    for (bool& f : link.analogUpdated) f = false;
    for (bool& f : link.encoderUpdated) f = false;
    if (link.packet[0] >= 0xC0) {
      result = decodeSpecial(link);
    } else {
      decodeMotion(link);
      result = HciStatus::ok;
    }
  }
  link.awaitingHeader = true;
  return result;
}

HciStatus readPacketBlocking(HciLink& link) {
  setTimeout(link.port, link.fastTimeout);
  startTimer(link.port);
  for (;;) {
    HciStatus s = readerStepBlocking(link), q;
    if (s == HciStatus::ok) {
      q = completePacket(link);
      if (q != HciStatus::ok) q = dispatchStatus(link, q);
    } else if (s == HciStatus::packetTimeout || timerExpired(link.port)) {
      q = dispatchStatus(link, HciStatus::packetTimeout);
    } else {
      serialWaitReadable(link.port, timerRemaining(link.port));  // no header yet
      continue;
    }
    if (q != HciStatus::packetIncomplete) return q;
  }
}

}  // namespace

int motionRequestByte(bool withTimer, int analogCount, int encoderCount) {
  return (withTimer ? kTimerBit : 0) | groupFor(kAnalogChannels, analogCount) << 2 |
         groupFor(kEncoders, encoderCount);
}

bool isHeaderByte(int b) { return b >= kTopBit && b <= 0xFF; }

int packetDataLength(int header) {
  if (!isHeaderByte(header)) return -1;
  if (header < kFirstSpecialHeader) {
    // buttons; the time stamp; the channels' high bits and one byte of their low bits;
    // two 7-bit bytes an encoder
    const int channels = kAnalogChannels[analogGroup(header)];
    return 1 + ((header & kTimerBit) ? 2 : 0) + (channels > 0 ? channels + 1 : 0) +
           2 * kEncoders[encoderGroup(header)];
  }
  switch (header) {
    case 0xC1: return 12;
    case 0xC2: return 0;
    case 0xC4: return 1;
    case 0xC5: return 0;
    case 0xC6: return 24;
    case 0xCF: return 0;
    case 0xD2: return 1;
    default: return header >= 0xD4 ? 1 : -1;
  }
}

bool isMotionHeader(int header, int requestByte) {
  return isHeaderByte(header) && header < kFirstSpecialHeader &&
         (header & kGroupBits) == (requestByte & kGroupBits);
}

bool isMotionAnswer(const HciLink& link, int requestByte) {
  const int header = link.packet[0];
  if (!isMotionHeader(header, requestByte)) return false;
  const int n = packetDataLength(header);
  for (int i = 1; i <= n; ++i)
    if (isHeaderByte(link.packet[i])) return false;
  return true;
}

HciStatus takePacketBytes(HciLink& link, const unsigned char* data, std::size_t size,
                          std::size_t& used) {
  used = 0;
  while (used < size)
    if (takeByte(link, data[used++])) return completePacket(link);
  return HciStatus::packetIncomplete;
}

void requestMotionPacket(HciLink& link, bool withTimer, int analogCount, int encoderCount) {
  serialWriteByte(link.port, motionRequestByte(withTimer, analogCount, encoderCount));
  countRequest(link);
}

HciStatus requestConfiguration(HciLink& link) {
  serialWriteByte(link.port, kConfigurationRequest);
  countRequest(link);
  return readPacketBlocking(link);
}

HciStatus pollPacket(HciLink& link) {
  HciStatus s = readerStepPolling(link);
  if (s == HciStatus::ok) {
    HciStatus q = completePacket(link);
    return q == HciStatus::ok ? q : dispatchStatus(link, q);
  }
  if (s == HciStatus::packetTimeout || timerExpired(link.port)) {
    return dispatchStatus(link, HciStatus::packetTimeout);
  }
  return HciStatus::packetIncomplete;
}
