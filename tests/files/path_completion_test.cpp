// Tab in the load panel: the typed path completed from the names on disk, as a shell does;
// and the recovery file a load most likely wants
#include "files/path_completion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "files/muscle_folder.h"
#include "tests/support/temp_dir.h"

TEST(PathCompletion, CompletesAsFarAsTheNamesAgree) {
  TempDir dir;
  ScopedChdir in(dir.path());
  mkdir("calf", 0755);
  mkdir("calves", 0755);
  writeFile("calf/recover1.raw", "");
  writeFile("calf/recover2.raw", "");
  writeFile("calf/notes.txt", "");
  writeFile("calf/.hidden", "");
  writeFile("sample.raw", "");
  struct Case {
    std::string typed, text;
    std::vector<std::string> candidates;
  } cases[] = {
      {"s", "sample.raw", {}},               // one file: whole
      {"calf/n", "calf/notes.txt", {}},      // inside a folder
      {"calv", "calves/", {}},               // a folder gets its "/"
      {"cal", "cal", {"calf/", "calves/"}},  // as far as they agree
      {"calf/rec", "calf/recover", {"recover1.raw", "recover2.raw"}},
      {"calf/", "calf/", {"notes.txt", "recover1.raw", "recover2.raw"}},  // hidden names stay
      {"calf/.h", "calf/.hidden", {}},                                    // unless asked for
      {"nothing", "nothing", {}},
      {"no/such/", "no/such/", {}},
      {dir.path() + "/sam", dir.path() + "/sample.raw", {}},  // absolute
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const PathCompletion r = completePath(c.typed);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.candidates, c.candidates);
  }
}

TEST(PathCompletion, TheNewestRecoveryFileIsOffered) {
  TempDir dir;
  ScopedChdir in(dir.path());
  EXPECT_EQ(newestRecoveryFile("calf"), "");
  mkdir("calf", 0755);
  writeFile("calf/recover1.raw", "");
  EXPECT_EQ(newestRecoveryFile("calf"), "calf/recover1.raw");
  writeFile("calf/recover2.raw", "");
  const auto setTime = [](const char* path, time_t t) {
    const utimbuf times{t, t};
    ASSERT_EQ(utime(path, &times), 0);
  };
  setTime("calf/recover1.raw", 2000000000);
  setTime("calf/recover2.raw", 1000000000);
  EXPECT_EQ(newestRecoveryFile("calf"), "calf/recover1.raw");
  setTime("calf/recover2.raw", 2000000001);
  EXPECT_EQ(newestRecoveryFile("calf"), "calf/recover2.raw");
}
