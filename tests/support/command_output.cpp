/*
 * Runs the command through popen and reads its pipe in 4096-byte blocks until fread returns zero.
 */
#include "tests/support/command_output.h"

#include <cstdio>

std::string commandOutput(const std::string& shellCommand) {
  FILE* p = popen(shellCommand.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}
