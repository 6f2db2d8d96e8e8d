/*
 * Wraps the virtual-arm program, run as a PipedChild. The constructor waits for the child's first
 * output line, the linked device path. command sends one line and reads reply lines until one
 * starts with ok or error, or comes back empty.
 */
#include "tests/support/virtual_arm_process.h"

#include <sstream>

#include "tests/support/gui_session.h"

namespace {
constexpr int kReplyTimeoutMs = 30000;
}

VirtualArmProcess::VirtualArmProcess(const std::string& linkDir, const std::string& baud)
    : child_({builtBinary("virtual-arm"), "--link", linkDir, "--baud", baud}),
      devicePath_(child_.line(kReplyTimeoutMs)) {}  // printed once COM1 is linked

std::string VirtualArmProcess::command(const std::string& line) {
  if (!child_.send(line)) return "error: write";
  for (;;) {
    const std::string reply = child_.line(kReplyTimeoutMs);
    // Other lines are skipped; an empty line also ends the loop and is returned as it is.
    if (reply.empty() || reply.rfind("ok", 0) == 0 || reply.rfind("error", 0) == 0) return reply;
  }
}

bool VirtualArmProcess::tipOf(const std::string& reply, Point3& tip) {
  std::istringstream in(reply);
  std::string ok, word;
  // Example: "ok tip 1 2 3 joints ..." gives the tip (1, 2, 3); "ok waited 4" fails, since it has
  // no y to read.
  return bool(in >> ok >> word >> tip.x >> tip.y >> tip.z) && word == "tip";
}

bool holdButton(VirtualArmProcess& arm, int button) {
  const std::string b = std::to_string(button);
  // && stops at the first step not confirmed, so a failed press sends no wait or release.
  return arm.command("press " + b) == "ok buttons " + b && arm.command("wait 4") == "ok waited 4" &&
         arm.command("release " + b) == "ok buttons 0" && arm.command("wait 4") == "ok waited 4";
}
