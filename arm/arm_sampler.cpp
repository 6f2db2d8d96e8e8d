#include "arm/arm_sampler.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "arm/kinematics.h"
#include "arm/packets.h"
#include "arm/serial_port.h"
#include "arm/tick.h"
#include "model/units.h"

namespace {
constexpr int kTimeoutsForOutage = 3;       // in a row: the module is not answering
constexpr uint32_t kReconnectMs = 2000;     // a full reconnection at most this often
constexpr uint32_t kBurstQuietMs = 1000;    // a drop burst ends after this much quiet
constexpr uint32_t kBurstReportMs = 10000;  // a burst that goes on is reported this often
constexpr int kWaitSliceMs = 50;            // how long a wait may miss the stop flag
constexpr int kResyncMs = 50;               // after a time-out, the line settles
// a tip that moved less than this since the window last heard is not worth a wake
constexpr float kVisibleMove = float(kVisibleMoveMm);
// the window is woken when this many samples wait, even with nothing to show: a quarter
// of the queue, so it takes them long before the queue fills and the thread has to wait
constexpr std::size_t kWakeQueueDepth = 64;

// the time the line takes to carry bytes (8N1: ten bits a byte)
void sleepForBytes(int bytes, int baud) {
  if (bytes <= 0 || baud <= 0) return;
  const long ns = long(bytes) * 10 * 1000000000L / baud;
  timespec rest{ns / 1000000000L, ns % 1000000000L};
  nanosleep(&rest, nullptr);
}
}  // namespace

ArmSampler::ArmSampler(std::unique_ptr<ArmSession> session, std::function<void()> wake)
    : session_(std::move(session)), s_(*session_), wake_(std::move(wake)) {}

ArmSampler::~ArmSampler() { stop(); }

void ArmSampler::start(bool connected) {
  if (thread_.joinable() || !session_) return;
  HciLink& l = s_.link;
  for (HciHandler* h :
       {&l.onPortOutOfRange, &l.onPortOpenFailed, &l.onModuleNotFound, &l.onSessionRefused,
        &l.onPacketTimeout, &l.onCorruptPacket, &l.onPasswordRejected, &l.onFirmwareTooOld,
        &l.onParameterFormatUnknown, &l.onAnyFailure})
    *h = nullptr;
  // a fresh connection: nothing is known of the buttons but that none counts as down. a
  // press's pose goes through the session's own kinematics (on this thread, which owns it)
  filter_ = ButtonFilter([this](const int(&counts)[kPoseJoints], float(&tip)[3]) {
    for (int j = 0; j < kPoseJoints; ++j) s_.link.encoder[j] = counts[j];
    updateJointAngles(s_);
    computeTip(s_);
    for (int k = 0; k < 3; ++k) tip[k] = s_.tip[k];
  });
  reader_.start(s_);
  stop_ = false;
  everConnected_ = connected;
  answering_ = connected;
  if (!connected) {
    // a failed connection may have left the port open: the first look opens it afresh
    serialClose(l.port);
    timeoutsInARow_ = 0;
    outageTimeouts_ = 0;
    lastReconnect_ = tickCount();
  }
  thread_ = std::thread([this] { run(); });
}

void ArmSampler::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  thread_.join();
}

std::unique_ptr<ArmSession> ArmSampler::takeSession() {
  stop();
  return std::move(session_);
}

std::vector<LinkEvent> ArmSampler::takeEvents() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<LinkEvent> out;
  out.swap(events_);
  return out;
}

void ArmSampler::event(LinkEvent::Kind kind, unsigned count) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back({kind, count});
  }
  if (wake_) wake_();
}

void ArmSampler::nap(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  stopped_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop_.load(); });
}

void ArmSampler::run() {
  while (!stop_) {
    const uint32_t sinceAttempt = tickCount() - lastReconnect_;
    if (answering_)
      sampleOnce();
    else if (sinceAttempt >= kReconnectMs)
      reconnect();
    else if (serialIsOpen(s_.link.port))
      sampleOnce();  // the module may answer again on its own
    else
      nap(int(kReconnectMs - sinceAttempt));
    reportBurst(false);
  }
  reportBurst(true);
}

