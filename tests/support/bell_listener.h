#pragma once
// an X client that counts the bell notifications (XKB) an X server sends: how a test
// hears the bell that a program under test rings.
#include <string>

struct _XDisplay;

class BellListener {
 public:
  explicit BellListener(const std::string& display);
  ~BellListener();
  BellListener(const BellListener&) = delete;
  BellListener& operator=(const BellListener&) = delete;
  bool ok() const { return display_ != nullptr; }
  // the bells so far, after a round trip that brings in everything sent before it
  int count();
  // waits until at least n bells have come, or timeoutMs; the count either way
  int waitFor(int n, int timeoutMs = 30000);

 private:
  void drain();
  _XDisplay* display_ = nullptr;
  int xkbEvent_ = 0;
  int bells_ = 0;
};
