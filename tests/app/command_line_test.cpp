// the command line: accepted forms, refusals with their reason, and the real binary's
// answers, which come before any window (the tests give it a display that does not exist)
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gui_session.h"
#include "tests/support/temp_dir.h"

namespace {
CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "stelvane-digitizer");
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  return parseCommandLine(int(argv.size()), argv.data());
}

TEST(CommandLine, AcceptedForms) {
  struct Case {
    std::vector<std::string> args;
    int port, baud;
    bool quiet;
  };
  const Case cases[] = {
      {{}, 1, 19200, false},
      {{"2", "38400"}, 2, 38400, false},
      {{"4", "19"}, 4, 19, false},  // short forms reach the link as typed; it widens them
      {{"1", "192"}, 1, 192, false},
      {{"3", "115200", "--quiet"}, 3, 115200, true},
      {{"--quiet"}, 1, 19200, true},
      {{"-display", ":7", "1", "9600"}, 1, 9600, false},  // the window system's own
      {{"-geometry", "800x600", "-sync"}, 1, 19200, false},
  };
  for (const Case& c : cases) {
    const CommandLine r = parse(c.args);
    SCOPED_TRACE(c.args.size());
    EXPECT_EQ(r.action, CommandLine::Action::run) << r.problem;
    EXPECT_EQ(r.port, c.port);
    EXPECT_EQ(r.baud, c.baud);
    EXPECT_EQ(r.quiet, c.quiet);
  }
}

// each refused form names what is wrong with it
const struct Refusal {
  std::vector<std::string> args;
  const char* named;
} kRefusals[] = {
    {{"3"}, "got 1 argument"},
    {{"3", "9600", "x"}, "got 3 arguments"},
    {{"abc", "def"}, "port \"abc\""},
    {{"0", "9600"}, "port \"0\" is not a port number from 1 to 4"},
    {{"5", "9600"}, "port \"5\""},
    {{"1x", "9600"}, "port \"1x\""},
    {{"1", "12345"}, "rate \"12345\""},
    {{"1", "19x"}, "rate \"19x\""},
    {{"1", ""}, "rate \"\""},
    {{"--bogus"}, "unknown option --bogus"},
    {{"-1", "9600"}, "unknown option -1"},
    {{"-display"}, "-display needs a value"},
};

TEST(CommandLine, RefusedFormsSayWhy) {
  for (const Refusal& c : kRefusals) {
    const CommandLine r = parse(c.args);
    EXPECT_EQ(r.action, CommandLine::Action::refuse) << c.named;
    EXPECT_NE(r.problem.find(c.named), std::string::npos) << r.problem;
    EXPECT_EQ(r.problem.find('\n'), std::string::npos) << "one line: " << r.problem;
  }
}

// "--open recover?.raw" reaches the program as every file the pattern matched
TEST(CommandLine, OpenWithAPatternOfManyFilesSaysSo) {
  TempDir dir;
  ScopedChdir in(dir.path());
  writeFile("recover1.raw", "");
  writeFile("recover2.raw", "");
  const CommandLine many = parse({"--open", "recover1.raw", "recover2.raw"});
  EXPECT_EQ(many.action, CommandLine::Action::refuse);
  EXPECT_EQ(many.problem,
            "--open takes one file, but a pattern matched 2: recover1.raw recover2.raw; name one "
            "of them");
  // a port and a rate after the file are not files
  const CommandLine withPort = parse({"--open", "recover1.raw", "2", "57600"});
  EXPECT_EQ(withPort.action, CommandLine::Action::run) << withPort.problem;
  EXPECT_EQ(withPort.port, 2);
  // an argument that is not a file is refused as before
  EXPECT_NE(parse({"--open", "recover1.raw", "3"}).problem.find("got 1 argument"),
            std::string::npos);
}

TEST(CommandLine, HelpAndVersionWinOverEverythingElse) {
  EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::help);
  EXPECT_EQ(parse({"abc", "-h"}).action, CommandLine::Action::help);
  EXPECT_EQ(parse({"--version", "1", "2", "3"}).action, CommandLine::Action::version);
}

// a display nobody serves: a binary that tried to open its window would fail with status 1
const char* const kNoDisplay = ":65000";

TEST(CommandLine, BinaryRefusesBadFormsWithStatusTwoBeforeAnyWindow) {
  TempDir dir;
  for (const Refusal& c : kRefusals) {
    std::vector<std::string> argv = {builtBinary("stelvane-digitizer")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ChildProcess p(argv, kNoDisplay, dir.path());
    EXPECT_EQ(p.wait(), 2) << c.named;
    const std::string err = p.stderrText();
    EXPECT_NE(err.find(c.named), std::string::npos) << err;
    EXPECT_NE(err.find("Usage: stelvane-digitizer"), std::string::npos) << err;
  }
}

TEST(CommandLine, BinaryAnswersHelpAndVersion) {
  TempDir dir;
  ChildProcess help({builtBinary("stelvane-digitizer"), "--help"}, kNoDisplay, dir.path());
  EXPECT_EQ(help.wait(), 0);
  const std::string text = help.stdoutText();
  for (const char* part : {"Usage:", "COMn", "/dev/ttyS(n-1)", "1 to 4", "115200", "--quiet",
                           "dialout", "recover1.raw", "standard error"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  ChildProcess version({builtBinary("stelvane-digitizer"), "--version"}, kNoDisplay, dir.path());
  EXPECT_EQ(version.wait(), 0);
  EXPECT_EQ(version.stdoutText().rfind("stelvane-digitizer ", 0), 0u) << version.stdoutText();
}
}  // namespace
