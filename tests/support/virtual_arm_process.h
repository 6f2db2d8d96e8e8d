#pragma once
// the virtual arm as its own process, linked as COM1 in a folder, with its control input
// and replies on pipes: what the GUI tests steer the real binary with.
#include <string>

#include "model/point3.h"
#include "tests/support/piped_child.h"

constexpr int kReplyTimeoutMs = 30000;

class VirtualArmProcess {
 public:
  explicit VirtualArmProcess(const std::string& linkDir);
  const std::string& devicePath() const { return devicePath_; }

  // sends one control line and returns its result line ("ok ..." or "error: ...")
  std::string command(const std::string& line);

  // the stylus tip in arm axes from a pose reply "ok tip x y z joints ..."
  static bool tipOf(const std::string& reply, Point3& tip);

 private:
  PipedChild child_;
  std::string devicePath_;
};

// arm axes to model axes (x, z, -y)
Point3 armToModel(Point3 a);

// a press held over several packets, then a release held as long: a sample lost to a
// link time-out on a loaded machine must not lose the press or the release. false when
// the arm did not confirm a step.
bool holdButton(VirtualArmProcess& arm, int button);
