#pragma once
// the companion's commands; each adds itself, its options and its action to the program
#include <CLI/CLI.hpp>

void addInfoCommand(CLI::App& program);
void addConvertCommand(CLI::App& program);
void addMeasureCommand(CLI::App& program);
void addCheckCommand(CLI::App& program);
void addReportCommand(CLI::App& program);
void addArmCommand(CLI::App& program);
void addCalibrateCommand(CLI::App& program);
void addStudyCommand(CLI::App& program);
void addVerifyCommand(CLI::App& program);
void addCalibrateArmCommand(CLI::App& program);
