#pragma once
// the virtual arm: an electronics module with its six-link arm behind the master side of
// a pseudo-terminal, steered by the control language. one thread: run() serves the wire
// and the control input with poll() until `quit` or the stop flag.
#include <atomic>
#include <deque>
#include <random>
#include <string>

#include "tools/virtual_arm/arm_geometry.h"
#include "tools/virtual_arm/control_command.h"
#include "tools/virtual_arm/module_protocol.h"

struct VirtualArmOptions {
  int baud = 19200;   // pacing only: the module can't see the host's line speed
  bool paced = true;  // replies at the line rate (8N1, ten bits a byte)
  bool beta = false;  // firmware says "Beta"; the third link gets its extra rotation
  // the true stylus differs from the reported one by these (mm, as in the host's
  // tip-offset file: d5 added, d4 subtracted, a5 added)
  double stylusD5 = 0, stylusD4 = 0, stylusA5 = 0;
  // kinematic faults: every length and offset off by up to kinematicMm, every angle by up
  // to kinematicDegrees, drawn from faultSeed
  double kinematicMm = 0, kinematicDegrees = 0;
  unsigned faultSeed = 1;
  int encoderBits = 14;     // counts a turn: 2^bits
  double encoderNoise = 0;  // standard deviation of each count sent, in counts
};

class VirtualArm {
 public:
  explicit VirtualArm(const VirtualArmOptions& options);

  // serves the wire on masterFd and control lines from controlFd (-1: none; its end
  // only stops the reading) with echoes and results on replyFd, until `quit` or stop
  void run(int masterFd, int controlFd, int replyFd, const std::atomic<bool>& stop);

  // the true geometry (with the stylus offsets, which the parameter block does not show)
  const ArmGeometry& geometry() const { return geometry_; }
  // the tip as the host computes it: from the encoder counts sent (without their noise),
  // with the reported geometry
  Point3 sentTip() const;
  // the counts of a joint angle at the arm's resolution, with its noise when it has some
  int encoderCount(double radians) const;

 private:
  struct Step {
    enum Kind {
      setPose,
      setButton,
      awaitShown,
      awaitPackets,
      injectFault,
      beSilent,
      beNoisy,
      holdFor,
      report
    };
    explicit Step(Kind k) : kind(k) {}
    Kind kind;
    double joints[kJoints] = {};
    int mask = 0;
    bool down = false;
    FaultKind fault = FaultKind::stray;
    int button = 0;      // hold: the button held
    int percent = 0;     // noise: the share of bytes damaged
    long target = 0;     // packets: how many, then the counter to reach; faults: counter to
                         // reach; silence, noise: milliseconds
    long requests = -1;  // shown: request count once the packet went out
    int shown = 0;       // shown: packets seen so far, each followed by a request
    bool started = false;
    double until = 0;  // hold: when it ends (ms)
    std::string text;  // report: the result line
  };
  struct Marker {
    long end;  // stream offset just past the packet
    bool motion;
    int buttons;
  };

  void readWire(int masterFd, double now);
  void processRequests(double now);
  void transmit(int masterFd, double now);
  void enqueue(const std::string& bytes, bool motion, int buttons, bool fault, double now);
  void execute(const std::string& line);
  // one command's part of execute
  void placeArm(const ControlCommand& c);
  void pressOrRelease(int button, bool down);
  void planHold(int button, long ms);
  void planWait(long packets);
  void planFault(const ControlCommand& c);
  void planReport(const std::string& text);
  void advance(double now);  // runs steps until one has to wait or none is left
  // one step, or its part that is due; false while it has to wait
  bool runStep(Step& s, double now);
  bool injectFault(Step& s, double now);
  bool staySilent(Step& s, double now);
  bool holdButton(Step& s, double now);
  bool planPoints(const ControlCommand& c, std::string& error);
  // the pivoting sweep (virtual_arm_pivot.cpp)
  bool planPivot(const ControlCommand& c, std::string& error);
  // the same point touched in several articulations, each clicked (virtual_arm_pivot.cpp)
  bool planArticulations(const ControlCommand& c, std::string& error);
  void planClick(int button);
  void reply(const std::string& text);
  MotionState motionState(double now) const;
  std::string describePose() const;

  VirtualArmOptions options_;
  ArmGeometry geometry_;
  ModuleProtocol protocol_;
  double joints_[kJoints];
  int buttons_ = 0;
  double startMs_ = 0;
  int replyFd_ = -1;

  std::string inQueue_;         // host bytes the module has not taken yet
  std::string outQueue_;        // reply bytes not yet on the wire
  double txClock_ = 0;          // when the transmitter finished its last byte
  long sent_ = 0, queued_ = 0;  // bytes on the wire / ever queued
  std::deque<Marker> markers_;
  std::deque<long> faultEnds_;
  long motionSent_ = 0;  // motion packets fully on the wire
  int lastSentButtons_ = 0;
  long requestsArrived_ = 0;  // motion request bytes seen from the host
  long faultsSent_ = 0;
  double silentUntil_ = 0;
  double holdUntil_ = 0;  // the end of a hold under way
  int heldMask_ = 0;      // the button held, while a hold is under way
  long heldShown_ = 0;    // motion packets sent showing it
  long unanswered_ = 0;
  // line noise: until then, each byte that goes out is damaged (one bit flipped) with this
  // chance, from a fixed seed so that a run can be repeated
  double noisyUntil_ = 0;
  int noisePercent_ = 0;
  long damagedUpTo_ = 0;  // stream offset: bytes before it have had their chance
  std::minstd_rand noise_{12345};
  mutable std::mt19937 encoderNoise_{4321};  // the counts' noise, also from a fixed seed
  bool quit_ = false;

  std::deque<Step> steps_;
};
