#pragma once
// the millisecond tick counter of the link: 32 bits, wrapping after 2^32 ms.
// every wait compares elapsed time (now - start, unsigned), so a wrap is harmless.
#include <cstdint>

uint32_t tickCount();

// replaces the counter (tests); nullptr restores the monotonic clock
void setTickSource(uint32_t (*source)());
