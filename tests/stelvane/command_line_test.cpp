// the companion's conventions, through the real binary: help, version, the exit statuses
// and "stelvane: WHAT: reason" on standard error.
#include <gtest/gtest.h>

#include "tests/stelvane/point_file_text.h"
#include "tests/stelvane/stelvane_run.h"
#include "tests/support/temp_dir.h"

// Help and version go to standard output with status 0; a command's own help lists its options,
// such as --space for info.
TEST(StelvaneCommandLine, HelpAndVersionExitZeroOnStandardOutput) {
  const ProgramResult help = stelvane({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("info"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  const ProgramResult infoHelp = stelvane({"info", "--help"});
  EXPECT_EQ(infoHelp.status, 0);
  EXPECT_NE(infoHelp.out.find("--space"), std::string::npos) << infoHelp.out;
  const ProgramResult version = stelvane({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("stelvane ", 0), 0u) << version.out;
}

// Each failure is status 2 with standard error beginning with the expected prefix; only the prefix
// is compared, so the text after it is free.
TEST(StelvaneCommandLine, EveryFailureIsOneNamedLineAndStatusTwo) {
  TempDir dir;
  // A readable file of one head with one empty layer, so the --space and --colour cases fail on
  // their options and not on the file.
  writeFile(dir.file("fine.raw"), rawText({"m", {{"h", {{}}}}}));
  const struct {
    std::vector<std::string> args;
    std::string message;  // what standard error starts with
  } cases[] = {
      {{"frobnicate"}, "stelvane: frobnicate: no such command"},
      {{"info"}, "stelvane: FILE is required"},
      {{"info", dir.file("missing.raw")},
       "stelvane: " + dir.file("missing.raw") + ": No such file"},
      {{"info", dir.path()}, "stelvane: " + dir.path() + ": is a folder"},
      {{"info", "--space", "sideways", dir.file("fine.raw")}, "stelvane: --space: sideways"},
      {{"info", "--colour", dir.file("fine.raw")}, "stelvane: The following argument"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = stelvane(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0] << " " << r.err;
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
  }
  // with nothing to do the usage goes to standard error
  const ProgramResult bare = stelvane({});
  EXPECT_EQ(bare.status, 2);
  EXPECT_NE(bare.err.find("Usage"), std::string::npos);
}

// A missing file first and a readable one after it: the status still reports the failure, while
// the second file's muscle name, "first", reaches standard output.
TEST(StelvaneCommandLine, AFileThatCannotBeReadLeavesTheOthersDescribed) {
  TempDir dir;
  writeFile(dir.file("a.raw"), rawText({"first", {{"h", {{}}}}}));
  const ProgramResult r = stelvane({"info", dir.file("gone.raw"), dir.file("a.raw")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("first"), std::string::npos) << r.out;
}
