#pragma once
// the 2-D overlay as a list of textured rectangles and text lines in window pixels
// (x right from the left edge, y up from the bottom edge), in drawing order.
// overlay_gl.cpp draws the list; the layout itself needs no GL.
#include <string>
#include <vector>

#include "model/operator_messages.h"
#include "render/status_line.h"

class MuscleEditor;

// the interface images as GL texture names; 0 draws a plain rectangle
struct OverlayTextures {
  unsigned logoTexture = 0;
  unsigned textInputTexture = 0;
  unsigned tabTexture = 0;
  unsigned layerCardTexture = 0;
  unsigned promptTexture = 0;
  unsigned buttonTexture = 0;
  unsigned viewOneTexture = 0;
  unsigned viewAllTexture = 0;
};

// which modal panel the overlay shows
enum class OverlayPanel { none, muscleName, headName, recoveryFile, referenceFrame, saveElsewhere };

struct OverlayQuad {
  unsigned texture;
  int left, bottom, right, top;
  float alpha;
};

struct TextColour {
  float r, g, b;
};
constexpr TextColour kTextGrey{0.2f, 0.2f, 0.2f};
constexpr TextColour kTextRed{0.8f, 0.05f, 0.05f};
constexpr TextColour kTextGreen{0.0f, 0.45f, 0.1f};

struct OverlayText {
  float x, y;
  std::string text;
  TextColour colour = kTextGrey;
};

// one element: a quad, or a text line when isText
struct OverlayItem {
  bool isText;
  OverlayQuad quad;
  OverlayText text;
};

struct OverlayInput {
  const MuscleEditor* editor;  // may be null: no muscle line content, no tabs
  OverlayTextures textures;
  OverlayPanel panel;
  std::string typedText;
  int refPointIndex;
  const StatusLine* status = nullptr;  // null: no status line
  // the messages to show, newest first (render/message_list.h picks them)
  std::vector<OperatorMessage> messages = {};
  // a text's width in pixels as drawn (the GL layer's font); null: a generous estimate
  int (*textWidth)(const std::string&) = nullptr;
  bool showKeys = false;  // the key overlay over everything else
  // what the console asks while a start-up prompt waits, a line each (empty: nothing)
  std::vector<std::string> consoleQuestion = {};
};

struct Overlay {
  std::vector<OverlayItem> items;
  // the reference-frame panel found no point left to enter: the mode goes back to Normal
  bool referenceFrameDone = false;
};

Overlay buildOverlay(const OverlayInput& in, int width, int height);
