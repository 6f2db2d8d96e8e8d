#include "app/save_before_exit.h"

#include "app/actions.h"

bool saveBeforeExit(UiState& ui) {
  if (!hasUnsavedChanges(ui)) return true;
  return autosave(ui);
}