void ArmSampler::hand(const ArmSample& s) {
  // a full queue means the window is far behind: wait for room rather than lose a press
  while (!queue_.push(s, kWaitSliceMs) && !stop_) {
    if (wake_) wake_();
  }
  const float dx = s.tip[0] - wokenTip_[0], dy = s.tip[1] - wokenTip_[1],
              dz = s.tip[2] - wokenTip_[2];
  const bool moved = dx * dx + dy * dy + dz * dz > kVisibleMove * kVisibleMove;
  if (moved || s.buttons != wokenButtons_ || queue_.size() >= kWakeQueueDepth) {
    wokenButtons_ = s.buttons;
    for (int k = 0; k < 3; ++k) wokenTip_[k] = s.tip[k];
    if (wake_) wake_();
  }
}

void ArmSampler::sampleOnce() {
  HciLink& l = s_.link;
  // the next request goes out as soon as an answer has begun, so the module starts the
  // next answer the moment this one is on the wire and the line never rests
  requestSample(s_);
  FramedAnswer answer;
  if (reader_.next(l, answer)) {
    takeAnswer(answer);
    return;
  }
  // the rest of an answer cannot come sooner than the line carries it: one wake-up for
  // it rather than one for each of its bytes
  sleepForBytes(reader_.awaiting(), l.baud);
  // a device that has gone reads as readable with nothing in it: looked for only when a
  // wait ends without a byte, so a working line pays nothing for it
  if (serialWaitReadable(l.port, std::min(kWaitSliceMs, timerRemaining(l.port)))) {
    if (reader_.next(l, answer)) {
      takeAnswer(answer);
      return;
    }
    if (!reader_.awaiting() && serialHungUp(l.port)) {
      onTimeout();  // no packet can come until the device is opened again
      if (!answering_) serialClose(l.port);
      return;
    }
  } else if (serialHungUp(l.port)) {
    onTimeout();
    if (!answering_) serialClose(l.port);
    return;
  }
  if (timerExpired(l.port) && (l.outstandingRequests > 0 || reader_.awaiting() > 0)) onTimeout();
}

void ArmSampler::takeAnswer(const FramedAnswer& answer) {
  HciLink& l = s_.link;
  // every damaged answer and stray run the reader met is one dropped packet
  while (damagedSeen_ < reader_.damaged()) {
    ++damagedSeen_;
    drop();
  }
  if (answer.kind != FramedAnswer::Kind::packet) {
    // a damaged answer's buttons byte still counts towards a change of the buttons
    if (answer.buttons >= 0) filter_.takeButtons(answer.buttons, decided_);
    handAll();
    return;
  }
  AnswerReader::decode(s_, answer);
  timeoutsInARow_ = 0;
  if (!answering_) {
    answering_ = true;
    event(LinkEvent::Kind::back, outageTimeouts_);
  }
  int counts[kPoseJoints];
  for (int j = 0; j < kPoseJoints; ++j) counts[j] = l.encoder[j];
  const int buttons = l.buttons;
  float tip[3];
  for (int k = 0; k < 3; ++k) tip[k] = s_.tip[k];
  filter_.take(buttons, tip, counts, decided_);
  handAll();
}

void ArmSampler::handAll() {
  noteFilterDrops();
  for (const ArmSample& s : decided_) hand(s);
  decided_.clear();
}

// what the filter would not take is counted as damaged packets are, and a dropped press is
// told at once: the operator has to press again
void ArmSampler::noteFilterDrops() {
  const unsigned presses = unsigned(filter_.droppedPresses());
  const unsigned poses = unsigned(filter_.rejectedPoses());
  while (rejectedPoses_.load() < poses) {
    ++rejectedPoses_;
    drop();
  }
  const unsigned newPresses = presses - droppedPresses_.load();
  if (newPresses > 0) {
    droppedPresses_ = presses;
    event(LinkEvent::Kind::pressDropped, newPresses);
  }
}

void ArmSampler::onTimeout() {
  HciLink& l = s_.link;
  ++timeoutsInARow_;
  ++timeouts_;
  if (!answering_) ++outageTimeouts_;
  if (answering_ && timeoutsInARow_ >= kTimeoutsForOutage) {
    answering_ = false;
    outageTimeouts_ = unsigned(timeoutsInARow_);
    outageBegun_ = lastReconnect_ = tickCount();
    ++outages_;
    event(LinkEvent::Kind::lost, 0);
  }
  // what is left of the packet on the line is of no use: let it arrive, then drop it
  nap(kResyncMs);
  serialFlush(l.port);
  resetPacketState(l);
  reader_.reset();
  // the buttons stand as they were: a press held through the gap is not pressed again.
  // once the line counts as lost, a press still waiting for its point takes what it has
  if (answering_)
    filter_.gap(decided_);
  else
    filter_.lost(decided_);
  handAll();
}

