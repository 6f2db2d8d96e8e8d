#pragma once
// the reference frame entry as the operator sees it. F on a layer that holds fibres says
// so first: their stored coordinates stay, so the new frame places them, which is right
// only when the same three landmarks are touched again. the third point reports how far
// the landmarks moved and whether they still lie as far apart as before (the same points);
// Escape puts the layer's frame back as it was.
#include "app/ui_state.h"

// the start of an entry (F, the button): keeps the layer's frame, warns about its fibres
void noteFrameEntryStart(UiState& ui);
// the entry is left without a change to the layer's frame
void cancelFrameEntry(UiState& ui);
// after the arm's samples: reports an entry that its third point finished
void noteFrameEntryProgress(UiState& ui);

// how far the landmarks moved (the largest of the three distances) and how much their
// spacing changed (the largest change of the three distances between them), mm
struct LandmarkChange {
  double moved, spacing;
};
LandmarkChange landmarkChange(const ReferencePoints& before, const ReferencePoints& after);

// the same landmark touched twice lands within about a millimetre each time: spacings that
// differ by more than this are other points
constexpr double kSameLandmarksMm = 3.0;
