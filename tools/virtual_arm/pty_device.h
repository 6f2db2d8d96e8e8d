#pragma once
// the operating system behind the virtual arm, with a c-like contract: every failure is
// a return value, a read of 0 means nothing is waiting.
#include <string>

// opens a pseudo-terminal pair; the slave is put in raw mode at once and kept open by
// us (so the master never sees a hang-up while the host closes and reopens it).
// returns the non-blocking master fd, or -1; `slavePath` and `slaveFd` are filled.
int ptyOpen(std::string& slavePath, int& slaveFd);

// bytes read from fd without waiting: >0 bytes, 0 nothing waiting, -1 end or error
int fdReadSome(int fd, unsigned char* buffer, int size);
// bytes written without waiting: >=0 written (0 when the far side is full), -1 error
int fdWriteSome(int fd, const unsigned char* data, int size);

// DIR/COMn as a symbolic link to target. an existing dangling link (left by a run that
// was killed) is replaced; anything else already there is refused. "" on success.
std::string linkCreate(const std::string& linkPath, const std::string& target);
// removes the link only while it still points at target
void linkRemove(const std::string& linkPath, const std::string& target);

// milliseconds on the monotonic clock, with a fraction
double monotonicMs();
