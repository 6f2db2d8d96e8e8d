// answers to motion requests framed on a line that flips bits: each damage costs only the
// answer it hit, and the next answer is found at once
#include "arm/answer_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using Bytes = std::vector<unsigned char>;

// an answer to the request 0x03: buttons, then six encoder counts of two 7-bit bytes
Bytes answer(unsigned char buttons = 1, unsigned char header = 0x83) {
  Bytes b{header, buttons};
  for (int i = 0; i < 12; ++i) b.push_back(static_cast<unsigned char>(0x10 + i));
  return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// "P" a whole packet, "D" a damaged answer (with "b" when its buttons could be read),
// then how many answers began
std::string frame(const Bytes& line, unsigned long* strayRuns = nullptr) {
  AnswerFramer f(0x83);
  std::string got;
  int began = 0;
  for (unsigned char b : line) {
    FramedAnswer a;
    bool start = false;
    if (f.take(b, a, start))
      got += a.kind == FramedAnswer::Kind::packet ? "P" : a.buttons >= 0 ? "Db" : "D";
    began += start ? 1 : 0;
  }
  if (strayRuns) *strayRuns = f.strayRuns();
  return got + " " + std::to_string(began);
}

Bytes damaged(Bytes b, std::size_t at, unsigned char bit) {
  b[at] ^= bit;
  return b;
}
}  // namespace

TEST(AnswerFramer, EachDamageCostsOnlyItsAnswer) {
  const struct {
    const char* what;
    Bytes line;
    std::string framed;
  } cases[] = {
      {"clean", answer() + answer(), "PP 2"},
      {"the header's top bit", damaged(answer(), 0, 0x80) + answer(), "DbP 2"},
      {"the header's bit 6: undefined", damaged(answer(), 0, 0x40) + answer(), "DbP 2"},
      {"a header one group longer", damaged(answer(), 0, 0x04) + answer(), "DbP 2"},
      {"a header one group shorter", damaged(answer(), 0, 0x02) + answer(), "DbP 2"},
      {"a header bit that carries nothing", damaged(answer(), 0, 0x10) + answer(), "PP 2"},
      {"a data byte's top bit", damaged(answer(), 5, 0x80) + answer(), "DbP 2"},
      {"the buttons byte's top bit", damaged(answer(), 1, 0x80) + answer(), "DP 2"},
      {"a rejected packet", Bytes{0xC4, 0x00} + answer(), "DP 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(frame(c.line), c.framed) << c.what;
}

TEST(AnswerFramer, StrayBytesBetweenAnswersAreNoAnswer) {
  for (const Bytes& stray : {Bytes{0x05}, Bytes{0xC3}, Bytes{0x05, 0x06, 0x07}}) {
    unsigned long runs = 0;
    EXPECT_EQ(frame(answer() + stray + answer(), &runs), "PP 2");
    EXPECT_EQ(runs, 1u);
  }
}
