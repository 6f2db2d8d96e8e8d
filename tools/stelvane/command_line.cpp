/*
 * Carries the companion's conventions around CLI11: errors go to standard error with a "stelvane:"
 * prefix. A command that ends with a non-zero status throws it from inside the parser's callback
 * as CLI::RuntimeError, which runCommandLine turns back into the process's exit status. wrapText
 * breaks help texts at blanks.
 */
#include "tools/stelvane/command_line.h"

#include <cstdio>
#include <exception>
#include <iostream>

void reportError(const std::string& what, const std::string& reason) {
  std::fprintf(stderr, "stelvane: %s: %s\n", what.c_str(), reason.c_str());
}

void finishCommand(int status) {
  if (status != 0) throw CLI::RuntimeError(status);
}

int runCommandLine(CLI::App& program, int argc, char** argv) {
  if (argc <= 1) {
    std::cerr << program.help();
    return kExitFailed;
  }
  // a mistyped command is named as such rather than as a missing one
  const std::string first = argv[1];
  // Only a first argument that does not start with '-' is matched against the command names;
  // options are left to the parser.
  if (first[0] != '-') {
    bool known = false;
    for (const CLI::App* command : program.get_subcommands({}))
      if (command->check_name(first)) known = true;
    if (!known) {
      reportError(first, "no such command; run 'stelvane --help' for the list");
      return kExitFailed;
    }
  }
  try {
    program.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return program.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return program.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return program.exit(e);
  } catch (const CLI::RuntimeError& e) {
    return e.get_exit_code();
  } catch (const CLI::Error& e) {
    std::fprintf(stderr, "stelvane: %s\nRun 'stelvane --help' for the commands and options.\n",
                 e.what());
    return kExitFailed;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stelvane: %s\n", e.what());
    return kExitFailed;
  }
  return 0;
}

std::string wrapText(const std::string& text, std::size_t width) {
  std::string wrapped;
  std::size_t lineLength = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::size_t word = end - start;
    // A word longer than width still gets a line of its own, unbroken. With width 10, "abc defgh
    // ij" gives "abc defgh" (9) and then "ij", since 9 + 1 + 2 > 10.
    if (lineLength > 0 && lineLength + 1 + word > width) {
      wrapped += '\n';
      lineLength = 0;
    } else if (lineLength > 0) {
      wrapped += ' ';
      ++lineLength;
    }
    wrapped.append(text, start, word);
    lineLength += word;
    start = end + 1;
  }
  return wrapped;
}
