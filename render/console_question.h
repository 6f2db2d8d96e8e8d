#pragma once
// what the console asks while a start-up prompt waits for the operator's answer, shown in
// the window too: the operator looking at the window learns that the console wants an
// answer, and what it asks.
#include <string>
#include <vector>

#include "render/overlay.h"

// the title row over the console's lines
constexpr const char* kQuestionTitle = "The console asks about the arm (answer there):";

// the sheet and its rows, appended to items in a width x height window; nothing for no
// lines. textWidth: a text's width as drawn (null: a generous estimate)
void addConsoleQuestion(std::vector<OverlayItem>& items, const std::vector<std::string>& lines,
                        int width, int height, int (*textWidth)(const std::string&));
