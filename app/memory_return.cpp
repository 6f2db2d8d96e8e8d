#include "app/memory_return.h"

#include <malloc.h>

namespace {
// the C library's own starting threshold; setting it fixes it, which is the point: it no
// longer rises to the size of the last large block freed
constexpr int kMmapThresholdBytes = 128 * 1024;
}  // namespace

void returnLargeBlocksToTheSystem() { mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes); }
