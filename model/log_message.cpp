#include "model/log_message.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "model/printable_text.h"

namespace {
char logBuffer[1024];
LogSink logSink = nullptr;
}  // namespace

void setLogSink(LogSink sink) { logSink = sink; }

void logMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // vsnprintf never writes past the buffer and always terminates it
  vsnprintf(logBuffer, sizeof logBuffer, format, args);
  va_end(args);
  // names in a message come from files and the keyboard: what reaches the terminal is
  // text, never a control sequence
  const std::string shown = printableMessage(logBuffer);
  if (logSink) {
    logSink(shown.c_str());
  } else {
    fputs(shown.c_str(), stderr);
    fflush(stderr);
  }
}
