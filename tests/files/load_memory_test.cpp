// what a load allocates stays within a fixed factor of the file's size, whatever its counts
// announce: every allocation of this test program is counted while a load runs.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <new>
#include <random>

#include "files/raw_file.h"
#include "tests/support/temp_dir.h"

namespace {
bool counting = false;
long long live = 0, peak = 0;

void* allocate(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  if (counting) {
    live += (long long)malloc_usable_size(p);
    if (live > peak) peak = live;
  }
  return p;
}

void release(void* p) {
  if (p && counting) live -= (long long)malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {
// the peak of memory held during one load of the file, above what was held before it
long long loadPeak(const std::string& path, RawLoadResult& result) {
  Muscle muscle;
  Point3 centre;
  live = peak = 0;
  counting = true;
  result = importRaw(path, muscle, centre);
  counting = false;
  return peak;
}

std::string repeat(const std::string& s, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + s.size());
  while (out.size() < bytes) out += s;
  return out;
}

TEST(LoadMemory, StaysWithinTheStatedFactorOfTheFileSize) {
  TempDir dir;
  ScopedChdir cwd(dir.path());
  constexpr std::size_t kSize = 2 << 20;
  const std::string header = "0\n0\n0\nM\n";
  const std::string frame = "0\n0\n0\n0\n0\n0\n0\n0\n0\n";
  std::string real = header + "1\nA\n1\n1\n" + frame + "200000\n";
  std::mt19937 rng(5);
  while (real.size() < kSize) real += std::to_string(rng() % 100000) + ".123456\n";
  struct Case {
    const char* what;
    std::string bytes;
    RawLoadOutcome outcome;
  } cases[] = {
      // heads of three bytes each: a name line and a layer count of 0
      {"head bomb", header + "2000000000\n" + repeat("\n0\n", kSize), RawLoadOutcome::refused},
      // layers of twenty bytes and points of two bytes a value cost less than the bound
      // allows: they load as far as the file goes
      {"layer bomb", header + "1\nA\n2000000000\n" + repeat("0\n" + frame, kSize),
       RawLoadOutcome::endedEarly},
      {"empty-fibre bomb", header + "1\nA\n1\n2000000000\n" + frame + repeat("0\n", kSize),
       RawLoadOutcome::refused},
      {"point count with points of two bytes a value",
       header + "1\nA\n1\n1\n" + frame + "2000000000\n" + repeat("0\n", kSize),
       RawLoadOutcome::endedEarly},
      {"a real file with many points", real, RawLoadOutcome::endedEarly},
  };
  for (const Case& c : cases) {
    writeFile("bomb.raw", c.bytes);
    RawLoadResult r;
    const long long held = loadPeak("bomb.raw", r);
    EXPECT_EQ(int(r.outcome), int(c.outcome)) << c.what << ": " << r.reason;
    // the stated bound, plus the reader's block and a fixed allowance for the objects
    const long long bound =
        (long long)(kLoadBytesPerFileByte * c.bytes.size() + kLoadSlackBytes) + (256 << 10);
    EXPECT_LE(held, bound) << c.what;
    EXPECT_GT(held, 0) << c.what;
  }
}
}  // namespace
