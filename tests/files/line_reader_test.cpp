// the line reader against a plain model of a 500-character line buffer over a text-mode
// stream, on inputs delivered in small pieces through a pipe.
#include "files/line_reader.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "tests/files/reference_lines.h"

namespace {
// the reader's lines from a pipe that a child fills in pieces of random size
std::vector<std::string> readerLines(const std::string& bytes, unsigned seed) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < bytes.size();) {
      const std::size_t n = std::min<std::size_t>(bytes.size() - i, 1 + rng() % 3000);
      if (write(fds[1], bytes.data() + i, n) != ssize_t(n)) _exit(1);
      i += n;
    }
    _exit(0);
  }
  close(fds[1]);
  LineReader reader(fds[0]);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  EXPECT_FALSE(reader.failed());
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return lines;
}

TEST(LineReader, MatchesALineBufferOfFiveHundred) {
  const std::string edges[] = {"",
                               "\n",
                               "no line feed at the end",
                               "cr at the end\r",
                               std::string(498, 'a') + "\n" + std::string(499, 'b') + "\n",
                               std::string(499, 'c') + "\r\n" + std::string(500, 'd') + "\r\n",
                               std::string(1200, 'e') + "\nx\n",
                               "a\rb\r\r\n\r\n\r"};
  unsigned seed = 0;
  for (const std::string& bytes : edges)
    EXPECT_EQ(readerLines(bytes, ++seed), referenceLines(bytes)) << bytes.substr(0, 40);

  // long random texts: lines of any length around the limit, carriage returns anywhere
  std::mt19937 rng(11);
  for (int round = 0; round < 6; ++round) {
    std::string bytes;
    while (bytes.size() < 200000) {
      const int length = rng() % 4 == 0 ? 490 + int(rng() % 20) : int(rng() % 1100);
      for (int k = 0; k < length; ++k) bytes += rng() % 30 == 0 ? '\r' : char('a' + rng() % 26);
      bytes += rng() % 3 == 0 ? "\r\n" : "\n";
    }
    EXPECT_EQ(readerLines(bytes, ++seed), referenceLines(bytes)) << "round " << round;
  }
}
}  // namespace
