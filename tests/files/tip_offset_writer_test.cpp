#include "files/tip_offset_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

TEST(TipOffsetWriter, ReplacesTheSettingsAndKeepsEverythingElse) {
  struct Case {
    const char* old;
    const char* want;
  } cases[] = {
      // the settings stand where the first of them stood; duplicates and bad lines go
      {"# stylus 2, fitted in March\nD5Delta=0.1\nOther 7\nD4Delta 1e40\nD5Delta=abc\n",
       "# stylus 2, fitted in March\nD5Delta=0.125000\nD4Delta=-0.050000\nA5Delta=0.003937\n"
       "Other 7\n"},
      {"# no settings yet",
       "# no settings yet\nD5Delta=0.125000\nD4Delta=-0.050000\n"
       "A5Delta=0.003937\n"},
      {"Note\r\nA5Delta=1\r\n",
       "Note\r\nD5Delta=0.125000\r\nD4Delta=-0.050000\r\nA5Delta=0.003937\r\n"},
      {"", "D5Delta=0.125000\nD4Delta=-0.050000\nA5Delta=0.003937\n"},
  };
  const TipOffsets t{0.125, -0.05, 0.1 / 25.4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old);
    TempDir dir;
    const std::string path = dir.file("SVTIP.DAT");
    writeFile(path, c.old);
    std::string error;
    ASSERT_TRUE(writeTipOffsetFile(path, t, error)) << error;
    EXPECT_EQ(readFile(path), c.want);
    EXPECT_EQ(readFile(path + ".bak"), c.old);
    EXPECT_FALSE(fileExists(path + ".tmp"));
    const TipOffsetReading back = readTipOffsetFile(path.c_str());
    EXPECT_NEAR(back.offsets.d5Delta, t.d5Delta, 1e-6);
    EXPECT_NEAR(back.offsets.d4Delta, t.d4Delta, 1e-6);
    EXPECT_NEAR(back.offsets.a5Delta, t.a5Delta, 1e-6);
  }
}

TEST(TipOffsetWriter, NewFileHasNoBackup) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(writeTipOffsetFile(dir.file("SVTIP.DAT"), {}, error)) << error;
  EXPECT_EQ(readFile(dir.file("SVTIP.DAT")),
            "D5Delta=0.000000\nD4Delta=0.000000\nA5Delta=0.000000\n");
  EXPECT_FALSE(fileExists(dir.file("SVTIP.DAT.bak")));
}

// a file that cannot be read or written is reported and nothing is lost
TEST(TipOffsetWriter, FailuresSayWhyAndLoseNothing) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(writeTipOffsetFile(dir.file("missing/SVTIP.DAT"), {}, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(writeTipOffsetFile(dir.path(), {}, error));  // a folder is no file
  EXPECT_EQ(error, "cannot read " + dir.path() + ": not a file");
}

// the file named is the one written: a link there is replaced and what it pointed at kept;
// a FIFO or a device is refused at once (neither waited on nor read) and left alone
TEST(TipOffsetWriter, ReplacesALinkAndRefusesWhatIsNoFile) {
  TempDir dir;
  const std::string shared = dir.file("shared.dat");
  writeFile(shared, "D5Delta=0.5\nOther 7\n");
  const std::string path = dir.file("SVTIP.DAT");
  ASSERT_EQ(symlink("shared.dat", path.c_str()), 0);
  std::string error;
  ASSERT_TRUE(writeTipOffsetFile(path, {}, error)) << error;
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(readFile(path), "D5Delta=0.000000\nD4Delta=0.000000\nA5Delta=0.000000\nOther 7\n");
  EXPECT_EQ(readFile(shared), "D5Delta=0.5\nOther 7\n");

  const std::string fifo = dir.file("fifo.dat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& odd : {fifo, std::string("/dev/zero")}) {
    error.clear();
    EXPECT_FALSE(writeTipOffsetFile(odd, {}, error));
    EXPECT_EQ(error, "cannot read " + odd + ": not a file");
  }
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
