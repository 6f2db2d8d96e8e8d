// fuzz target for the point-file reader: any bytes load without reading past them and
// leave a model that keeps its invariants; the reader splits lines as a 500-character
// line buffer would, and every line's numbers read as atof and atoi read them.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/line_reader.h"
#include "files/number_parse.h"
#include "files/raw_file.h"
#include "model/log_message.h"
#include "tests/files/reference_lines.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}

// every head has a layer and every layer a fibre: where tracing goes on (the last head,
// layer and fibre) always exists
void checkInvariants(const Muscle& muscle) {
  for (const Head& head : muscle.heads) {
    check(!head.layers.empty());
    for (const Layer& layer : head.layers) check(!layer.fibres.empty());
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("raw", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  // one object for all runs: a load replaces it
  static Muscle* muscle = [] {
    setLogSink([](const char*) {});
    return new Muscle();
  }();
  check(fd >= 0 && ftruncate(fd, 0) == 0);
  check(size == 0 || pwrite(fd, data, size, 0) == ssize_t(size));

  Point3 centre;
  importRaw(path, *muscle, centre);  // a refused file keeps the model before it
  checkInvariants(*muscle);

  const std::vector<std::string> expected =
      referenceLines(std::string(reinterpret_cast<const char*>(data), size));
  const int in = open(path.c_str(), O_RDONLY);
  check(in >= 0);
  LineReader reader(in);
  std::string_view line;
  size_t count = 0;
  while (reader.next(line)) {
    check(count < expected.size() && line == expected[count]);
    const std::string terminated(line);
    const double a = std::atof(terminated.c_str()), b = parseReal(line);
    check(std::memcmp(&a, &b, sizeof a) == 0);
    check(parseCount(line) == int(std::strtol(terminated.c_str(), nullptr, 10)));
    ++count;
  }
  check(count == expected.size() && !reader.failed());
  close(in);
  return 0;
}
