#pragma once
// a small settings file read whole, with the care the digitiser takes at start-up: only a
// regular file of at most maxBytes is read, and the open never waits (a FIFO, a device or
// a folder of that name is refused with the reason).
#include <string>

// false when the file is missing (refused stays "") or refused (refused says why)
bool readSettingsFile(const char* path, long maxBytes, std::string& text, std::string& refused);
