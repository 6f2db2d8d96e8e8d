#include "tools/virtual_arm/virtual_arm.h"

#include <poll.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "model/formatted_text.h"
#include "model/units.h"
#include "tools/virtual_arm/inverse_kinematics.h"
#include "tools/virtual_arm/layer_frame.h"
#include "tools/virtual_arm/point_file.h"
#include "tools/virtual_arm/pty_device.h"

namespace {
constexpr size_t kReceiveFifo = 16;  // host bytes the module holds; more are lost
constexpr double kIdlePollMs = 50;   // how often the stop flag is looked at
constexpr int kClickPackets = 4;     // packets that must show a click's press and release

// the host keeps model points as (x, z, -y) of the arm's axes; this is the way back
Point3 modelToArm(Point3 m) { return {m.x, -m.z, m.y}; }

// where the stylus goes for a trace or a frame, in order
struct Target {
  Point3 arm;
  int button;  // 1: a point; 2: the end of a fibre (no move)
  std::string where;
};
struct TraceTargets {
  std::vector<Target> targets;
  long points = 0, fibres = 0;
};

// a layer's three reference points, or every point of its fibres with a click after each
// fibre; `at` names the layer
void addLayerTargets(const TraceLayer& layer, const std::string& at, bool frame,
                     TraceTargets& out) {
  if (frame) {
    for (int k = 0; k < 3; ++k)
      out.targets.push_back({modelToArm(layer.reference[size_t(k)]), 1,
                             at + " reference point " + std::to_string(k + 1)});
    out.points += 3;
    return;
  }
  for (size_t f = 0; f < layer.fibres.size(); ++f) {
    if (layer.fibres[f].empty()) continue;  // an empty fibre needs no stroke
    for (size_t p = 0; p < layer.fibres[f].size(); ++p)
      out.targets.push_back(
          {modelToArm(layerPointToModel(layer.reference, layer.fibres[f][p])), 1,
           at + " fibre " + std::to_string(f + 1) + " point " + std::to_string(p + 1)});
    out.targets.push_back({{}, 2, ""});
    out.points += long(layer.fibres[f].size());
    ++out.fibres;
  }
}

// the targets of the head and layer the command names (0: every one); false, with the
// reason, when the file has no such head or layer
bool traceTargets(const TraceMuscle& muscle, const ControlCommand& c, TraceTargets& out,
                  std::string& error) {
  const int heads = int(muscle.heads.size());
  if (c.head > heads) {
    error = "the file has " + std::to_string(heads) + " heads";
    return false;
  }
  for (int h = 0; h < heads; ++h) {
    if (c.head && h != c.head - 1) continue;
    const auto& layers = muscle.heads[size_t(h)].layers;
    if (c.layer > int(layers.size())) {
      error = "head " + std::to_string(h + 1) + " has " + std::to_string(layers.size()) + " layers";
      return false;
    }
    for (size_t l = 0; l < layers.size(); ++l) {
      if (c.layer && int(l) != c.layer - 1) continue;
      addLayerTargets(layers[l],
                      "head " + std::to_string(h + 1) + " layer " + std::to_string(l + 1),
                      c.kind == CommandKind::frame, out);
    }
  }
  return true;
}
}  // namespace

VirtualArm::VirtualArm(const VirtualArmOptions& options)
    : options_(options),
      geometry_(defaultArmGeometry(options.beta)),
      protocol_(geometry_, ModuleIdentity{options.beta}) {
  geometry_.stylusD5 = options.stylusD5;
  geometry_.stylusD4 = options.stylusD4;
  geometry_.stylusA5 = options.stylusA5;
  geometry_.countsPerTurn = 1 << options.encoderBits;
  injectKinematicErrors(geometry_, options.kinematicMm, options.kinematicDegrees,
                        options.faultSeed);
  protocol_ = ModuleProtocol(geometry_, ModuleIdentity{options.beta});
  // resting pose: the stylus held 30 cm in front of the base, 10 cm above it
  const double seed[kJoints] = {0, -0.8, 1.6, 0, 0.8, 0};
  for (int k = 0; k < kJoints; ++k) joints_[k] = seed[k];
  solveTipPosition(geometry_, {300, 0, 100}, seed, joints_);
}

