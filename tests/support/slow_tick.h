#pragma once
// tick counters for setTickSource. slowedTick<N> runs at an Nth of the real rate: every
// link time-out and pause lasts N times as long, so a scripted peer on a loaded machine
// still answers in time and a byte written before a flush has left the pseudo-terminal.
// FakeTick is set by hand: each read returns now and then moves it on by step.
#include <cstdint>
#include <ctime>

template <unsigned N>
uint32_t slowedTick() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t((uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u) / N);
}

inline uint32_t tenthRateTick() { return slowedTick<10>(); }

struct FakeTick {
  static inline uint32_t now = 0;
  static inline uint32_t step = 0;
  static uint32_t read() {
    const uint32_t t = now;
    now += step;
    return t;
  }
};
