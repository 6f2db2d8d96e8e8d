#pragma once
// GUI tests: the virtual arm as a child process, linked as COM1 in a folder, steered
// with its control language through pipes
#include <sys/types.h>

#include <string>

#include "model/muscle/point3.h"
#include "tests/support/piped_child.h"

class VirtualArmProcess {
 public:
  // baud: the arm's line rate (the digitiser must be started at the same)
  explicit VirtualArmProcess(const std::string& linkDir, const std::string& baud = "19200");
  const std::string& devicePath() const { return devicePath_; }
  pid_t pid() const { return child_.pid(); }

  // sends one control line and returns its result line ("ok ..." or "error: ...")
  std::string command(const std::string& line);

  // the stylus tip in arm axes from a pose reply "ok tip x y z joints ..."
  static bool tipOf(const std::string& reply, Point3& tip);

 private:
  PipedChild child_;
  std::string devicePath_;
};

// a press held over several packets, then a release held as long: a sample lost to a
// link time-out on a loaded machine must not lose the press or the release. false when
// the arm did not confirm a step.
bool holdButton(VirtualArmProcess& arm, int button);
