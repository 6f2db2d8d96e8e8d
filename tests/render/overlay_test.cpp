/*
 * Builds overlays with `buildOverlay` from a `MuscleEditor` and checks the flat item list it
 * returns: drawing order, quad rectangles and alphas, text positions and the reference-frame flag.
 * The textures get distinct ids, so a quad's texture field names the image it draws, and the
 * helpers filter quads by id or collect texts. `isText` tells whether an item's quad or its text
 * is the part in use. The order of items in the list is itself under test.
 */
#include "render/overlay.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/edit/muscle_editor.h"

namespace {
// y grows upward (a quad's bottom lies below its top), so places near the top of the window are
// written as `H` minus an offset.
constexpr int W = 640, H = 480;

// distinct ids so each quad tells which image it uses
OverlayTextures numberedTextures() { return {1, 2, 3, 4, 5, 6, 7, 8}; }
// These values must match the order of the ids in `numberedTextures`, since quads are matched by
// them; `kLogo` starts at 1 like the first id.
enum : unsigned { kLogo = 1, kTextInput, kTab, kLayerCard, kPrompt, kButton, kViewOne, kViewAll };

// Fills in the test defaults: no panel, nothing typed, reference index -1 (the finished state in
// the reference-frame test) and a 640-wide window. The editor may be null, as the button test
// passes.
Overlay build(const MuscleEditor* editor, OverlayPanel panel = OverlayPanel::none,
              std::string typed = "", int refIndex = -1, int width = W) {
  return buildOverlay({editor, numberedTextures(), panel, typed, refIndex}, width, H);
}

// Keeps the quads with the given texture in drawing order; text items are passed over by `isText`.
std::vector<OverlayQuad> quadsWith(const Overlay& o, unsigned texture) {
  std::vector<OverlayQuad> out;
  for (const OverlayItem& i : o.items)
    if (!i.isText && i.quad.texture == texture) out.push_back(i.quad);
  return out;
}

std::vector<OverlayText> texts(const Overlay& o) {
  std::vector<OverlayText> out;
  for (const OverlayItem& i : o.items)
    if (i.isText) out.push_back(i.text);
  return out;
}

// Returns the first text equal to `s`, or null if there is none. The pointer points into `o`,
// which must outlive it.
const OverlayText* findText(const Overlay& o, const std::string& s) {
  for (const OverlayItem& i : o.items)
    if (i.isText && i.text.text == s) return &i.text;
  return nullptr;
}
}  // namespace

TEST(Overlay, BeforeTheFirstHeadShowsFrameButtonsAndMusclePanelOnly) {
  auto editor = std::make_unique<MuscleEditor>();
  const Overlay o = build(editor.get(), OverlayPanel::muscleName);
  std::vector<std::string> order;
  for (const OverlayItem& i : o.items)
    order.push_back(i.isText ? "'" + i.text.text + "'" : "quad" + std::to_string(i.quad.texture));
  // quad6 is `kButton` and quad2 is `kTextInput`. With no head, no tabs or layer cards appear. The
  // empty string is the typed text, drawn even though nothing was typed.
  const std::vector<std::string> expected = {"quad1",
                                             "'Muscle:'",
                                             "'Head:'",
                                             "quad6",
                                             "'Add Layer'",
                                             "quad6",
                                             "'Add Head'",
                                             "quad6",
                                             "'Export .PA'",
                                             "quad6",
                                             "'Import .RAW'",
                                             "quad6",
                                             "'Set Reference Frame'",
                                             "quad2",
                                             "'Text Entry'",
                                             "'Enter muscle name:'",
                                             "''",
                                             "'OK'"};
  EXPECT_EQ(order, expected);
  const OverlayQuad logo = o.items[0].quad;
  // The logo strip is 20 by 200 and sits 3 pixels in from the right edge and the bottom: 640 - 3 =
  // 637.
  EXPECT_EQ((std::vector<int>{logo.left, logo.bottom, logo.right, logo.top}),
            (std::vector<int>{617, 3, 637, 203}));
  EXPECT_FLOAT_EQ(logo.alpha, 0.7f);
  const OverlayQuad panel = quadsWith(o, kTextInput).at(0);
  // The text panel is 256 by 128, centred on the 320, 240 middle of the window.
  EXPECT_EQ((std::vector<int>{panel.left, panel.bottom, panel.right, panel.top}),
            (std::vector<int>{192, 176, 448, 304}));
  const OverlayText* ok = findText(o, "OK");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->x, 370);
  EXPECT_EQ(ok->y, 194);
  EXPECT_FALSE(o.referenceFrameDone);
}

