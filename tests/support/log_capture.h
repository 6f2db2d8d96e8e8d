#pragma once
// the debug output of one test: while a LogCapture lives, everything logged goes into
// its text instead of standard error.
#include <string>

#include "model/log_message.h"

class LogCapture {
 public:
  LogCapture() {
    buffer().clear();
    setLogSink([](const char* t) { buffer() += t; });
  }
  ~LogCapture() { setLogSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::string& text() const { return buffer(); }
  void clear() { buffer().clear(); }

 private:
  // the sink is a plain function, so the text lives outside the object
  static std::string& buffer() {
    static std::string s;
    return s;
  }
};
