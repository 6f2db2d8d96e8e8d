#pragma once
// runs a program to its end and keeps what it wrote and how it ended: for command-line
// tools, which tests judge by their output and exit status.
#include <string>
#include <vector>

struct ProgramResult {
  int status = -1;  // the exit status; -1 when it did not exit normally (or never started)
  std::string out;  // standard output
  std::string err;  // standard error
};

// argv[0] is the program's path; input is given on standard input (then closed)
ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& input = "");
