/*
 * TempDir makes a unique folder with mkdtemp and removes it with everything in it when destroyed.
 * ScopedChdir changes the working directory and restores it when destroyed. The three file helpers
 * read, write and test paths as raw bytes.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
  char tmpl[] = "/tmp/sv-test-XXXXXX";
  const char* made = mkdtemp(tmpl);
  // A failed mkdtemp is recorded as a test failure.
  EXPECT_NE(made, nullptr);
  path_ = made ? made : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  // a test may have made parts read-only; give them back before removing
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    chmod(it->path().c_str(), 0700);
  chmod(path_.c_str(), 0700);
  // The error_code overloads keep a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(path_, ec);
}

ScopedChdir::ScopedChdir(const std::string& dir) {
  char buf[PATH_MAX];
  // If getcwd fails, for instance on a path longer than PATH_MAX, the return goes to "/".
  previous_ = getcwd(buf, sizeof buf) ? buf : "/";
  EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
}

ScopedChdir::~ScopedChdir() {
  if (chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previous_;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened gives an empty string.
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

bool fileExists(const std::string& path) {
  struct stat st;
  // stat also succeeds on folders, so this is true for any existing path.
  return stat(path.c_str(), &st) == 0;
}
