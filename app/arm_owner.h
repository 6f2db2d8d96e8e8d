#pragma once
// the one owner of the arm: the session and, once sampling starts, the sampler that
// takes the session over. the connection at start-up (console prompts included) runs on
// the window's thread before sampling; from startSampling on, only the sampler's thread
// touches the session, and the window's thread hears of the arm through takeSamples and
// the sampler's counters. the model never sees the link: samples reach it through
// applySample.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "arm/arm_sampler.h"
#include "arm/arm_session.h"
#include "model/digitizer_application.h"

class ArmOwner {
 public:
  ArmOwner() = default;  // no arm: never opens a port (tests, a window without an arm)
  // stops the sampler, then disconnects the arm when a connection was tried
  ~ArmOwner();
  ArmOwner(const ArmOwner&) = delete;
  ArmOwner& operator=(const ArmOwner&) = delete;

  // the connection at start-up, in millimetres, with the console prompts; tells the
  // operator how it went. true when the arm answered with its geometry read
  bool connect(int port, int baud);
  bool connected() const { return connected_; }
  // the port and rate in use, as the link normalised them (a prompt may have changed the
  // ones asked for); those asked for until a connection was tried
  int port() const { return port_; }
  int baud() const { return baud_; }

  // from now on the arm is read on its own thread (only when connected); wake is called
  // on that thread whenever samples or news of the link are waiting
  void startSampling(std::function<void()> wake);
  bool sampling() const { return sampler_ != nullptr; }

  // what the samples and news taken by takeSamples brought
  struct News {
    std::size_t samples = 0;
    bool buttonsChanged = false;
    std::vector<LinkEvent> events;
  };
  // every sample the sampler handed over goes through the model's capture rules, in order
  News takeSamples(DigitizerApplication& app, int& refPointIndex);
  // the sampler's view of the link (for the status): answering, packets dropped
  bool answering() const { return !sampler_ || sampler_->answering(); }
  unsigned droppedPackets() const { return sampler_ ? sampler_->droppedPackets() : 0; }

  // the session before sampling starts (tests, the tip-offset report); null once the
  // sampler has it
  const ArmSession* session() const { return session_.get(); }

 private:
  std::unique_ptr<ArmSession> session_;  // held here until the sampler takes it over
  std::unique_ptr<ArmSampler> sampler_;  // owns the session while it runs
  bool tried_ = false;                   // a connection was tried: disconnect at the end
  bool connected_ = false;
  int port_ = 0, baud_ = 0;
  std::vector<ArmSample> taken_;
  int lastButtons_ = 0;
};
