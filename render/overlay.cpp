#include "render/overlay.h"

#include <algorithm>

#include "model/edit/muscle_editor.h"
#include "render/console_question.h"
#include "render/head_tabs.h"
#include "render/key_overlay.h"
#include "render/text_wrap.h"
#include "render/window_layout.h"

using namespace layout;

namespace {
class Builder {
 public:
  explicit Builder(std::vector<OverlayItem>& items) : items_(items) {}
  void quad(unsigned texture, int left, int bottom, int right, int top, float alpha) {
    items_.push_back({false, {texture, left, bottom, right, top, alpha}, {}});
  }
  void text(float x, float y, std::string s, TextColour colour = kTextGrey) {
    items_.push_back({true, {}, {x, y, std::move(s), colour}});
  }

 private:
  std::vector<OverlayItem>& items_;
};

const char* textPrompt(OverlayPanel panel) {
  switch (panel) {
    case OverlayPanel::muscleName: return "Enter muscle name:";
    case OverlayPanel::headName: return "Enter muscle head name:";
    case OverlayPanel::recoveryFile: return "Enter recovery file name:";
    case OverlayPanel::saveElsewhere: return "Save the muscle to file:";
    default: return nullptr;
  }
}

// how opaque each picture is drawn: the chosen head, layer and the buttons in full, the
// others faint, the logo and the status band see-through so the scene shows behind
constexpr float kOpaque = 1.0f;
constexpr float kLogoAlpha = 0.7f;
constexpr float kCurrentTabAlpha = 0.85f;
constexpr float kOtherTabAlpha = 0.2f;
constexpr float kViewIconAlpha = 0.75f;
constexpr float kOtherLayerCardAlpha = 0.25f;
constexpr float kStatusBandAlpha = 0.6f;

// the muscle's name, the head tabs with their layer-view icons, and the logo
void addMuscleAndHeads(Builder& b, const OverlayInput& in, int W, int H) {
  const OverlayTextures& t = in.textures;
  const MuscleEditor* editor = in.editor;
  b.quad(t.logoTexture, W - kLogoMargin - kLogoWidth, kLogoMargin, W - kLogoMargin,
         kLogoMargin + kLogoHeight, kLogoAlpha);
  const auto width = [&in](const std::string& s) {
    return in.textWidth ? in.textWidth(s) : kStatusWidthPerChar * int(s.size());
  };
  // a long name stops short of the command buttons and a head's name of its tab's icon
  int buttonsLeft = W;
  for (const CommandButton& button : kCommandButtons)
    buttonsLeft = std::min(buttonsLeft, W / 2 + button.leftFromCentre);
  b.text(0, H - kMuscleLineFromTop,
         clipText("Muscle:" + (editor ? editor->muscleName() : std::string()), buttonsLeft - 4,
                  width));
  b.text(0, H - kHeadLineFromTop, "Head:");

  const unsigned heads = editor ? editor->headCount() : 0;
  const HeadTabRow row = headTabRow(W, heads, heads > 0 ? editor->currentHead() : 0);
  if (row.scrolled) b.text(kMoreTabsMarkX, H - kHeadLineFromTop, "<");  // more heads to the left
  for (const HeadTab& tab : row.tabs) {
    const unsigned i = tab.head;
    const int r = tab.right;
    b.quad(t.tabTexture, r - kTabWidth, H - kTabBottomFromTop, r, H - kTabTopFromTop,
           i == editor->currentHead() ? kCurrentTabAlpha : kOtherTabAlpha);
    b.text(r - kTabNameFromRight, H - kHeadLineFromTop,
           clipText(editor->muscle().heads[i].name, kTabNameFromRight - kViewIconWidth - 2, width));
    b.quad(editor->showsAllLayers(i) ? t.viewAllTexture : t.viewOneTexture, r - kViewIconWidth,
           H - kTabBottomFromTop, r, H - kTabBottomFromTop + kViewIconHeight, kViewIconAlpha);
  }
}

// one card per layer of the current head, the current one shifted out and opaque
void addLayerCards(Builder& b, const OverlayInput& in, int H) {
  const MuscleEditor* editor = in.editor;
  const unsigned heads = editor ? editor->headCount() : 0;
  const unsigned n =
      heads > 0 && editor->currentHead() < heads ? editor->layerCount(editor->currentHead()) : 0;
  if (n == 0) return;
  const unsigned current = editor->currentLayer();
  for (unsigned i = n; i-- > 0;) {
    const int bottom = H - kFirstLayerCardBottomFromTop - kLayerCardStep * int(i);
    const bool isCurrent = i == current;
    const int left = kLayerCardLeft + (isCurrent ? kCurrentLayerCardShift : 0);
    b.quad(in.textures.layerCardTexture, left, bottom, left + kLayerCardWidth,
           bottom + kLayerCardHeight, isCurrent ? kOpaque : kOtherLayerCardAlpha);
  }
  b.text(0, H - kLayerLineFromTop,
         "Layer:" + std::to_string(current + 1) + "/" + std::to_string(n));
}

void addCommandButtons(Builder& b, const OverlayInput& in, int W, int H) {
  const int c = W / 2;
  for (const CommandButton& button : kCommandButtons) {
    b.quad(in.textures.buttonTexture, c + button.leftFromCentre, H - kButtonHeight,
           c + button.rightFromCentre, H, kOpaque);
    b.text(c + button.labelFromCentre, H - kButtonLabelFromTop, button.label);
  }
}

void addStatusLine(Builder& b, const OverlayInput& in, int W) {
  if (!in.status) return;
  const auto width = [&in](const std::string& s) {
    return in.textWidth ? in.textWidth(s) : kStatusWidthPerChar * int(s.size());
  };
  // a pale band keeps the rows readable over the grid and the fibres; no row runs on
  // under the logo strip at its right end
  const int bandRight = W - kStatusBandRightMargin;
  b.quad(0, 0, 0, bandRight, kStatusBandTop, kStatusBandAlpha);
  b.text(kStatusTextX, kStatusWorkBaseline,
         clipText(in.status->work, bandRight - kStatusTextX, width));
  // the save goes after a long arm text (an outage, a noisy line) rather than over it
  const int armWidth = width(in.status->arm);
  const int saveX = std::max(kStatusSaveX, kStatusTextX + armWidth + kStatusGap);
  b.text(kStatusTextX, kStatusArmBaseline, in.status->arm,
         in.status->armTrouble ? kTextRed : kTextGrey);
  b.text(saveX, kStatusArmBaseline, clipText(in.status->save, bandRight - saveX, width),
         in.status->saveFailing ? kTextRed : kTextGrey);
}

// newest on top: the oldest shown sits just above the status line. a message wider than
// the room left of the logo strip goes on over more lines rather than under the logo
void addMessages(Builder& b, const OverlayInput& in, int W) {
  const int room = W - kStatusBandRightMargin - kStatusTextX;
  const auto width = [&in](const std::string& s) {
    return in.textWidth ? in.textWidth(s) : kStatusWidthPerChar * int(s.size());
  };
  std::vector<std::pair<std::string, TextColour>> rows;  // top to bottom
  for (const OperatorMessage& told : in.messages) {
    const TextColour colour = told.kind == MessageKind::error     ? kTextRed
                              : told.kind == MessageKind::success ? kTextGreen
                                                                  : kTextGrey;
    for (std::string& line : wrapText(told.text, room, width))
      rows.emplace_back(std::move(line), colour);
  }
  const int n = int(rows.size());
  for (int k = 0; k < n; ++k)
    b.text(kStatusTextX, kMessageBaseline + kMessagePitch * (n - 1 - k), rows[std::size_t(k)].first,
           rows[std::size_t(k)].second);
}

// the modal panel in the middle of the window: a text entry or the reference-frame steps.
// returns whether the reference-frame panel has nothing left to ask (it closes)
bool addPanel(Builder& b, const OverlayInput& in, int W, int H) {
  const OverlayTextures& t = in.textures;
  const int c = W / 2, m = H / 2;
  const int panelLeft = c - kPanelWidth / 2, panelBottom = m - kPanelHeight / 2;
  const int textX = c + kPanelTextFromCentre;
  if (const char* prompt = textPrompt(in.panel)) {
    b.quad(t.textInputTexture, panelLeft, panelBottom, panelLeft + kPanelWidth,
           panelBottom + kPanelHeight, kOpaque);
    b.text(textX, m + kPanelTitleFromMiddle, "Text Entry");
    b.text(textX, m + kPanelPromptFromMiddle, prompt);
    b.text(textX, m + kPanelTypedTextFromMiddle, in.typedText);
    b.text(panelLeft + kOkLabelX, panelBottom + kOkLabelY, "OK");
    return false;
  }
  if (in.panel != OverlayPanel::referenceFrame) return false;
  b.quad(t.promptTexture, panelLeft, panelBottom, panelLeft + kPanelWidth,
         panelBottom + kPanelHeight, kOpaque);
  b.text(textX, m + kPanelTitleFromMiddle, "Reference Frame Entry");
  const int index = in.refPointIndex;
  // -1: the last point is in; the panel closes
  if (index < 0) return index == -1;
  // the panel holds three lines: the latest two points taken and the one asked for
  const int first = index > 2 ? index - 2 : 0;
  for (int k = first; k <= index; ++k) {
    const std::string ask = "Enter reference point " + std::to_string(k + 1) + ".";
    b.text(textX, m + kPanelPromptFromMiddle - kPanelLineStep * (k - first),
           k < index ? ask + "  OK." : ask);
  }
  return false;
}
}  // namespace

Overlay buildOverlay(const OverlayInput& in, int W, int H) {
  Overlay out;
  Builder b(out.items);
  addMuscleAndHeads(b, in, W, H);
  addLayerCards(b, in, H);
  addCommandButtons(b, in, W, H);
  addStatusLine(b, in, W);
  addMessages(b, in, W);
  addConsoleQuestion(out.items, in.consoleQuestion, W, H, in.textWidth);  // under the panels
  out.referenceFrameDone = addPanel(b, in, W, H);
  if (in.showKeys) addKeyOverlay(out.items, W, H);
  return out;
}
