#pragma once
// which overlay element a left click hits, in window pixels with y from the top (as the
// mouse reports it). the bounds are strict; a tab's hit area runs 5 pixels past its
// picture, and its icon's hit area wins over the tab's.

enum class OverlayHitKind {
  nothing,
  addLayer,
  addHead,
  exportScene,
  importRaw,
  setReferenceFrame,
  headIcon,  // head: toggles showing all layers
  headTab,   // head: selects it
  textOk,    // the OK area of a text-entry panel
};

struct OverlayHit {
  OverlayHitKind kind = OverlayHitKind::nothing;
  unsigned head = 0;
};

// the command buttons and the head tabs, as they answer in the Normal mode
// (all along the top edge, so the window's height does not matter; the tabs scroll with
// the current head: render/head_tabs.h)
OverlayHit hitTestCommands(int x, int y, int width, unsigned headCount, unsigned currentHead = 0);

// the OK area of a text-entry panel
bool hitsTextOk(int x, int y, int width, int height);
