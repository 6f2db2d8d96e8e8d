#include "app/save_before_exit.h"

#include "app/actions.h"
#include "app/arm_news.h"

bool saveBeforeExit(UiState& ui) {
  // samples the arm's thread has queued still count: a press just before the end is work
  takeArmNews(ui);
  ui.capture.takeRecoveryDue();  // a fibre finished in them is saved below with the rest
  if (!hasUnsavedChanges(ui)) return true;
  return autosave(ui);
}