TEST(Overlay, TextPanelsShowTheirPromptAndTheTextExactlyAsTyped) {
  auto editor = std::make_unique<MuscleEditor>();
  // The length is given explicitly so that the tab, escape and embedded NUL all stay in the
  // six-character string; finding it unchanged shows nothing is filtered or escaped.
  const std::string typed = std::string("a\tb\x1b", 4) + '\0' + "c";
  const struct {
    OverlayPanel panel;
    const char* prompt;
  } cases[] = {{OverlayPanel::muscleName, "Enter muscle name:"},
               {OverlayPanel::headName, "Enter muscle head name:"},
               {OverlayPanel::recoveryFile, "Enter recovery file name:"}};
  for (const auto& c : cases) {
    const Overlay o = build(editor.get(), c.panel, typed);
    const OverlayText* prompt = findText(o, c.prompt);
    ASSERT_TRUE(prompt) << c.prompt;
    // The prompt and the typed text sit at the same places for all three panels.
    EXPECT_EQ(prompt->y, 256);
    const OverlayText* text = findText(o, typed);
    ASSERT_TRUE(text) << c.prompt;
    EXPECT_EQ(text->x, 210);
    EXPECT_EQ(text->y, 232);
  }
}

TEST(Overlay, TabsOnePerHeadWithTheCurrentOneOpaqueAndTheIconByFlag) {
  auto editor = std::make_unique<MuscleEditor>();
  for (const char* name : {"longum", "laterale", "mediale"}) {
    editor->addHead();
    editor->setHeadName(name);
  }
  // Head index 2 clears its show-all-layers flag, and head 1 becomes current.
  editor->setShowAllLayers(2, false);
  editor->selectHead(1);
  const Overlay o = build(editor.get());
  const std::vector<OverlayQuad> tabs = quadsWith(o, kTab);
  ASSERT_EQ(tabs.size(), 3u);
  // Tabs are 95 wide with right edges 100 apart from 145. The current head's tab has alpha 0.85
  // and the others 0.2. `kViewOne` is used only where the flag was cleared.
  const struct {
    int right;
    float alpha;
    const char* name;
    unsigned icon;
  } expected[] = {{145, 0.2f, "longum", kViewAll},
                  {245, 0.85f, "laterale", kViewAll},
                  {345, 0.2f, "mediale", kViewOne}};
  std::vector<OverlayQuad> icons;
  for (const OverlayItem& i : o.items)
    if (!i.isText && (i.quad.texture == kViewAll || i.quad.texture == kViewOne))
      icons.push_back(i.quad);
  ASSERT_EQ(icons.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto& e = expected[i];
    EXPECT_EQ(tabs[i].right, e.right);
    EXPECT_EQ(tabs[i].left, e.right - 95);
    EXPECT_EQ(tabs[i].bottom, H - 32);
    EXPECT_EQ(tabs[i].top, H - 16);
    EXPECT_FLOAT_EQ(tabs[i].alpha, e.alpha);
    const OverlayText* name = findText(o, e.name);
    ASSERT_TRUE(name);
    // Each name starts 10 pixels in from its tab's left edge: right - 95 + 10.
    EXPECT_EQ(name->x, e.right - 85);
    EXPECT_EQ(name->y, H - 28);
    EXPECT_EQ(icons[i].texture, e.icon);
    // The icon is 19 by 20 at the tab's right end and rises 4 pixels above the tab (H - 12 against
    // H - 16).
    EXPECT_EQ((std::vector<int>{icons[i].left, icons[i].bottom, icons[i].right, icons[i].top}),
              (std::vector<int>{e.right - 19, H - 32, e.right, H - 12}));
    EXPECT_FLOAT_EQ(icons[i].alpha, 0.75f);
  }
}