Point3 VirtualArm::sentTip() const {
  double q[kJoints];
  const int turn = geometry_.countsPerTurn;
  for (int k = 0; k < kJoints; ++k) q[k] = countToAngle(angleToCount(joints_[k], turn), turn);
  return forwardTip(reportedGeometry(geometry_), q);
}

int VirtualArm::encoderCount(double radians) const {
  const int turn = geometry_.countsPerTurn;
  if (!(options_.encoderNoise > 0)) return angleToCount(radians, turn);
  std::normal_distribution<double> noise(0, options_.encoderNoise * 2 * kPi / turn);
  return angleToCount(radians + noise(encoderNoise_), turn);
}

MotionState VirtualArm::motionState(double now) const {
  MotionState s;
  s.buttons = buttons_;
  s.timer = long(now - startMs_) & 0x3FFF;
  for (int k = 0; k < 8; ++k) s.analog[k] = 100 + 10 * k;  // idle analogue inputs
  for (int k = 0; k < kJoints; ++k) s.encoder[k] = encoderCount(joints_[k]);
  return s;
}

std::string VirtualArm::describePose() const {
  const Point3 t = sentTip();
  std::string s = formatText("tip %.3f %.3f %.3f joints", t.x, t.y, t.z);
  for (double q : joints_) s += formatText(" %.3f", q * 180 / kPi);
  s += " buttons " + std::to_string(buttons_);
  // a miscalibrated stylus: where the tip really is, which the host cannot know
  if (forwardTip(geometry_, joints_) != forwardTip(reportedGeometry(geometry_), joints_)) {
    const Point3 truth = forwardTip(geometry_, joints_);
    s += formatText(" true tip %.3f %.3f %.3f", truth.x, truth.y, truth.z);
  }
  return s;
}

void VirtualArm::reply(const std::string& text) {
  if (replyFd_ < 0) return;
  const std::string line = text + "\n";
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(replyFd_, line.data() + done, line.size() - done);
    if (n <= 0) return;  // nobody listens any more; the arm goes on serving
    done += size_t(n);
  }
}

void VirtualArm::readWire(int masterFd, double now) {
  unsigned char buf[256];
  for (;;) {
    const int n = fdReadSome(masterFd, buf, sizeof buf);
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
      if (buf[i] < 0x30) ++requestsArrived_;
      if (now < silentUntil_) {
        ++unanswered_;
      } else if (inQueue_.size() < kReceiveFifo) {
        inQueue_ += char(buf[i]);
      }
    }
  }
}

void VirtualArm::enqueue(const std::string& bytes, bool motion, int buttons, bool fault,
                         double now) {
  if (bytes.empty()) return;
  if (outQueue_.empty()) txClock_ = std::fmax(txClock_, now);
  outQueue_ += bytes;
  queued_ += long(bytes.size());
  if (motion) markers_.push_back({queued_, true, buttons});
  if (fault) faultEnds_.push_back(queued_);
}

void VirtualArm::processRequests(double now) {
  // one request at a time: the next is taken once the last answer is on the wire
  while (!inQueue_.empty() && (outQueue_.empty() || !options_.paced)) {
    const unsigned char b = (unsigned char)inQueue_[0];
    inQueue_.erase(0, 1);
    const bool faultBefore = protocol_.faultPending();
    ModuleReply r;
    protocol_.accept(b, motionState(now), r);
    enqueue(r.bytes, r.motion, r.buttons, faultBefore && !protocol_.faultPending(), now);
  }
}

