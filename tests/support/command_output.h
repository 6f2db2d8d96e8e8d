#pragma once
// what a shell command writes to its standard output, all of it; "" when it cannot run
#include <string>

std::string commandOutput(const std::string& shellCommand);
