#pragma once
// the virtual arm as its own process (the built binary), linked as COM1 in a folder, with
// its control input and replies on pipes: what a GUI test steers the real binary with.
#include <sys/types.h>

#include <string>

#include "model/point3.h"

class VirtualArmProcess {
 public:
  explicit VirtualArmProcess(const std::string& linkDir);
  ~VirtualArmProcess();  // ends its input and stops it
  VirtualArmProcess(const VirtualArmProcess&) = delete;
  VirtualArmProcess& operator=(const VirtualArmProcess&) = delete;
  const std::string& devicePath() const { return devicePath_; }  // "" when it did not start

  // sends one control line and returns its result line ("ok ..." or "error: ...")
  std::string command(const std::string& line);

  // the stylus tip in arm axes from a pose reply "ok tip x y z joints ..."
  static bool tipOf(const std::string& reply, Point3& tip);

 private:
  std::string readLine();
  pid_t pid_ = -1;
  int control_ = -1, replies_ = -1;
  std::string devicePath_;
};
