#pragma once
// the build installed into a fresh prefix, as `cmake --install` does for a user, and the
// installed programs run where the source and build folders cannot be seen.
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

class InstalledTree {
 public:
  InstalledTree();
  bool ok() const { return result_.status == 0; }
  const ProgramResult& result() const { return result_; }  // cmake's output
  std::string path(const std::string& relative) const { return prefix_.path() + "/" + relative; }
  const std::string& prefix() const { return prefix_.path(); }

 private:
  TempDir prefix_;
  ProgramResult result_;
};

// argv run in a mount namespace of its own where empty folders are mounted over the build
// and source folders, from workDir; the command fails with status 97, before argv starts,
// should either still show its files
std::vector<std::string> outOfReach(const std::vector<std::string>& argv,
                                    const std::string& workDir);
constexpr int kTreesStillVisible = 97;
