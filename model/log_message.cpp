#include "model/log_message.h"

#include <cstdarg>
#include <cstdio>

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
  if (logSink) {
    logSink(logBuffer);
  } else {
    fputs(logBuffer, stderr);
    fflush(stderr);
  }
}