TEST(Overlay, LayerCardsStackFromTheLastLayerWithTheCurrentOneShifted) {
  auto editor = std::make_unique<MuscleEditor>();
  editor->addHead();
  // The four cards show that a head from `addHead` already has one layer, so three more make four.
  for (int i = 0; i < 3; ++i) editor->addLayer();
  editor->selectLayer(2);
  const Overlay o = build(editor.get());
  const std::vector<OverlayQuad> cards = quadsWith(o, kLayerCard);
  ASSERT_EQ(cards.size(), 4u);
  // Layer L has its bottom at H - 114 - 10L and is drawn from the last layer down. The current
  // card is moved 15 to the right and drawn opaque; the others use alpha 0.25.
  const struct {
    int bottom, left, right;
    float alpha;
  } expected[] = {{H - 144, 3, 131, 0.25f},  // layer 3 first
                  {H - 134, 18, 146, 1.0f},  // layer 2, current
                  {H - 124, 3, 131, 0.25f},
                  {H - 114, 3, 131, 0.25f}};  // layer 0 last, on top
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cards[i].bottom, expected[i].bottom) << i;
    EXPECT_EQ(cards[i].top, expected[i].bottom + 64) << i;
    EXPECT_EQ(cards[i].left, expected[i].left) << i;
    EXPECT_EQ(cards[i].right, expected[i].right) << i;
    EXPECT_FLOAT_EQ(cards[i].alpha, expected[i].alpha) << i;
  }
  // The counter is one-based, so `selectLayer(2)` shows as 3 of 4.
  const OverlayText* counter = findText(o, "Layer:3/4");
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->x, 0);
  EXPECT_EQ(counter->y, H - 46);
}

TEST(Overlay, ButtonsCentreOnTheIntegerHalfOfTheWidth) {
  // 640 and 641 give identical positions, so the centre is width / 2 in integer division, 320 in
  // both cases.
  for (int width : {640, 641}) {
    // A null editor still gets every command button.
    const Overlay o = build(nullptr, OverlayPanel::none, "", -1, width);
    const std::vector<OverlayQuad> buttons = quadsWith(o, kButton);
    ASSERT_EQ(buttons.size(), 5u);
    // Four buttons 75 wide and 80 apart start at the centre; Set Reference Frame starts 130 left
    // of it, at 190. Label offsets differ from button to button.
    const int lefts[] = {320, 400, 480, 560, 190};
    const int rights[] = {395, 475, 555, 635, 315};
    const char* labels[] = {"Add Layer", "Add Head", "Export .PA", "Import .RAW",
                            "Set Reference Frame"};
    const int labelX[] = {330, 410, 485, 563, 195};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(buttons[i].left, lefts[i]) << width << " " << labels[i];
      EXPECT_EQ(buttons[i].right, rights[i]) << width << " " << labels[i];
      EXPECT_EQ(buttons[i].bottom, H - 16);
      EXPECT_EQ(buttons[i].top, H);
      const OverlayText* label = findText(o, labels[i]);
      ASSERT_TRUE(label);
      EXPECT_EQ(label->x, labelX[i]);
      EXPECT_EQ(label->y, H - 12);
    }
  }
}

