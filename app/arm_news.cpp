/*
 * Takes what the arm owner gathered since the last call: its samples go through the capture rules
 * into the editor, and the end of the start-up connection and each link event are folded into
 * ui.armStatus. Losses, returns, dropped packets and presses that stored nothing are told to the
 * operator. The result tells the window whether it has something new to draw.
 */
#include "app/arm_news.h"

#include "model/operator_messages.h"

bool takeArmNews(UiState& ui) {
  // A window without an arm owner has nothing to take, and its status stays as it was.
  if (!ui.arm) return false;
  ArmOwner& arm = *ui.arm;
  const ArmOwner::News news = arm.takeNews(*ui.editor, ui.capture);
  bool changed = news.buttonsChanged || news.questionChanged;
  ArmStatus& status = ui.armStatus;
  // Only once the connecting thread has been joined may the owner's port, baud and connected state
  // be read from this thread.
  if (news.connectionEnded) {
    // the port and rate in use: a console prompt may have changed them
    status.port = arm.port();
    status.baud = arm.baud();
    status.state = arm.connected() ? ArmStatus::State::connected : ArmStatus::State::noArm;
    status.since = std::chrono::steady_clock::now();
    changed = true;
  }
  // Events are handled in the order the sampler reported them, so the last one sets the state that
  // is shown.
  for (const LinkEvent& e : news.events) {
    switch (e.kind) {
      case LinkEvent::Kind::lost:
        status.state = ArmStatus::State::notAnswering;
        status.since = std::chrono::steady_clock::now();
        tellOperator(MessageKind::error,
                     "The arm stopped answering on COM%d at %d baud; reconnecting.\n", status.port,
                     status.baud);
        break;
      case LinkEvent::Kind::back:
        status.state = ArmStatus::State::connected;
        status.since = std::chrono::steady_clock::now();
        tellOperator(MessageKind::success,
                     "The arm is answering again on COM%d (%u time-outs while it was away).\n",
                     status.port, e.count);
        break;
      case LinkEvent::Kind::found:  // the owner has told the operator
        status.state = ArmStatus::State::connected;
        status.since = std::chrono::steady_clock::now();
        break;
      case LinkEvent::Kind::dropped:
        tellOperator(MessageKind::info, "Dropped %u damaged or unexpected packets from the arm.\n",
                     e.count);
        break;
      case LinkEvent::Kind::pressDropped:
        // nothing was stored: the operator must know to press again
        if (e.count == 1)
          tellOperator(MessageKind::error,
                       "A press of the first button stored no point: the line damaged the "
                       "packets that would have placed it. Press again.\n");
        else
          tellOperator(MessageKind::error,
                       "%u presses of the first button stored no point: the line damaged the "
                       "packets that would have placed them. Press again.\n",
                       e.count);
        break;
    }
    // Every event counts as a change, including the ones the operator is not told about here.
    changed = true;
  }
  // The counter is copied on every call, but a new count alone does not make the result true.
  status.droppedPackets = arm.droppedPackets();
  return changed;
}
