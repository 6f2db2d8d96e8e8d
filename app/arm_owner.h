#pragma once
// the one owner of the arm: the session and, once sampling starts, the sampler that
// takes the session over. the connection at start-up (console prompts included) runs on
// a thread of its own while the window goes on (startConnecting), or on the caller's
// (connect); from startSampling on, only the sampler's thread touches the session, and
// the window's thread hears of the arm through takeNews and the sampler's counters.
// an arm that did not connect at start-up is looked for by the sampler until it answers.
// the model never sees the link: samples reach it through the capture's applySample.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/console_relay.h"
#include "arm/arm_sampler.h"
#include "arm/arm_session.h"
#include "model/capture/capture.h"

class ArmOwner {
 public:
  ArmOwner() = default;  // no arm: never opens a port (tests, a window without an arm)
  // calls off a start-up prompt still waiting, stops the sampler, then disconnects the
  // arm when a connection was tried
  ~ArmOwner();
  ArmOwner(const ArmOwner&) = delete;
  ArmOwner& operator=(const ArmOwner&) = delete;

  // the connection at start-up, in millimetres, with the console prompts; tells the
  // operator how it went. true when the arm answered with its geometry read
  bool connect(int port, int baud);
  // the same connection on a thread of its own, so the window goes on while the console
  // asks: the prompts read consoleFd and print to echo through a ConsoleRelay, whose
  // question the window shows. when it ends, takeNews starts sampling (which looks for
  // an arm that did not connect). wake is called whenever there is news for the window
  void startConnecting(int port, int baud, int consoleFd, std::ostream& echo,
                       std::function<void()> wake);
  // the start-up connection on its own thread has not ended yet
  bool connecting() const { return connectThread_.joinable(); }
  // what the console asks while a start-up prompt waits for the answer, a line each
  std::vector<std::string> consoleQuestion() const;
  // connected, port, baud and session are the connecting thread's until takeSamples has
  // joined it (connectionEnded): the window's thread reads them only after that
  bool connected() const { return connected_; }
  // the port and rate in use, as the link normalised them (a prompt may have changed the
  // ones asked for); those asked for until a connection was tried
  int port() const { return port_; }
  int baud() const { return baud_; }

  // from now on the arm is read on its own thread, or looked for there when the connection
  // failed (nothing happens when none was tried); wake is called on that thread whenever
  // samples or news of the link are waiting
  void startSampling(std::function<void()> wake);
  bool sampling() const { return sampler_ != nullptr; }

  // what the samples and news taken by takeNews brought
  struct News {
    std::size_t samples = 0;
    bool buttonsChanged = false;
    std::vector<LinkEvent> events;
    bool connectionEnded = false;  // the start-up connection's thread has ended
    bool questionChanged = false;  // what the console asks (consoleQuestion) changed
  };
  // what the arm's threads brought since the last call: the console's question changed,
  // the start-up connection ended (sampling then starts), every sample the sampler handed
  // over put through the model's capture rules in order, and the link's events (the
  // operator told when the arm is found)
  News takeNews(MuscleEditor& editor, Capture& capture);
  // the sampler's view of the link (for the status): answering, packets dropped
  bool answering() const { return !sampler_ || sampler_->answering(); }
  unsigned droppedPackets() const { return sampler_ ? sampler_->droppedPackets() : 0; }

  // the session before sampling starts (tests, the tip-offset report); null once the
  // sampler has it
  const ArmSession* session() const { return session_.get(); }

 private:
  void noteStartUpConnection(News& news);
  void applySamples(MuscleEditor& editor, Capture& capture, News& news);
  void tellArmFound(const std::vector<LinkEvent>& events);

  std::unique_ptr<ArmSession> session_;  // held here until the sampler takes it over
  std::unique_ptr<ArmSampler> sampler_;  // owns the session while it runs
  bool tried_ = false;                   // a connection was tried: disconnect at the end
  bool connected_ = false;
  int port_ = 0, baud_ = 0;
  std::vector<ArmSample> taken_;
  int lastButtons_ = 0;
  // the start-up connection on its own thread
  std::unique_ptr<ConsoleRelay> console_;
  std::thread connectThread_;
  std::atomic<bool> connectEnded_{false};
  std::function<void()> wake_;
  std::uint64_t questionShown_ = 0;  // the console relay's version last reported
};