TEST(Overlay, ReferenceFrameLinesFollowThePointIndexAndCloseAtMinusOne) {
  auto editor = std::make_unique<MuscleEditor>();
  editor->addHead();
  const std::string ask1 = "Enter reference point 1.", ask2 = "Enter reference point 2.",
                    ask3 = "Enter reference point 3.";
  const struct {
    int index;
    std::vector<std::pair<std::string, float>> lines;
    bool done;
  } cases[] = {
      {-1, {}, true},
      {0, {{ask1, 256}}, false},
      {1, {{ask1 + "  OK.", 256}, {ask2, 240}}, false},
      {2, {{ask1 + "  OK.", 256}, {ask2 + "  OK.", 240}, {ask3, 224}}, false},
  };
  for (const auto& c : cases) {
    const Overlay o = build(editor.get(), OverlayPanel::referenceFrame, "", c.index);
    // This panel draws the `kPrompt` background in place of `kTextInput`.
    EXPECT_EQ(quadsWith(o, kPrompt).size(), 1u);
    EXPECT_TRUE(quadsWith(o, kTextInput).empty());
    std::vector<std::pair<std::string, float>> lines;
    // Only texts after the title are collected, so the labels drawn before it stay out of the
    // comparison.
    bool afterTitle = false;
    for (const OverlayText& t : texts(o)) {
      if (afterTitle) {
        EXPECT_EQ(t.x, 210);
        lines.push_back({t.text, t.y});
      }
      if (t.text == "Reference Frame Entry") afterTitle = true;
    }
    EXPECT_TRUE(afterTitle);
    EXPECT_EQ(lines, c.lines) << c.index;
    EXPECT_EQ(o.referenceFrameDone, c.done) << c.index;
  }
}

// every text of the overlay stays clear of what is drawn beside it at the smallest window
// it is laid out for: a long message goes on over lines left of the logo strip, a long
// muscle name stops before the command buttons and a head's name before its tab's icon
TEST(Overlay, LongTextsStopShortOfTheLogoTheButtonsAndTheIcons) {
  constexpr int kW = 800, kH = 600;
  // about the window font: 5 pixels a letter and the spacing of 1
  const auto width = [](const std::string& s) { return 6 * int(s.size()); };
  auto editor = std::make_unique<MuscleEditor>();
  editor->setMuscleName(std::string(60, 'm'));
  editor->addHead();
  editor->setHeadName("musculus extensor carpi radialis");
  // `textWidth` replaces the measure the overlay uses to wrap and cut texts, so the limits checked
  // below come from this test's own widths.
  OverlayInput in{editor.get(), numberedTextures(), OverlayPanel::none, "", -1};
  in.textWidth = width;
  const std::string told =
      "Renamed the muscle from \"flexor test\" to \"flexor digitorum superficialis\": its files "
      "are saved in the folder \"flexor digitorum superficialis\" from now on. Ctrl+Z undoes it.";
  in.messages = {{1, MessageKind::success, told, {}}};
  const Overlay o = buildOverlay(in, kW, kH);
  const OverlayQuad logo = quadsWith(o, kLogo).at(0);
  std::string rejoined;
  int lines = 0;
  for (const OverlayText& t : texts(o)) {
    const int right = int(t.x) + width(t.text);
    if (t.y == kH - 10) {  // the muscle line, left of "Set Reference Frame"
      // The muscle line must end by kW/2 - 130, where Set Reference Frame starts, and must be cut
      // off with "...".
      EXPECT_LE(right, kW / 2 - 130) << t.text;
      EXPECT_EQ(t.text.substr(t.text.size() - 3), "...");
    } else if (t.y == kH - 28 && t.x > 40) {  // the head's name, left of its icon
      // 145 - 19 is the left edge of the first tab's icon.
      EXPECT_LE(right, 145 - 19) << t.text;
      EXPECT_EQ(t.text.rfind("musc", 0), 0u) << t.text;
    } else if (t.colour.g == kTextGreen.g && t.colour.r == kTextGreen.r) {
      // Each line must end strictly left of the logo strip.
      EXPECT_LT(right, logo.left) << t.text;
      rejoined += (lines++ ? " " : "") + t.text;
    }
  }
  EXPECT_GE(lines, 2);
  EXPECT_EQ(rejoined, told);  // broken between words, nothing lost
}
