#pragma once
// what the window keeps while editing above the point: a layer or head deletion waiting
// for its second press, a name panel that renames, and the key overlay.
#include <chrono>
#include <string>

// which name a text panel is renaming (none: the panel names something new)
enum class Renaming { none, head, muscle };

// the first press of Shift+Delete or Ctrl+Delete: the same keys again before `until`
// delete what `text` names ("layer 2 of head 1: 14 fibres, 520 points")
struct PendingDeletion {
  enum class What { nothing, layer, head };
  What what = What::nothing;
  unsigned head = 0, layer = 0;
  std::chrono::steady_clock::time_point until;
  std::string text;
};

struct EditState {
  PendingDeletion pending;
  Renaming renaming = Renaming::none;
  bool showKeys = false;  // the key overlay, shown until the next key
};
