#pragma once
// the companion's conventions: errors as "stelvane: WHAT: reason" on standard error, exit
// status 0 for success, 1 for "found something" (check), 2 for anything that failed.
#include <CLI/CLI.hpp>
#include <string>

constexpr int kExitFound = 1;
constexpr int kExitFailed = 2;

// "stelvane: what: reason"
void reportError(const std::string& what, const std::string& reason);

// ends a command's action with its exit status (commands run inside the parser's callback,
// so a status other than 0 travels out as CLI11's silent RuntimeError)
void finishCommand(int status);

// text broken into lines of at most `width` characters at blanks (help texts)
std::string wrapText(const std::string& text, std::size_t width = 88);

// parses the arguments and runs the chosen command; the process's exit status
int runCommandLine(CLI::App& program, int argc, char** argv);
