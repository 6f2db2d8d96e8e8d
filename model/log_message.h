#pragma once
// diagnostic output: printf-style into a 1024-byte buffer of each call, then to the debug
// channel (standard error). a longer message is cut at 1023 characters; control characters
// but the line feed are written as \xNN (printableMessage).

void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// seam for tests: where formatted messages go. nullptr restores standard error.
using LogSink = void (*)(const char* text);
void setLogSink(LogSink sink);
