#pragma once
// a tick counter at a tenth of the real rate, for setTickSource: every link time-out and
// pause lasts ten times as long, so a scripted peer on a loaded machine still answers in
// time and a byte written before a flush has left the pseudo-terminal.
#include <cstdint>
#include <ctime>

inline uint32_t tenthRateTick() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t((uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u) / 10u);
}
