#include "app/keyboard.h"

#include <cctype>

#include "app/actions.h"
#include "app/edit_keys.h"
#include "app/frame_entry.h"
#include "app/landmark_entry.h"
#include "app/path_entry.h"

namespace {
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kTab = 9;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kClearLine = 21;  // Ctrl+U, as in a shell
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kEscape = 27;
constexpr unsigned char kDelete = 127;

constexpr int kLeftArrow = 100;
constexpr int kUpArrow = 101;
constexpr int kRightArrow = 102;
constexpr int kDownArrow = 103;

bool isTextEntry(int mode) {
  return mode == MuscleNameEntry || mode == HeadNameEntry || mode == RecoveryFileEntry ||
         mode == SaveElsewhereEntry;
}

void formatText(UiState& ui, unsigned char key) {
  if (key == kBackspace) {
    // a whole character goes, with the continuation bytes of its UTF-8 form
    while (!ui.typedText.empty() &&
           (static_cast<unsigned char>(ui.typedText.back()) & 0xC0) == 0x80)
      ui.typedText.pop_back();
    if (!ui.typedText.empty()) ui.typedText.pop_back();
  } else if (key == kLineFeed || key == kCarriageReturn) {
    commitTextEntry(ui);
  } else if (key == kEscape) {
    cancelTextEntry(ui);
  } else if (key == kClearLine) {
    ui.typedText.clear();
  } else if (key == kTab && (ui.mode == RecoveryFileEntry || ui.mode == SaveElsewhereEntry)) {
    completeTypedPath(ui);
  } else if (key < ' ' || key == kDelete) {
    // control characters are never part of a name or a path
  } else if (key < 0x80) {
    ui.typedText += char(key);
  } else {
    // the window system hands over letters beyond ASCII as Latin-1 codes; names are kept
    // as UTF-8, the way the rest of the system and the file names hold them
    ui.typedText += char(0xC0 | (key >> 6));
    ui.typedText += char(0x80 | (key & 0x3F));
  }
}

// previous index, wrapping from 0 to the last
unsigned previous(unsigned index, unsigned count) { return index == 0 ? count - 1 : index - 1; }
}  // namespace

void onKey(UiState& ui, unsigned char key, int modifiers) {
  if (closeKeyOverlay(ui)) return;
  if (isTextEntry(ui.mode)) return formatText(ui, key);
  if (ui.mode != Normal && ui.mode != ReferenceFrameEntry) return;
  if (onEditKey(ui, key, modifiers)) return;
  DigitizerApplication& app = *ui.app;
  // the commands that edit or select need a current head; before the first one they do nothing
  const bool hasHead = app.headCount() > 0;
  // letters work in either case
  switch (std::toupper(key)) {
    case kBackspace:
      if (hasHead) app.deleteLastPoint();
      break;
    case kTab:
      if (hasHead) app.selectHead((app.currentHead() + 1) % app.headCount());
      break;
    case 'C': centreViewOn(ui, app.tipPosition()); break;
    case 'E': exportScene(ui); break;
    case 'F':
      if (hasHead) beginReferenceFrame(ui);
      break;
    case 'H': startNewHead(ui); break;
    case 'K': beginLandmark(ui); break;
    case 'L':
      if (hasHead) app.addLayer();
      break;
    case 'R': beginRecoveryImport(ui); break;
    case 'S': saveRecoveryFile(ui); break;
    case 'V': fitViewToMuscle(ui); break;
    case kEscape:
      if (cancelLandmark(ui)) break;
      if (ui.mode == ReferenceFrameEntry || ui.refPointIndex >= 0) cancelFrameEntry(ui);
      break;
    default: break;
  }
}

void onSpecialKey(UiState& ui, int key, int modifiers) {
  if (isModifierKey(key) || closeKeyOverlay(ui) || onEditSpecialKey(ui, key, modifiers)) return;
  DigitizerApplication& app = *ui.app;
  if (app.headCount() == 0) return;
  const unsigned head = app.currentHead(), layer = app.currentLayer();
  const unsigned fibres = app.fibreCount(head, layer), layers = app.layerCount(head);
  // a count of 0 cannot be cycled through (and would be a modulus of 0)
  switch (key) {
    case kLeftArrow:
      if (fibres > 0) app.selectFibre(previous(app.currentFibre(), fibres));
      break;
    case kRightArrow:
      if (fibres > 0) app.selectFibre((app.currentFibre() + 1) % fibres);
      break;
    case kUpArrow:
      if (layers > 0) app.selectLayer(previous(layer, layers));
      break;
    case kDownArrow:
      if (layers > 0) app.selectLayer((layer + 1) % layers);
      break;
    default: break;
  }
}
