#pragma once
// the companion's commands; each adds itself, its options and its action to the program
#include <CLI/CLI.hpp>

void addInfoCommand(CLI::App& program);
