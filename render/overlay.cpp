#include "render/overlay.h"

#include "model/digitizer_application.h"
#include "render/head_tabs.h"

const OverlayButton kOverlayButtons[5] = {
    {"Add Layer", 0, 75, 10},
    {"Add Head", 80, 155, 90},
    {"Export .PA", 160, 235, 165},
    {"Import .RAW", 240, 315, 243},
    {"Set Reference Frame", -130, -5, -125},
};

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
    default: return nullptr;
  }
}
}  // namespace

Overlay buildOverlay(const OverlayInput& in, int W, int H) {
  Overlay out;
  Builder b(out.items);
  const OverlayTextures& t = in.textures;
  const DigitizerApplication* app = in.app;
  const int c = W / 2, m = H / 2;

  b.quad(t.logoTexture, W - 23, 3, W - 3, 203, 0.7f);
  b.text(0, H - 10, "Muscle:" + (app ? app->muscleName() : std::string()));
  b.text(0, H - 28, "Head:");

  const unsigned heads = app ? app->headCount() : 0;
  const HeadTabRow row = headTabRow(W, heads, heads > 0 ? app->currentHead() : 0);
  if (row.scrolled) b.text(38, H - 28, "<");  // more heads to the left
  for (const HeadTab& tab : row.tabs) {
    const unsigned i = tab.head;
    const int r = tab.right;
    b.quad(t.tabTexture, r - 95, H - 32, r, H - 16, i == app->currentHead() ? 0.85f : 0.2f);
    b.text(r - 85, H - 28, app->headNames()[i]);
    b.quad(app->showsAllLayers(i) ? t.viewAllTexture : t.viewOneTexture, r - 19, H - 32, r, H - 12,
           0.75f);
  }

  const unsigned n =
      heads > 0 && app->currentHead() < heads ? app->layerCount(app->currentHead()) : 0;
  if (n > 0) {
    const unsigned current = app->currentLayer();
    for (unsigned i = n; i-- > 0;) {
      const int bottom = H - 114 - 10 * int(i);
      if (i == current)
        b.quad(t.layerTexture, 18, bottom, 146, bottom + 64, 1.0f);
      else
        b.quad(t.layerTexture, 3, bottom, 131, bottom + 64, 0.25f);
    }
    b.text(0, H - 46, "Layer:" + std::to_string(current + 1) + "/" + std::to_string(n));
  }

  for (const OverlayButton& button : kOverlayButtons) {
    b.quad(t.buttonTexture, c + button.left, H - 16, c + button.right, H, 1.0f);
    b.text(c + button.labelX, H - 12, button.label);
  }

  if (in.status) {
    // a pale band keeps the rows readable over the grid and the fibres
    b.quad(0, 0, 0, W - kStatusBarRightMargin, kStatusBarTop, 0.6f);
    b.text(4, kStatusWorkY, in.status->work);
    b.text(4, kStatusArmY, in.status->arm, in.status->armTrouble ? kTextRed : kTextGrey);
    b.text(kStatusSaveX, kStatusArmY, in.status->save,
           in.status->saveFailing ? kTextRed : kTextGrey);
  }
  // newest on top: the oldest shown sits just above the status line
  const int shown = int(in.messages.size());
  for (int k = 0; k < shown; ++k) {
    const OperatorMessage& told = in.messages[std::size_t(k)];
    const TextColour colour = told.kind == MessageKind::error     ? kTextRed
                              : told.kind == MessageKind::success ? kTextGreen
                                                                  : kTextGrey;
    b.text(4, kMessageBaseY + kMessagePitch * (shown - 1 - k), told.text, colour);
  }

  if (const char* prompt = textPrompt(in.panel)) {
    b.quad(t.textInputTexture, c - 128, m - 64, c + 128, m + 64, 1.0f);
    b.text(c - 110, m + 48, "Text Entry");
    b.text(c - 110, m + 16, prompt);
    b.text(c - 110, m - 8, in.typedText);
    b.text(c + 50, m - 46, "OK");
  } else if (in.panel == OverlayPanel::referenceFrame) {
    b.quad(t.promptTexture, c - 128, m - 64, c + 128, m + 64, 1.0f);
    b.text(c - 110, m + 48, "Reference Frame Entry");
    static const char* const kAsk[3] = {"Enter reference point 1.", "Enter reference point 2.",
                                        "Enter reference point 3."};
    const int index = in.refPointIndex;
    if (index < 0 || index > 2) {
      // -1: the third point is in; the panel closes. no other value is ever set.
      out.referenceFrameDone = index == -1;
    } else {
      for (int k = 0; k <= index; ++k)
        b.text(c - 110, m + 16 - 16 * k, k < index ? std::string(kAsk[k]) + "  OK." : kAsk[k]);
    }
  }
  return out;
}
