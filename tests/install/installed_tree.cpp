/*
 * Installs the build into a fresh temporary prefix once, when an InstalledTree is constructed,
 * keeping cmake's result for ok(). outOfReach wraps a command so it runs from a chosen folder with
 * the build and source folders hidden by empty mounts.
 */
#include "tests/install/installed_tree.h"

#include <unistd.h>

InstalledTree::InstalledTree() {
  // Each InstalledTree installs afresh into its own prefix. A failed install is only recorded
  // here, so callers must check ok() before using path().
  result_ = runProgram({SV_CMAKE_COMMAND, "--install", SV_BUILD_DIR, "--prefix", prefix_.path()});
}

std::vector<std::string> outOfReach(const std::vector<std::string>& argv,
                                    const std::string& workDir) {
  // the build folder first: it is usually inside the source folder, hidden by the second
  std::vector<std::string> command{"/usr/bin/unshare", "--mount", "--propagation", "private"};
  // Unprivileged callers get a user namespace in which they are root, which the mounts below need.
  if (geteuid() != 0) command.push_back("--map-root-user");  // a user namespace may mount
  // sh takes "sh" as $0, the build folder as $1, the source folder as $2 and workDir as $3. It
  // exits 96 if a mount fails and 97 if either folder still shows its marker file. After shift 3,
  // "$@" is argv.
  const std::vector<std::string> script{
      "/bin/sh",
      "-c",
      "mount -t tmpfs -o size=1m,mode=755 hidden \"$1\" && "
      "mount -t tmpfs -o size=1m,mode=755 hidden \"$2\" || exit 96; "
      "if [ -e \"$1/CMakeCache.txt\" ] || [ -e \"$2/CMakeLists.txt\" ]; then exit 97; fi; "
      "cd \"$3\" && shift 3 && exec \"$@\"",
      "sh",
      SV_BUILD_DIR,
      SV_SOURCE_DIR,
      workDir};
  command.insert(command.end(), script.begin(), script.end());
  // argv goes after the script's own arguments, so it starts at $4 and reaches exec intact.
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}
