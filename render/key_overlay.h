#pragma once
// every key and arm button with what it does, as the key overlay (F1, ?) lists them and
// the README's key table says; drawn over the scene until the next key.
#include <vector>

#include "render/overlay.h"

struct KeyHelpRow {
  const char* keys;
  const char* does;
};
const std::vector<KeyHelpRow>& keyHelpRows();

// the overlay's sheet and rows, appended to items, centred in a width x height window
void addKeyOverlay(std::vector<OverlayItem>& items, int width, int height);
