#pragma once
// a scripted device on the far side of a pseudo-terminal, for serial-line tests.
// the code under test opens slavePath() as its serial device (setSerialDeviceName);
// the test plays the device through the master side, either directly from the test
// thread (send / receive / receiveUntil) or with a script of rules that a background
// thread runs (onReceive + startScript). both sides are in raw mode before use.
//
//   PtyPeer peer;
//   setSerialDeviceName(1, peer.slavePath());
//   peer.onReceive("ZOLT", "ZOLT");          // answer every handshake
//   peer.onReceive("BEGIN", std::string("v1\0", 3), 1);
//   peer.startScript();
//   ... code under test ...
//   peer.stopScript();                        // joins the thread
//   EXPECT_EQ(peer.received(), ...);          // everything the host sent
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PtyPeer {
 public:
  using Action = std::function<void(PtyPeer&)>;

  PtyPeer();   // opens the pair; ok() tells whether it worked
  ~PtyPeer();  // stops the script, closes both sides
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  bool ok() const { return master_ >= 0; }
  const std::string& slavePath() const { return slavePath_; }
  int masterFd() const { return master_; }
  // the peer's own slave descriptor: lets a test inspect the line settings the host applied
  int slaveFd() const { return slave_; }

  // bytes to the host; true when all were written. safe from a script action too.
  bool send(const std::string& bytes);

  // direct reads of what the host sent (not while a script runs):
  // up to count bytes, returning early once count arrived, at most timeoutMs in total
  std::string receive(size_t count, int timeoutMs);
  // reads until pattern has arrived (true in *found) or timeoutMs passed; returns every
  // byte read, the pattern and anything that came with it included
  std::string receiveUntil(const std::string& pattern, int timeoutMs, bool* found = nullptr);
  // whatever the host sent that is waiting now
  std::string drain();

  // script rules (add them before startScript), checked each time bytes arrive: when the host's
  // bytes since the previous match contain `when`, the action runs on the script thread
  // (or `answer` is sent). times < 0: every time; otherwise at most that many times.
  void onReceive(const std::string& when, const std::string& answer, int times = -1);
  void onReceive(const std::string& when, Action action, int times = -1);
  void startScript();
  void stopScript();  // joins the thread, adds what is still waiting to received()

  // all bytes the script thread has seen so far
  std::string received() const;
  // waits (while the script runs) until received() contains pattern; false after timeoutMs
  bool waitForReceived(const std::string& pattern, int timeoutMs) const;

 private:
  struct Rule {
    std::string when;
    Action action;
    int times;
  };
  void runScript();

  int master_ = -1;
  int slave_ = -1;  // kept open so the master never sees a hang-up between host opens
  std::string slavePath_;
  std::vector<Rule> rules_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable seen_;
  std::string received_;
  size_t matchedUpTo_ = 0;
  std::mutex sendMutex_;
};
