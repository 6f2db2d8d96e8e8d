#include "app/close_request.h"

#include "app/actions.h"
#include "app/save_before_exit.h"
#include "model/operator_messages.h"

bool onCloseRequest(UiState& ui) {
  if (!ui.app || ui.closeRefused) return true;
  if (saveBeforeExit(ui)) return true;
  const SaveStatus& s = ui.saveStatus;
  if (ui.mode == MuscleNameEntry || ui.mode == HeadNameEntry) {
    // a name panel is under way (the muscle or a head waits for its name): it stays, and
    // the save panel is offered at the next request
    tellOperatorAbout(MessageTopic::save, MessageKind::error,
                      "Not closed: could not save %s: %s. Finish the name, then close again to "
                      "save elsewhere.\n",
                      s.failedPath.c_str(), s.reason.c_str());
    return false;
  }
  ui.closeRefused = true;  // until a save succeeds
  tellOperatorAbout(MessageTopic::save, MessageKind::error,
                    "Not closed: could not save %s: %s. Save the work elsewhere in the panel, or "
                    "close again to quit anyway.\n",
                    s.failedPath.c_str(), s.reason.c_str());
  beginSaveElsewhere(ui);
  return false;
}
