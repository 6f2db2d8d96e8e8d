#pragma once
// a command's file output: path, or standard output for "-"
#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "files/text_output.h"

// notes a file the command reads (the file a name stands for, through its links), so that
// no output can be written over it
void rememberInput(const std::string& path);

// the --stream flag of a command with outputs: they may then be a FIFO or a device,
// written to as it stands (one command runs per process, so the flag is the process's)
void addStreamOption(CLI::App& command);

// whether path may be written, checked before anything is: false, reported as
// "stelvane: PATH: reason", when it is the same file as an input (by name, or through a
// symbolic or hard link), a folder, or a FIFO, device or socket without --stream
bool outputAllowed(const std::string& path);

// writes through a TextOutput what `write` produces; false, reported as
// "stelvane: PATH: reason", when outputAllowed refuses the path or the output cannot be
// created or written. a file (new, or one that is replaced) is written beside it under a
// name no file has yet and renamed over it in one step: a failure leaves the earlier file
// as it was and no half-written one. a symbolic link as the output is itself replaced,
// never written through. with --stream, a FIFO or device is written through as it is and
// never removed.
bool writeOutput(const std::string& path, const std::function<void(TextOutput&)>& write);
