#include "model/log_message.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "model/printable_text.h"

namespace {
// the start-up connection's thread and the sampler log while the window's thread does:
// each call formats into a buffer of its own, and the sink is read atomically
std::atomic<LogSink> logSink{nullptr};
}  // namespace

void setLogSink(LogSink sink) { logSink.store(sink); }

void logMessage(const char* format, ...) {
  char logBuffer[1024];
  va_list args;
  va_start(args, format);
  // vsnprintf never writes past the buffer and always terminates it
  vsnprintf(logBuffer, sizeof logBuffer, format, args);
  va_end(args);
  // names in a message come from files and the keyboard: what reaches the terminal is
  // text, never a control sequence
  const std::string shown = printableMessage(logBuffer);
  if (LogSink sink = logSink.load()) {
    sink(shown.c_str());
  } else {
    fputs(shown.c_str(), stderr);
    fflush(stderr);
  }
}
