#pragma once
// serial transport: four numbered ports (1..4), raw 8N1 lines without flow control,
// per-port millisecond timers and a pause that sleeps. every operation takes the port
// number; an invalid or unopened port makes reads give -1 / 0 and writes false.
#include <string>

bool isValidPort(int port);
// one of 9600, 14400, 19200, 38400, 57600, 115200 for any request (19 -> 19200, ...)
int normaliseBaud(int rate);

// opens the port's device exclusively at the rate; false if it is open already,
// cannot be opened or does not take the line settings
bool serialOpen(int port, int rate);
// why the port's last serialOpen failed, naming the device (a link's target too): missing,
// in use by another program, no permission (with the dialout hint), not a serial line.
// "" when the last open succeeded or none was tried.
std::string serialOpenFailure(int port);
void serialClose(int port);  // pending input and output are dropped, not sent
void serialFlush(int port);  // empties both queues
// next received byte 0..255, or -1 when none is waiting; never waits
int serialReadByte(int port);
// up to count bytes that are already waiting, without waiting: how many were read (0 when
// none), or -1 when the port is not open or the device failed
int serialReadWaiting(int port, unsigned char* buffer, int count);
// waits at most `seconds` in total for count bytes; returns how many arrived
int serialReadBlock(int port, unsigned char* buffer, int count, float seconds);
bool serialWriteByte(int port, int byte);
// refused (false, nothing written) when the text does not fit the 2048-byte output queue
bool serialWriteString(int port, const char* text);
bool serialIsOpen(int port);
// true when the open device has hung up or failed (or the port is not open): no byte
// will come from it again; a device that went away must be opened anew
bool serialHungUp(int port);
// waits at most milliseconds until a byte can be read; true if one is waiting
bool serialWaitReadable(int port, int milliseconds);

// per-port timer: setTimeout fixes its length, startTimer starts it, timerExpired is
// true once strictly more than the length has passed. for another port number the
// setters do nothing and timerExpired is true, so no wait can hang on a bad port.
void setTimeout(int port, float seconds);
void startTimer(int port);
bool timerExpired(int port);
// milliseconds left before the port's timer expires (0 once expired)
int timerRemaining(int port);

// returns once the tick counter has moved on by the milliseconds of seconds (at least 1);
// sleeps in short naps, so a pause costs no processor time
void pause(float seconds);
// seconds (single precision) to milliseconds, truncated: 0.015f -> 14, 0.1f -> 100
int millisecondsOf(float seconds);

// device-name seam: port n is "COMn" in the working directory when that exists, else
// /dev/ttyS(n-1). a name set here wins; an empty name restores the rule.
void setSerialDeviceName(int port, const std::string& path);
std::string serialDeviceName(int port);
