#include "arm/packets.h"

#include "arm/serial_port.h"

namespace {

constexpr int kConfigurationRequest = 0xC6;

enum class ReadMode { polling, blocking };

void countRequest(HciLink& link) {
  if (link.outstandingRequests++ == 0) {
    setTimeout(link.port, link.fastTimeout);
    startTimer(link.port);
  }
}

HciStatus readerStep(HciLink& link, ReadMode mode) {
  if (link.awaitingHeader) {
    int b = serialReadByte(link.port);
    if (b < 0) return HciStatus::packetIncomplete;
    link.packet[0] = static_cast<unsigned char>(b);
    if (b < 0x80) {
      link.strayByte = true;
      return HciStatus::ok;  // completion reports it
    }
    link.awaitingHeader = false;
    link.strayByte = false;
    link.writePos = 1;
    link.bytesRemaining = packetDataLength(b);
    // a header nobody asked for must not leave the count negative: the next request
    // would then not start its deadline and an old one would time it out
    if (link.outstandingRequests > 0) --link.outstandingRequests;
    if (mode == ReadMode::polling) {
      setTimeout(link.port, link.fastTimeout);
      startTimer(link.port);
    }
  }
  if (link.bytesRemaining <= 0) return HciStatus::ok;
  if (mode == ReadMode::blocking) {
    int n = serialReadBlock(link.port, link.packet + link.writePos, link.bytesRemaining,
                            link.fastTimeout);
    link.writePos += n;
    link.bytesRemaining -= n;
    return link.bytesRemaining == 0 ? HciStatus::ok : HciStatus::packetTimeout;
  }
  while (link.bytesRemaining > 0) {
    int b = serialReadByte(link.port);
    if (b < 0) break;
    link.packet[link.writePos++] = static_cast<unsigned char>(b);
    --link.bytesRemaining;
  }
  if (link.bytesRemaining == 0) return HciStatus::ok;
  return timerExpired(link.port) ? HciStatus::packetTimeout : HciStatus::packetIncomplete;
}

int word7(const unsigned char* d) { return d[0] * 128 + d[1]; }
int word8(const unsigned char* d) { return d[0] * 256 + d[1]; }

void decodeMotion(HciLink& link) {
  const int header = link.packet[0];
  const unsigned char* d = link.packet + 1;
  link.buttons = *d++;
  for (int k = 0; k < 7; ++k) link.buttonBits[k] = link.buttons & (1 << k);
  if (header & 0x20) {
    link.timer = word7(d);
    d += 2;
    link.timerUpdated = true;
  }
  const int group = (header >> 2) & 3;
  if (group > 0) {
    const int channels = group == 1 ? 2 : group == 2 ? 4 : 8;
    for (int i = 0; i < channels; ++i) {
      link.analog[i] = 2 * *d++;
      link.analogUpdated[i] = true;
    }
    const int low = *d++;
    for (int k = 0; k < 7 && k < channels; ++k) link.analog[k] |= (low >> (6 - k)) & 1;
  }
  const int encoders = (header & 3) == 0 ? 0 : (header & 3) == 1 ? 5 : (header & 3) == 3 ? 6 : 7;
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
    HciStatus s = readerStep(link, ReadMode::blocking), q;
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
  int b = withTimer ? 0x20 : 0x00;
  if (analogCount >= 5)
    b |= 0x0C;
  else if (analogCount >= 3)
    b |= 0x08;
  else if (analogCount >= 1)
    b |= 0x04;
  if (encoderCount >= 7)
    b |= 0x02;
  else if (encoderCount == 6)
    b |= 0x03;
  else if (encoderCount >= 1)
    b |= 0x01;
  return b;
}

int packetDataLength(int header) {
  if (header < 0x80 || header > 0xFF) return -1;
  if (header < 0xC0) {
    static const int analogBytes[4] = {0, 3, 5, 9};
    static const int encoderBytes[4] = {0, 10, 14, 12};
    return 1 + ((header & 0x20) ? 2 : 0) + analogBytes[(header >> 2) & 3] +
           encoderBytes[header & 3];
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
  HciStatus s = readerStep(link, ReadMode::polling);
  if (s == HciStatus::ok) {
    HciStatus q = completePacket(link);
    return q == HciStatus::ok ? q : dispatchStatus(link, q);
  }
  if (s == HciStatus::packetTimeout || timerExpired(link.port)) {
    return dispatchStatus(link, HciStatus::packetTimeout);
  }
  return HciStatus::packetIncomplete;
}
