// the per-frame cost of the link: one poll with nothing waiting, and how many packets per
// second the reader decodes straight from the driver's queue. for scale: a 14-byte motion
// packet at 115200 baud, 8N1, is 140 bits, so the line delivers at most about 823 a second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "arm/hci_link.h"
#include "arm/packets.h"
#include "arm/serial_port.h"

namespace {

// the module's side of a pseudo-terminal, raw, with port 1 of the link open on the other.
// a second descriptor on the slave, opened first, tells how much the host side holds.
struct BenchLine {
  int master = -1, slave = -1;
  HciLink link;
  BenchLine() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    setSerialDeviceName(1, ptsname(master));
    linkInit(link, 1, 115200);
    link.fastTimeout = 1000.0f;  // never a time-out inside a measurement
    if (slave < 0 || !serialOpen(1, link.baud)) {
      close(master);
      master = -1;
    }
  }
  ~BenchLine() {
    serialClose(1);
    setSerialDeviceName(1, "");
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  // writes the bytes and waits until the host side holds all of them
  void feed(const std::string& bytes) {
    if (write(master, bytes.data(), bytes.size()) != ssize_t(bytes.size())) return;
    for (int queued = 0; ioctl(slave, FIONREAD, &queued) == 0 && queued < int(bytes.size());) {
      poll(nullptr, 0, 1);
    }
  }
};

void BM_PollPacketNothingWaiting(benchmark::State& state) {
  BenchLine line;
  if (line.master < 0) return state.SkipWithError("no pseudo-terminal");
  requestMotionPacket(line.link, false, 0, 6);
  for (auto _ : state) benchmark::DoNotOptimize(pollPacket(line.link));
}
BENCHMARK(BM_PollPacketNothingWaiting);

std::string batchOf(const std::string& packet, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += packet;
  return s;
}

void decodeBatch(benchmark::State& state, const std::string& packet) {
  BenchLine line;
  if (line.master < 0) return state.SkipWithError("no pseudo-terminal");
  constexpr int kBatch = 64;
  const std::string batch = batchOf(packet, kBatch);
  for (auto _ : state) {
    state.PauseTiming();
    line.feed(batch);
    state.ResumeTiming();
    int done = 0;
    while (done < kBatch) {
      HciStatus s = pollPacket(line.link);
      if (s == HciStatus::ok) {
        ++done;
      } else if (s != HciStatus::packetIncomplete) {
        return state.SkipWithError("packet not decoded");
      } else {
        serialWaitReadable(1, 100);  // the rest of the batch is still on its way
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_DecodeMotionPacket83(benchmark::State& state) {
  decodeBatch(state, std::string("\x83\x01\x7F\x7F\x00\x01\x40\x00\x01\x02\x03\x04\x05\x06", 14));
}
BENCHMARK(BM_DecodeMotionPacket83);

void BM_DecodeLongestMotionPacketAE(benchmark::State& state) {
  std::string p = "\xAE";
  p += std::string(26, '\x11');
  decodeBatch(state, p);
}
BENCHMARK(BM_DecodeLongestMotionPacketAE);

}  // namespace

BENCHMARK_MAIN();