void ArmSampler::drop() {
  ++dropped_;
  filter_.noteDamage();
  const uint32_t now = tickCount();
  if (burst_++ == 0) burstBegun_ = now;
  lastDrop_ = now;
}

void ArmSampler::reportBurst(bool force) {
  if (burst_ == 0) return;
  const uint32_t now = tickCount();
  if (force || uint32_t(now - lastDrop_) > kBurstQuietMs ||
      uint32_t(now - burstBegun_) > kBurstReportMs) {
    event(LinkEvent::Kind::dropped, burst_);
    burst_ = 0;
  }
}

namespace {
// the arm's geometry as the session holds it: the blocks read and what was made of them
void copyGeometry(const ArmSession& from, ArmSession& to) {
  std::memcpy(to.D, from.D, sizeof to.D);
  std::memcpy(to.A, from.A, sizeof to.A);
  std::memcpy(to.alpha, from.alpha, sizeof to.alpha);
  to.beta = from.beta;
  std::memcpy(to.radPerCount, from.radPerCount, sizeof to.radPerCount);
  std::memcpy(to.degPerCount, from.degPerCount, sizeof to.degPerCount);
  std::memcpy(to.cosTwist, from.cosTwist, sizeof to.cosTwist);
  std::memcpy(to.sinTwist, from.sinTwist, sizeof to.sinTwist);
  std::memcpy(to.paramBlock, from.paramBlock, sizeof to.paramBlock);
  to.paramBlockLength = from.paramBlockLength;
  std::memcpy(to.extBlock, from.extBlock, sizeof to.extBlock);
  to.extBlockLength = from.extBlockLength;
  std::memcpy(to.link.maxCount, from.link.maxCount, sizeof to.link.maxCount);
  to.tipOffsets = from.tipOffsets;
}

bool sameGeometryRead(const ArmSession& a, const ArmSession& b) {
  return a.paramBlockLength == b.paramBlockLength && a.extBlockLength == b.extBlockLength &&
         std::memcmp(a.paramBlock, b.paramBlock, sizeof a.paramBlock) == 0 &&
         std::memcmp(a.extBlock, b.extBlock, sizeof a.extBlock) == 0 &&
         std::memcmp(a.link.maxCount, b.link.maxCount, sizeof a.link.maxCount) == 0;
}
}  // namespace

void ArmSampler::reconnect() {
  HciLink& l = s_.link;
  lastReconnect_ = tickCount();
  serialClose(l.port);
  const float patience = l.fastTimeout;
  // the geometry known before the outage: the blocks have no checksum, and a noisy line
  // can damage them on the way back; every point after a damaged read would be off. a
  // read that differs is taken only when a second read agrees with it
  ArmSession known;
  if (everConnected_) copyGeometry(s_, known);
  linkSetPort(l, l.port, l.baud);
  if (hciConnect(l) == HciStatus::ok && readArmConfiguration(s_) == HciStatus::ok) {
    if (everConnected_ && !sameGeometryRead(known, s_)) {
      // another arm plugged in reads the same twice; damage almost never does
      ArmSession first;
      copyGeometry(s_, first);
      if (readArmConfiguration(s_) != HciStatus::ok || !sameGeometryRead(first, s_)) {
        copyGeometry(known, s_);
        ++geometryRereadsRefused_;
      }
    }
    l.fastTimeout = std::max(l.fastTimeout, patience);
    resetPacketState(l);
    reader_.reset();
    filter_.reconnected(decided_);
    handAll();
    timeoutsInARow_ = 0;
    answering_ = true;
    if (everConnected_) {
      event(LinkEvent::Kind::back, outageTimeouts_);
    } else {
      everConnected_ = true;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back({LinkEvent::Kind::found, 0, s_.tipOffsets});
      }
      if (wake_) wake_();
    }
    return;
  }
  l.fastTimeout = std::max(l.fastTimeout, patience);
  serialClose(l.port);
  ++outageTimeouts_;
}
