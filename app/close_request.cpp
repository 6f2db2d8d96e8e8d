#include "app/close_request.h"

#include "app/actions.h"
#include "app/fallback_save.h"
#include "app/save_before_exit.h"
#include "model/operator_messages.h"

namespace {
// the request after a refusal: one more save, then a fallback file, while the window can
// still say that nothing took the work
bool closeAfterRefusal(UiState& ui) {
  if (ui.nowhereToSave) return true;  // told: this one quits (the exit says what is lost)
  std::vector<std::string> tried;
  if (saveAnywhere(ui, tried)) return true;
  ui.nowhereToSave = true;
  tellOperatorAbout(MessageTopic::save, MessageKind::error, "Not closed: nowhere to save. %s\n",
                    lossText(ui, tried).c_str());
  tellOperator(MessageKind::info,
               "Free some space or name a folder that takes the work in the panel; close again "
               "to quit and lose it.\n");
  beginSaveElsewhere(ui);
  return false;
}
}  // namespace

bool onCloseRequest(UiState& ui) {
  if (!ui.editor) return true;
  if (ui.closeRefused) return closeAfterRefusal(ui);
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
