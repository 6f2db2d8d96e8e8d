#include "arm/tick.h"

#include <time.h>

namespace {

uint32_t monotonicMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
  return uint32_t(ms);  // truncated: the counter wraps like any 32-bit tick count
}

uint32_t (*tickSource)() = monotonicMilliseconds;

}  // namespace

uint32_t tickCount() { return tickSource(); }

void setTickSource(uint32_t (*source)()) { tickSource = source ? source : monotonicMilliseconds; }
