#pragma once
// a report page opened in Debian's headless Chromium: its DOM after the scripts ran, and
// what they found, as the root element's attributes
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

inline ProgramResult browsePage(const std::string& page, const TempDir& dir) {
  return runProgram({"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                     "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + dir.file("profile"),
                     "--virtual-time-budget=20000", "--enable-logging=stderr", "--v=0",
                     "--dump-dom", "file://" + page});
}

inline std::string rootElement(const ProgramResult& shown) {
  const std::size_t root = shown.out.find("<html");
  if (root == std::string::npos) return "no page: " + shown.err.substr(0, 2000);
  return shown.out.substr(root, shown.out.find('>', root) - root);
}
