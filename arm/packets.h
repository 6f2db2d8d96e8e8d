#pragma once
// motion and configuration packets of the electronics module: the request bytes, the
// reader that assembles packets byte by byte, and their decoding into the link record.
#include <cstddef>

#include "arm/hci_link.h"

// the request byte: 0x20 time stamp, 0x0C analogue group, 0x03 encoder group; each group
// the smallest that carries the count asked for (the largest when none does)
int motionRequestByte(bool withTimer, int analogCount, int encoderCount);
// whether a byte can be a header: the top bit, set in a header and never in a data byte
bool isHeaderByte(int b);
// data bytes after a header byte; -1 for a byte that is no header or has no defined length
int packetDataLength(int header);

// whether a header is the one a motion request asks for: a motion header carrying the
// request's groups. bit 4 carries nothing, so a header that differs only there frames the
// same packet. the request byte may come with its top bit set (as the header it asks for)
bool isMotionHeader(int header, int requestByte);
// whether the packet just read is the answer to a motion request: a motion header
// carrying the request's groups and nothing but seven-bit data after it. anything else (a
// special packet, another request's groups, a data byte with its top bit set) is damage
// or a stray answer, and is dropped
bool isMotionAnswer(const HciLink& link, int requestByte);

// writes a motion request; the first outstanding request starts the packet deadline
void requestMotionPacket(HciLink& link, bool withTimer, int analogCount, int encoderCount);
// asks for the configuration packet and waits for it, within the fast time-out
HciStatus requestConfiguration(HciLink& link);
// takes only bytes already received: ok when a packet completed and decoded,
// packetIncomplete while one is still due; failures go through their handlers
HciStatus pollPacket(HciLink& link);

// the reader and decoder on bytes handed to it, with no port, clock or handler: takes
// bytes until a packet is whole, then decodes it into the link (ok or corruptPacket);
// packetIncomplete when the bytes end first. used is the count of bytes taken.
HciStatus takePacketBytes(HciLink& link, const unsigned char* data, std::size_t size,
                          std::size_t& used);
