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
  MuscleEditor& editor = *ui.editor;
  // the commands that edit or select need a current head; before the first one they do nothing
  const bool hasHead = editor.headCount() > 0;
  // letters work in either case
  switch (std::toupper(key)) {
    case kBackspace:
      if (hasHead) editor.deleteLastPoint();
      break;
    case kTab:
      if (hasHead) editor.selectHead((editor.currentHead() + 1) % editor.headCount());
      break;
    case 'C': centreViewOn(ui, ui.capture.tipPosition()); break;
    case 'E': exportScene(ui); break;
    case 'F':
      if (hasHead) beginReferenceFrame(ui);
      break;
    case 'H': startNewHead(ui); break;
    case 'K': beginLandmark(ui); break;
    case 'L':
      if (hasHead) editor.addLayer();
      break;
    case 'R': beginRecoveryImport(ui); break;
    case 'S': saveRecoveryFile(ui); break;
    case 'V': fitViewToMuscle(ui); break;
    case kEscape:
      if (cancelLandmark(ui)) break;
      if (ui.mode == ReferenceFrameEntry || ui.capture.referencePointIndex() >= 0)
        cancelFrameEntry(ui);
      break;
    default: break;
  }
}

void onSpecialKey(UiState& ui, int key, int modifiers) {
  if (isModifierKey(key) || closeKeyOverlay(ui) || onEditSpecialKey(ui, key, modifiers)) return;
  MuscleEditor& editor = *ui.editor;
  if (editor.headCount() == 0) return;
  const unsigned head = editor.currentHead(), layer = editor.currentLayer();
  const unsigned fibres = editor.fibreCount(head, layer), layers = editor.layerCount(head);
  // a count of 0 cannot be cycled through (and would be a modulus of 0)
  switch (key) {
    case kLeftArrow:
      if (fibres > 0) editor.selectFibre(previous(editor.currentFibre(), fibres));
      break;
    case kRightArrow:
      if (fibres > 0) editor.selectFibre((editor.currentFibre() + 1) % fibres);
      break;
    case kUpArrow:
      if (layers > 0) editor.selectLayer(previous(layer, layers));
      break;
    case kDownArrow:
      if (layers > 0) editor.selectLayer((layer + 1) % layers);
      break;
    default: break;
  }
}
