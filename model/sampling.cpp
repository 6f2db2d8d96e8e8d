// the window thread's side of the arm sampler: the samples it handed over go through the
// capture rules one by one, in order
#include "model/digitizer_application.h"

void DigitizerApplication::startSampling(std::function<void()> wake) {
  if (!armConnected_ || sampler_) return;
  sampler_ = std::make_unique<ArmSampler>(arm_, std::move(wake));
  sampler_->start();
}

DigitizerApplication::ArmNews DigitizerApplication::takeArmSamples(int& refPointIndex) {
  ArmNews news;
  if (!sampler_) return news;
  sampleBuffer_.clear();
  sampler_->takeSamples(sampleBuffer_);
  for (const ArmSample& s : sampleBuffer_) {
    if (s.buttons != lastButtons_) news.buttonsChanged = true;
    lastButtons_ = s.buttons;
    applySample(HciStatus::ok, s.tip, s.buttons, refPointIndex);
  }
  news.samples = sampleBuffer_.size();
  news.events = sampler_->takeEvents();
  return news;
}
