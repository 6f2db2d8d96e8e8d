#pragma once
// a number option's check: finite and within the range its help states, so that no figure
// built from it can overflow. the message names the text given and the range.
#include <CLI/CLI.hpp>
#include <string>

// "from LOW to HIGH UNIT", as the help and the messages say it
std::string rangeText(double low, double high, const std::string& unit);

// true when all of text is a finite number within [low, high]
bool numberInRange(const std::string& text, double low, double high, double& value);

CLI::Validator numberRange(double low, double high, const std::string& unit);
