#pragma once
// text for a terminal: names come from files and the keyboard, and a control character in
// one (escape sequences that clear the screen or set the title, the bell, a carriage
// return) must neither steer the terminal nor break a line. the digitiser's messages and
// the companion's output both go through here.
#include <string>

// every control character (below 0x20, and 0x7f) shown as \xNN
std::string printableName(const std::string& name);
// the same for a whole message, whose line feeds stay line feeds
std::string printableMessage(const std::string& text);
