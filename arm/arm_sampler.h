#pragma once
// the arm read on its own thread, as fast as the line carries packets, whatever the window
// is doing. the sampler owns the session it is given, and only its thread touches it
// from start() to stop(): it keeps one motion
// request in flight, turns each good packet into a sample and hands it over through a
// small bounded queue; the window's thread takes the samples and the link's news.
//
// line faults cost no work and never ask the console: a corrupt, stray or unexpected
// packet is dropped and counted, and the next answer is read at once (answer_framer); a
// button change and a press's point are decided on several samples (button_filter); when
// the module stops answering the thread keeps asking, and reconnects on its own (the
// device reopened, the handshake and the geometry read again). a session that never
// connected is looked for the same way, so an arm plugged in later is found.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "arm/answer_reader.h"
#include "arm/arm_session.h"
#include "arm/button_filter.h"
#include "arm/sample_queue.h"

// what the window should hear about the link
struct LinkEvent {
  enum class Kind {
    lost,          // the module stopped answering (or the device went away)
    back,          // answering again; count = the time-outs while it was away
    dropped,       // a burst of dropped packets ended (or went on for long); count = packets
    found,         // a session that had never connected has (tipOffsets: what its geometry took)
    pressDropped,  // a press of the first button stored nothing: no two of its packets
                   // agreed on where the tip was; count = such presses
  };
  Kind kind;
  unsigned count;
  TipOffsetReading tipOffsets = {};
};

class ArmSampler {
 public:
  // wake is called on the sampling thread when samples or news are waiting; it must be
  // cheap and must not touch the model (a byte into the window loop's pipe)
  ArmSampler(std::unique_ptr<ArmSession> session, std::function<void()> wake);
  ~ArmSampler();  // stops the thread
  ArmSampler(const ArmSampler&) = delete;
  ArmSampler& operator=(const ArmSampler&) = delete;

  // connected: the session is connected with its geometry read; otherwise the connection
  // failed and the thread looks for the arm until it answers (then Kind::found). the
  // console handlers are dropped, since from now on no failure may wait for the operator
  void start(bool connected = true);
  // ends the thread (at most one reconnection attempt long)
  void stop();
  // stops, and gives the session back to the caller (to disconnect it); the sampler is
  // empty from then on and cannot start again
  std::unique_ptr<ArmSession> takeSession();

  // for the window's thread
  void takeSamples(std::vector<ArmSample>& out) { queue_.drainInto(out); }
  std::vector<LinkEvent> takeEvents();
  bool answering() const { return answering_.load(); }
  unsigned droppedPackets() const { return dropped_.load(); }
  // the time-outs so far: a healthy line, however noisy, has none
  unsigned timeouts() const { return timeouts_.load(); }
  // presses of the first button that stored nothing, since no two of their packets agreed
  // on a pose, and poses no neighbouring packet confirmed (never shown)
  unsigned droppedPresses() const { return droppedPresses_.load(); }
  unsigned rejectedPoses() const { return rejectedPoses_.load(); }
  // reconnections whose geometry read differed from the one known and was not confirmed by
  // a second read (so was not taken)
  unsigned geometryRereadsRefused() const { return geometryRereadsRefused_.load(); }
  // outages so far (the module stopped answering)
  unsigned outages() const { return outages_.load(); }

 private:
  void run();
  void sampleOnce();
  void takeAnswer(const FramedAnswer& answer);
  void handAll();
  void noteFilterDrops();
  void reconnect();
  void drop();
  void onTimeout();
  void event(LinkEvent::Kind kind, unsigned count);
  void hand(const ArmSample& s);
  void nap(int ms);  // sleeps, but returns at once on stop
  void reportBurst(bool force);

  std::unique_ptr<ArmSession> session_;
  ArmSession& s_;  // *session_, for the thread
  std::function<void()> wake_;
  SampleQueue queue_;
  ButtonFilter filter_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;  // guards events_ and the stop wait
  std::condition_variable stopped_;
  std::vector<LinkEvent> events_;
  std::atomic<bool> answering_{true};
  std::atomic<unsigned> dropped_{0};
  std::atomic<unsigned> timeouts_{0};
  std::atomic<unsigned> droppedPresses_{0};
  std::atomic<unsigned> rejectedPoses_{0};
  std::atomic<unsigned> geometryRereadsRefused_{0};
  std::atomic<unsigned> outages_{0};

  // the sampling thread's own state
  bool everConnected_ = true;
  int timeoutsInARow_ = 0;
  unsigned outageTimeouts_ = 0;
  uint32_t outageBegun_ = 0;
  uint32_t lastReconnect_ = 0;
  unsigned burst_ = 0;
  uint32_t burstBegun_ = 0, lastDrop_ = 0;
  AnswerReader reader_;
  unsigned long damagedSeen_ = 0;
  std::vector<ArmSample> decided_;
  int wokenButtons_ = -1;
  float wokenTip_[3] = {};
};