void VirtualArm::transmit(int masterFd, double now) {
  if (outQueue_.empty()) return;
  size_t due = outQueue_.size();
  const double byteMs = 10000.0 / options_.baud;
  if (options_.paced) due = std::min(due, size_t(std::floor((now - txClock_) / byteMs)));
  if (due == 0) return;
  if (now < noisyUntil_) {
    // each byte gets its one chance of damage as it first goes out
    for (long at = std::max(damagedUpTo_, sent_); at < sent_ + long(due); ++at) {
      if (long(noise_() % 100) >= noisePercent_) continue;
      outQueue_[size_t(at - sent_)] ^= char(1 << (noise_() % 8));
    }
  }
  damagedUpTo_ = std::max(damagedUpTo_, sent_ + long(due));
  const int n = fdWriteSome(masterFd, (const unsigned char*)outQueue_.data(), int(due));
  if (n <= 0) {
    txClock_ = now;  // the far side is full: the line waits, it earns no credit
    return;
  }
  outQueue_.erase(0, size_t(n));
  sent_ += n;
  txClock_ += n * byteMs;
  while (!markers_.empty() && markers_.front().end <= sent_) {
    const Marker m = markers_.front();
    markers_.pop_front();
    ++motionSent_;
    lastSentButtons_ = m.buttons;
    if (m.buttons & heldMask_) ++heldShown_;
    if (!steps_.empty() && steps_.front().kind == Step::awaitShown && steps_.front().requests < 0 &&
        bool(m.buttons & steps_.front().mask) == steps_.front().down)
      steps_.front().requests = requestsArrived_;
  }
  while (!faultEnds_.empty() && faultEnds_.front() <= sent_) {
    faultEnds_.pop_front();
    ++faultsSent_;
  }
}

void VirtualArm::planClick(int button) {
  const int mask = 1 << (button - 1);
  for (bool down : {true, false}) {
    Step set(Step::setButton);
    set.mask = mask;
    set.down = down;
    steps_.push_back(set);
    Step shown(Step::awaitShown);
    shown.mask = mask;
    shown.down = down;
    steps_.push_back(shown);
  }
}

bool VirtualArm::planPoints(const ControlCommand& c, std::string& error) {
  TraceMuscle muscle;
  if (!readPointFile(c.path, muscle, error)) return false;
  TraceTargets trace;
  if (!traceTargets(muscle, c, trace, error)) return false;
  const std::vector<Target>& targets = trace.targets;
  const long points = trace.points, fibres = trace.fibres;
  // every point is solved before anything moves, so a refused trace changes nothing
  std::vector<Step> planned;
  double q[kJoints];
  for (int k = 0; k < kJoints; ++k) q[k] = joints_[k];
  for (const Target& t : targets) {
    if (t.button == 1) {
      if (!solveTipPosition(geometry_, t.arm, q, q)) {
        error =
            t.where + formatText(" (%.3f %.3f %.3f) is out of reach", t.arm.x, t.arm.y, t.arm.z);
        return false;
      }
      Step pose(Step::setPose);
      for (int k = 0; k < kJoints; ++k) pose.joints[k] = q[k];
      planned.push_back(pose);
    } else {
      planned.push_back(Step(Step::setButton));  // stands for the click ending a fibre
    }
  }
  for (size_t i = 0; i < planned.size(); ++i) {
    if (planned[i].kind == Step::setPose) steps_.push_back(planned[i]);
    planClick(targets[i].button);
  }
  Step done(Step::report);
  done.text = c.kind == CommandKind::frame
                  ? "ok touched " + std::to_string(points) + " reference points"
                  : "ok traced " + std::to_string(points) + " points in " + std::to_string(fibres) +
                        " fibres";
  steps_.push_back(done);
  return true;
}

void VirtualArm::execute(const std::string& line) {
  ControlCommand c;
  std::string error;
  const ParseOutcome parsed = parseControlLine(line, c, error);
  if (parsed == ParseOutcome::empty) return;
  reply("> " + line);
  if (parsed == ParseOutcome::error) {
    reply("error: " + error);
    return;
  }
  switch (c.kind) {
    case CommandKind::joints:
    case CommandKind::move:
    case CommandKind::where: placeArm(c); return;
    case CommandKind::press:
    case CommandKind::release: pressOrRelease(c.button, c.kind == CommandKind::press); return;
    case CommandKind::click:
      planClick(c.button);
      planReport("ok clicked " + std::to_string(c.button));
      return;
    case CommandKind::hold: planHold(c.button, c.count); return;
    case CommandKind::wait:
      planWait(c.count);
      planReport("ok waited " + std::to_string(c.count));
      return;
    case CommandKind::trace:
    case CommandKind::frame:
      if (!planPoints(c, error)) reply("error: " + error);
      return;
    case CommandKind::pivot:
      if (!planPivot(c, error)) reply("error: " + error);
      return;
    case CommandKind::articulate:
      if (!planArticulations(c, error)) reply("error: " + error);
      return;
    case CommandKind::fault: planFault(c); return;
    case CommandKind::quit:
      reply("ok bye");
      quit_ = true;
      return;
  }
}

