#pragma once
// the window's fixed geometry, named once: where the overlay puts its pictures and texts,
// where the mouse finds them, how big the interface images are painted, and where the
// camera starts. overlay pixels are window pixels; offsets from the window's top edge
// are "FromTop", offsets from its horizontal or vertical middle are "FromCentre".
// plain constants, no GL: the overlay, its hit tests, the image generator and the
// tests all read them here.
#include "model/muscle/point3.h"

namespace layout {

// the logo strip at the lower right, its right and bottom edges kLogoMargin in
constexpr int kLogoWidth = 20, kLogoHeight = 200, kLogoMargin = 3;

// the three text lines at the upper left, baselines from the top
constexpr int kMuscleLineFromTop = 10, kHeadLineFromTop = 28, kLayerLineFromTop = 46;

// the command buttons along the top edge: the picture is kButtonWidth by kButtonHeight,
// stretched where a button is wider
constexpr int kButtonWidth = 75, kButtonHeight = 16;
// the label's baseline, from the top
constexpr int kButtonLabelFromTop = 12;
struct CommandButton {
  const char* label;
  int leftFromCentre, rightFromCentre;  // the picture's edges
  int labelFromCentre;                  // where the label starts
};
// left to right as the mouse tests them; the last one sits left of the centre
inline constexpr CommandButton kCommandButtons[5] = {
    {"Add Layer", 0, 75, 10},
    {"Add Head", 80, 155, 90},
    {"Export .PA", 160, 235, 165},
    {"Import .RAW", 240, 315, 243},
    {"Set Reference Frame", -130, -5, -125},
};

// the head tabs below the buttons, one every kTabPitch pixels from the left
constexpr int kTabWidth = 95, kTabHeight = 16, kTabPitch = 100;
constexpr int kFirstTabRight = 145;
constexpr int kTabTopFromTop = kButtonHeight;
constexpr int kTabBottomFromTop = kTabTopFromTop + kTabHeight;
// the head name inside the tab: from the tab's right edge, baseline on the head line
constexpr int kTabNameFromRight = 85;
// the view icon at the tab's right end, as tall as the tab plus the 4 rows above it
// (where the command buttons may cover it)
constexpr int kViewIconWidth = 19, kViewIconHeight = 20;

// the right edge of head i's tab picture
constexpr int tabRight(unsigned head) { return kFirstTabRight + kTabPitch * int(head); }

// when the tabs do not all fit, the row scrolls to keep the current head's tab whole and
// this mark, left of the first tab shown, says that heads are hidden before it
constexpr int kMoreTabsMarkX = 38;

// a tab answers the mouse on a wider area than its picture: 5 pixels further right and
// as wide as the pitch, and its icon one pixel wider than its picture. kept as they
// always were, so a click lands where operators are used to.
constexpr int kTabHitPastPicture = 5;
constexpr int kTabHitWidth = kTabPitch;
constexpr int kViewIconHitWidth = kViewIconWidth + 1;

// the layer cards at the left, stacked from the last layer (lowest) to the first (on
// top), each kLayerCardStep pixels higher than the next, so only its top rows show.
// the current layer's card stands out kCurrentLayerCardShift pixels to the right.
constexpr int kLayerCardWidth = 128, kLayerCardHeight = 64;
constexpr int kLayerCardLeft = 3, kCurrentLayerCardShift = 15;
constexpr int kFirstLayerCardBottomFromTop = 114;
constexpr int kLayerCardStep = 10;

// the status line along the bottom edge, under a pale band that stops short of the logo
// strip: the work row (head, layer, fibre) above the row with the arm on the left and the
// last save from kStatusSaveX. baselines from the bottom.
constexpr int kStatusBandTop = 30;
constexpr int kStatusBandRightMargin = kLogoWidth + kLogoMargin + 3;
constexpr int kStatusTextX = 4;
constexpr int kStatusWorkBaseline = 18, kStatusArmBaseline = 5;
constexpr int kStatusSaveX = 280;
// room between the arm text and the save text, and the width per character assumed when
// the font's own widths are not at hand (wider than any letter of the status font)
constexpr int kStatusGap = 16, kStatusWidthPerChar = 8;
// the operator's messages stacked above the status line, the oldest lowest
constexpr int kMessageBaseline = kStatusBandTop + 6;
constexpr int kMessagePitch = 13;

// the modal panels (text entry, reference frame), centred on the window
constexpr int kPanelWidth = 256, kPanelHeight = 128;
// the panel's text lines: left edge from the centre, baselines from the middle
constexpr int kPanelTextFromCentre = -110;
constexpr int kPanelTitleFromMiddle = 48;
constexpr int kPanelPromptFromMiddle = 16;
constexpr int kPanelTypedTextFromMiddle = -8;
// the reference frame panel's point lines go down from the prompt line by this much
constexpr int kPanelLineStep = 16;

// the OK button of a text-entry panel, in the panel's own pixels (y up from its bottom
// row): the image paints it and the mouse tests it here; its label sits at
// (kOkLabelX, kOkLabelY) in the same pixels
constexpr int kOkLeft = 128, kOkRight = 248, kOkBottom = 8, kOkTop = 40;
constexpr int kOkLabelX = 178, kOkLabelY = 18;

// the camera's home: the eye on the diagonal kHomeEyeOffset from the point looked at
// (the origin at start-up, the view centre after C), y up, 70 degrees across
constexpr Point3 kHomeEyeOffset{150, 150, 150};
constexpr Point3 kHomeUp{0, 1, 0};
constexpr double kHomeHalfAngle = 35;  // degrees
constexpr double kNearDistance = 0.001, kFarDistance = 1000;

// a drag over the window's full height moves the eye this far along the line of sight
constexpr double kZoomPerWindowHeight = 200;

// the key overlay (F1, ?): a pale sheet centred in the window, one key a row, the key
// from kKeyOverlayKeyX and what it does from kKeyOverlayTextX (from the sheet's left)
constexpr int kKeyOverlayWidth = 460, kKeyOverlayRowPitch = 13, kKeyOverlayMargin = 10;
constexpr int kKeyOverlayKeyX = 12, kKeyOverlayTextX = 150;

// what the console asks while a start-up prompt waits: a pale sheet under the text lines
// at the upper left, right of the layer cards and above the centred panels, a title row
// and then the console's lines
constexpr int kQuestionLeft = 165, kQuestionTopFromTop = 50;
constexpr int kQuestionRowPitch = 12, kQuestionMargin = 5;

}  // namespace layout
