#include "app/close_request.h"

#include "app/actions.h"
#include "app/save_before_exit.h"
#include "model/operator_messages.h"

bool onCloseRequest(UiState& ui) {
  if (!ui.app || ui.closeRefused) return true;
  if (saveBeforeExit(ui)) return true;
  const SaveStatus& s = ui.saveStatus;
  // the reason takes the failed save's place in the window; what to do comes under it
  tellOperatorAbout(MessageTopic::save, MessageKind::error, "Not closed: could not save %s: %s.\n",
                    s.failedPath.c_str(), s.reason.c_str());
  if (ui.mode == MuscleNameEntry || ui.mode == HeadNameEntry) {
    // a name panel is under way (the muscle or a head waits for its name): it stays, and
    // the save panel is offered at the next request
    tellOperator(MessageKind::info, "Finish the name, then close again to save elsewhere.\n");
    return false;
  }
  ui.closeRefused = true;  // until a save succeeds
  tellOperator(MessageKind::info,
               "Save the work elsewhere in the panel, or close again to quit anyway.\n");
  beginSaveElsewhere(ui);
  return false;
}