// joints, move and where act at once, between two packets
void VirtualArm::placeArm(const ControlCommand& c) {
  if (c.kind == CommandKind::joints) {
    for (int k = 0; k < kJoints; ++k) joints_[k] = c.values[k] * kPi / 180;
  } else if (c.kind == CommandKind::move) {
    double q[kJoints];
    const Point3 target{c.values[0], c.values[1], c.values[2]};
    if (!solveTipPosition(geometry_, target, joints_, q)) {
      reply("error: out of reach");
      return;
    }
    for (int k = 0; k < kJoints; ++k) joints_[k] = q[k];
  }
  reply("ok " + describePose());
}

void VirtualArm::pressOrRelease(int button, bool down) {
  if (down)
    buttons_ |= 1 << (button - 1);
  else
    buttons_ &= ~(1 << (button - 1));
  reply("ok buttons " + std::to_string(buttons_));
}

// a hand's press: down for the time given, whatever the host asks meanwhile
void VirtualArm::planHold(int button, long ms) {
  Step down(Step::setButton);
  down.mask = 1 << (button - 1);
  down.down = true;
  steps_.push_back(down);
  Step hold(Step::holdFor);
  hold.target = ms;
  hold.mask = down.mask;
  hold.button = button;
  steps_.push_back(hold);
}

void VirtualArm::planWait(long packets) {
  Step w(Step::awaitPackets);
  w.target = packets;
  steps_.push_back(w);
}

void VirtualArm::planFault(const ControlCommand& c) {
  Step f(Step::injectFault);
  f.fault = c.fault;
  if (c.fault == FaultKind::silence) {
    f.kind = Step::beSilent;
    f.target = c.count;
  }
  if (c.fault == FaultKind::noise) {
    f.kind = Step::beNoisy;
    f.target = c.count;
    f.percent = c.percent;
  }
  steps_.push_back(f);
}

// the reply comes once the steps planned before it have run
void VirtualArm::planReport(const std::string& text) {
  Step done(Step::report);
  done.text = text;
  steps_.push_back(done);
}

void VirtualArm::advance(double now) {
  while (!steps_.empty() && runStep(steps_.front(), now)) steps_.pop_front();
}

bool VirtualArm::runStep(Step& s, double now) {
  switch (s.kind) {
    case Step::setPose:
      for (int k = 0; k < kJoints; ++k) joints_[k] = s.joints[k];
      return true;
    case Step::setButton:
      if (s.down)
        buttons_ |= s.mask;
      else
        buttons_ &= ~s.mask;
      return true;
    case Step::awaitShown:
      // a packet showing the change has gone out, and the host asked again after it;
      // four times over, so that a click still shows in enough packets when a time-out
      // costs the host one, or a noisy line damages some
      if (s.requests < 0 || requestsArrived_ <= s.requests) return false;
      if (++s.shown < kClickPackets) {
        s.requests = -1;
        return false;
      }
      return true;
    case Step::awaitPackets:
      // counted from when the step begins, so a planned sequence can wait too
      if (!s.started) {
        s.started = true;
        s.target += motionSent_;
      }
      return motionSent_ >= s.target;
    case Step::injectFault: return injectFault(s, now);
    case Step::beSilent: return staySilent(s, now);
    case Step::beNoisy:
      // the noise goes on behind the commands that follow, so a hand can press through it
      noisePercent_ = s.percent;
      noisyUntil_ = now + double(s.target);
      reply("ok noise on " + std::to_string(s.percent) + " % of the bytes for " +
            std::to_string(s.target) + " ms");
      return true;
    case Step::holdFor: return holdButton(s, now);
    case Step::report: reply(s.text); return true;
  }
  return true;
}

