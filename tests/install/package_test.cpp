// the Debian package: made by cpack from this build, its contents and the dependencies
// computed from the binaries, no lintian error, and (as root) installed with apt, run, and
// removed without a trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// With sh -c, the first argument after the script becomes $0, not $1, so scripts refer to arg as
// "$0".
ProgramResult shell(const std::string& script, const std::string& arg = "") {
  return runProgram({"/bin/sh", "-c", script, arg});
}

class DebianPackage : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef SV_PACKAGE_BUILD
    // Without SV_PACKAGE_BUILD, every test in this fixture is skipped before cpack runs.
    GTEST_SKIP() << "the package is made from a release build without sanitizers";
#endif
    // Every test in this fixture runs cpack again into its own temporary folder.
    const ProgramResult r = runProgram({SV_CPACK_COMMAND, "-G", "DEB", "--config",
                                        SV_BUILD_DIR "/CPackConfig.cmake", "-B", dir_.path()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // ls lists the package that cpack made. If there is none, ls prints nothing, deb_ stays empty
    // and the assertion below fails.
    const ProgramResult found = shell("ls " + dir_.path() + "/stelvane_*.deb");
    deb_ = found.out.substr(0, found.out.find('\n'));
    ASSERT_FALSE(deb_.empty()) << r.out;
  }
  TempDir dir_;
  std::string deb_;
};
}  // namespace

TEST_F(DebianPackage, HoldsTheTreeAndDependsOnWhatTheBinariesLink) {
  const ProgramResult list = runProgram({"/usr/bin/dpkg-deb", "-c", deb_});
  ASSERT_EQ(list.status, 0) << list.err;
  for (const char* path :
       {"./usr/bin/stelvane-digitizer", "./usr/bin/stelvane", "./usr/bin/virtual-arm",
        "./usr/share/stelvane/images/button.tif", "./usr/share/man/man1/stelvane.1.gz",
        "./usr/share/applications/stelvane-digitizer.desktop",
        "./usr/share/bash-completion/completions/stelvane", "./usr/share/doc/stelvane/copyright",
        "./usr/share/doc/stelvane/USER-GUIDE.md",
        "./usr/share/doc/stelvane/ARCHITECTURE-FIGURES.md"})
    EXPECT_TRUE(contains(list.out, std::string(path) + "\n")) << path << " missing:\n" << list.out;
  // No file in the package may carry the build folder's path.
  EXPECT_FALSE(contains(list.out, SV_BUILD_DIR)) << list.out;

  const ProgramResult fields = runProgram({"/usr/bin/dpkg-deb", "-f", deb_, "Package", "Depends"});
  ASSERT_EQ(fields.status, 0) << fields.err;
  EXPECT_TRUE(contains(fields.out, "Package: stelvane\n")) << fields.out;
  // the libraries the digitiser links, found by dpkg-shlibdeps
  for (const char* library : {"libc6", "libstdc++6", "libglut", "libdevil1c2", "libglu1"})
    EXPECT_TRUE(contains(fields.out, library)) << library << " not in " << fields.out;
}

TEST_F(DebianPackage, LintianFindsNoError) {
  const ProgramResult r = runProgram({"/usr/bin/lintian", "--tag-display-limit", "0", deb_});
  std::string errors;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("E: ", 0) == 0) errors += line + "\n";
  EXPECT_EQ(errors, "") << r.out << r.err;
  // A nonzero exit from lintian is accepted only when no error lines were found.
  EXPECT_TRUE(r.status == 0 || errors.empty()) << r.out << r.err;
}

TEST_F(DebianPackage, InstallsWithAptRunsAndRemovesCleanly) {
  if (geteuid() != 0) GTEST_SKIP() << "installing a package needs root";
  // A stelvane package that is already installed is left untouched, because this test ends by
  // purging the package.
  if (shell("dpkg-query -W -f='${Status}' stelvane 2>/dev/null | grep -q 'ok installed'").status ==
      0)
    GTEST_SKIP() << "a stelvane package is installed on this machine already; left alone";
  // one install at a time on the machine: two test runs at once would undo each other
  const std::string apt = "apt-get -o DPkg::Lock::Timeout=300 -y -q";
  // flock on descriptor 9 holds the lock until the shell exits. apt's output goes to stderr, so
  // r.out holds only what the programs print. An install failure exits 10 and a purge failure
  // exits 11. ran keeps the status of the checks, so the purge happens even when a check fails,
  // and that status becomes the exit code.
  const ProgramResult r = shell(
      "exec 9>/var/lock/stelvane-package-test.lock && flock 9 && "
      "DEBIAN_FRONTEND=noninteractive " +
          apt +
          " install \"$0\" >&2 || exit 10; "
          "stelvane --version && stelvane info /usr/share/doc/stelvane/examples/sample_muscle.raw "
          "&& "
          "man -w stelvane-digitizer && test -x /usr/bin/virtual-arm; ran=$?; "
          "DEBIAN_FRONTEND=noninteractive " +
          apt +
          " purge stelvane >&2 || exit 11; "
          "exit $ran",
      deb_);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The version output must begin its version number with "1.".
  EXPECT_TRUE(contains(r.out, "stelvane 1.")) << r.out;
  EXPECT_TRUE(contains(r.out, "total                 5      34       274")) << r.out;
  // nothing of it is left
  EXPECT_NE(
      shell("dpkg-query -W -f='${Status}' stelvane 2>/dev/null | grep -q 'ok installed'").status,
      0);
  // After the purge, none of the package's programs or folders may remain.
  for (const char* path : {"/usr/bin/stelvane", "/usr/bin/stelvane-digitizer",
                           "/usr/share/stelvane", "/usr/share/doc/stelvane"})
    EXPECT_NE(access(path, F_OK), 0) << path << " is still there";
}
