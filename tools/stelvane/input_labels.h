#pragma once
// the names that keep a study's specimens apart on the page: one per file, never two alike,
// so two muscles of the same name stay two categories in every plot and table
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

void addLabelOption(CLI::App& command, std::vector<std::string>& labels);

// the given labels (one per file, in the files' order), else each file's name; where two
// files have the same name, their paths as given, then a number. false, reported as
// "stelvane: --label: reason", when the given labels do not fit the files
bool inputLabels(const std::vector<std::string>& files, const std::vector<std::string>& given,
                    std::vector<std::string>& labels);
