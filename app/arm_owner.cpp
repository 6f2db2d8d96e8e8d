#include "app/arm_owner.h"

#include <string>
#include <utility>

#include "arm/console_prompts.h"
#include "arm/serial_port.h"
#include "model/log_message.h"
#include "model/operator_messages.h"

namespace {
// a stylus correction ignored silently would leave every point off without a word
void reportTipOffsets(const TipOffsetReading& r) {
  if (!r.refused.empty())
    tellOperator(MessageKind::error, "%s ignored: %s.\n", kTipOffsetFileName, r.refused.c_str());
  if (!r.found) return;
  const TipOffsets& t = r.offsets;
  tellOperator(MessageKind::info,
               "Stylus corrections from %s: D5Delta %g, D4Delta %g, A5Delta %g inches.\n",
               kTipOffsetFileName, t.d5Delta, t.d4Delta, t.a5Delta);
  for (const IgnoredTipOffsetLine& l : r.ignored)
    tellOperator(MessageKind::error, "%s line %d ignored: %s: \"%s\"\n", kTipOffsetFileName, l.line,
                 l.reason.c_str(), l.text.c_str());
}
}  // namespace

bool ArmOwner::connect(int port, int baud) {
  if (tried_) return connected_;
  tried_ = true;
  session_ = std::make_unique<ArmSession>();
  ArmSession& s = *session_;
  const HciStatus status = armConnectInMillimetres(s, port, baud);
  port_ = s.link.port;
  baud_ = s.link.baud;
  connected_ = status == HciStatus::ok;
  if (connected_) {
    // the message names the port and rate asked for, even when a prompt changed them
    tellOperator(MessageKind::success, "Successfully connected to arm at COM%i baud rate %i.\n",
                 port, baud);
    reportTipOffsets(s.tipOffsets);
    return true;
  }
  // which device and why (missing, busy, no permission) before the verdict, which the
  // window then shows on top
  const std::string why = serialOpenFailure(s.link.port);
  if (status == HciStatus::portOpenFailed && !why.empty())
    tellOperator(MessageKind::error, "%s\n", why.c_str());
  tellOperator(MessageKind::error, "Unable to connect to digitizer arm!\n");
  return false;
}

void ArmOwner::startConnecting(int port, int baud, int consoleFd, std::ostream& echo,
                               std::function<void()> wake) {
  if (tried_ || connectThread_.joinable()) return;
  wake_ = std::move(wake);
  console_ = std::make_unique<ConsoleRelay>(consoleFd, echo, wake_);
  setConsoleStreams(&console_->in(), &console_->out());
  connectThread_ = std::thread([this, port, baud] {
    connect(port, baud);
    connectEnded_ = true;
    if (wake_) wake_();
  });
}

std::vector<std::string> ArmOwner::consoleQuestion() const {
  return console_ && connecting() ? console_->question() : std::vector<std::string>();
}

// harmless when the port was never opened
ArmOwner::~ArmOwner() {
  if (connectThread_.joinable()) {
    // a prompt waiting for the operator gives up as at the end of its input
    console_->callOff();
    connectThread_.join();
    setConsoleStreams(nullptr, nullptr);
  }
  if (!tried_) return;
  logMessage("Disconnecting from arm.\n");
  if (sampler_) session_ = sampler_->takeSession();  // the session is ours again
  sampler_.reset();
  if (session_) armDisconnect(*session_);
}

void ArmOwner::startSampling(std::function<void()> wake) {
  // the connecting thread writes tried_ and session_: asked first, so neither is read
  // before that thread has been joined
  if (connecting() || !tried_ || sampler_ || !session_) return;
  sampler_ = std::make_unique<ArmSampler>(std::move(session_), std::move(wake));
  sampler_->start(connected_);
}

ArmOwner::News ArmOwner::takeNews(MuscleEditor& editor, Capture& capture) {
  News news;
  noteStartUpConnection(news);
  if (!sampler_) return news;
  applySamples(editor, capture, news);
  news.events = sampler_->takeEvents();
  tellArmFound(news.events);
  return news;
}

void ArmOwner::noteStartUpConnection(News& news) {
  if (console_ && console_->version() != questionShown_) {
    questionShown_ = console_->version();
    news.questionChanged = true;
  }
  if (connectThread_.joinable() && connectEnded_) {
    connectThread_.join();
    setConsoleStreams(nullptr, nullptr);
    news.connectionEnded = true;
    startSampling(wake_);
  }
}

void ArmOwner::applySamples(MuscleEditor& editor, Capture& capture, News& news) {
  taken_.clear();
  sampler_->takeSamples(taken_);
  for (const ArmSample& s : taken_) {
    if (s.buttons != lastButtons_) news.buttonsChanged = true;
    lastButtons_ = s.buttons;
    capture.applySample(SampleTip::fresh, s.tip, s.buttons, editor);
  }
  news.samples = taken_.size();
}

void ArmOwner::tellArmFound(const std::vector<LinkEvent>& events) {
  for (const LinkEvent& e : events) {
    if (e.kind != LinkEvent::Kind::found) continue;
    connected_ = true;
    tellOperator(MessageKind::success, "Successfully connected to arm at COM%i baud rate %i.\n",
                 port_, baud_);
    reportTipOffsets(e.tipOffsets);
  }
}