bool VirtualArm::injectFault(Step& s, double now) {
  if (!s.started) {
    s.started = true;
    s.target = faultsSent_ + 1;
    if (s.fault == FaultKind::stray) enqueue(std::string(1, '\x05'), false, 0, true, now);
    if (s.fault == FaultKind::header) enqueue(std::string(1, '\xC3'), false, 0, true, now);
    if (s.fault == FaultKind::corrupt) protocol_.corruptNextMotionPacket();
    if (s.fault == FaultKind::echo) protocol_.wrongNextEcho();
  }
  if (faultsSent_ < s.target) return false;
  reply(s.fault == FaultKind::stray     ? "ok sent a stray byte"
        : s.fault == FaultKind::header  ? "ok sent an undefined header"
        : s.fault == FaultKind::corrupt ? "ok sent a corrupted packet"
                                        : "ok sent a wrong echo");
  return true;
}

bool VirtualArm::staySilent(Step& s, double now) {
  if (!s.started) {
    s.started = true;
    unanswered_ = 0;
    silentUntil_ = now + double(s.target);
  }
  if (now < silentUntil_) return false;
  reply("ok silent for " + std::to_string(s.target) + " ms, " + std::to_string(unanswered_) +
        " bytes ignored");
  return true;
}

bool VirtualArm::holdButton(Step& s, double now) {
  if (!s.started) {
    s.started = true;
    s.until = holdUntil_ = now + double(s.target);
    heldMask_ = s.mask;
    heldShown_ = 0;
  }
  if (now < s.until) return false;
  buttons_ &= ~s.mask;
  heldMask_ = 0;
  // the packets showing the press that have left by now: what the host had the chance to
  // see (more may be on their way)
  reply("ok held " + std::to_string(s.button) + " for " + std::to_string(s.target) + " ms, " +
        std::to_string(heldShown_) + " packets showed it");
  return true;
}

void VirtualArm::run(int masterFd, int controlFd, int replyFd, const std::atomic<bool>& stop) {
  replyFd_ = replyFd;
  startMs_ = monotonicMs();
  txClock_ = startMs_;
  std::string pending;  // control text not yet ended by a line feed
  bool wireOk = true;
  while (!quit_ && !stop.load()) {
    double now = monotonicMs();
    readWire(masterFd, now);
    processRequests(now);
    transmit(masterFd, now);
    processRequests(now);
    advance(now);
    // a command is taken only when the one before it has finished
    while (steps_.empty() && !quit_) {
      const size_t eol = pending.find('\n');
      if (eol == std::string::npos) break;
      std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      execute(line);
      advance(now);
    }
    if (quit_) break;

    double wait = kIdlePollMs;
    if (!outQueue_.empty())
      wait = options_.paced ? std::fmax(0.0, txClock_ + 10000.0 / options_.baud - now) : 0.0;
    if (!steps_.empty() && silentUntil_ > now) wait = std::fmin(wait, silentUntil_ - now);
    if (!steps_.empty() && holdUntil_ > now) wait = std::fmin(wait, holdUntil_ - now);
    pollfd fds[2];
    int nfds = 0;
    if (wireOk) fds[nfds++] = {masterFd, POLLIN, 0};
    const bool wantControl =
        controlFd >= 0 && steps_.empty() && pending.find('\n') == std::string::npos;
    if (wantControl) fds[nfds++] = {controlFd, POLLIN, 0};
    // to the microsecond: a poll in whole milliseconds loses up to one between bytes and
    // leaves the line idle for it
    const long waitNs = long(std::fmax(0.0, wait) * 1e6);
    const timespec timeout{waitNs / 1000000000L, waitNs % 1000000000L};
    const int ready = ppoll(fds, nfds_t(nfds), &timeout, nullptr);
    if (ready <= 0) continue;
    if (wireOk && (fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN))
      wireOk = false;  // nobody holds the slave: stop polling it, keep the control input
    if (wantControl && fds[nfds - 1].revents) {
      char buf[512];
      const ssize_t n = read(controlFd, buf, sizeof buf);
      if (n > 0) {
        pending.append(buf, size_t(n));
      } else {
        if (!pending.empty()) pending += '\n';  // the last line may lack its line feed
        controlFd = -1;
      }
    }
  }
  // whatever the host asked before the end still goes out
  if (!options_.paced) transmit(masterFd, monotonicMs());
}
