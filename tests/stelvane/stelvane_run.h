#pragma once
// the companion and the independent readers its outputs are checked with
#include <string>
#include <vector>

#include "tests/support/gui_session.h"
#include "tests/support/run_program.h"

const std::string kSample = std::string(SV_SOURCE_DIR) + "/examples/sample_muscle.raw";

inline ProgramResult stelvane(std::vector<std::string> args) {
  args.insert(args.begin(), builtBinary("stelvane"));
  return runProgram(args);
}

// Debian's interpreter, which has the VTK module (python3-vtk9)
inline ProgramResult python(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProgram(argv);
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
