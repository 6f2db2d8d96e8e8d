#pragma once
// the overlay in window pixels: textured rectangles and bitmap text.
#include <string>

#include "render/capture_flash.h"
#include "render/overlay.h"

// an alpha-blended rectangle; texture 0 gives a plain one of the same opacity
void drawOverlayQuad(unsigned texture, int left, int bottom, int right, int top, float alpha);

// text with extra spacing between letters; font is a GLUT bitmap font
void drawBitmapText(float x, float y, int spacing, void* font, const std::string& text,
                    TextColour colour = kTextGrey);

// the capture ring, in the pixel projection that drawOverlay leaves set up
void drawFlashRing(const FlashRing& ring);

// sets up the pixel projection and draws the items in order (10-point Helvetica, spacing 1)
void drawOverlay(const Overlay& overlay, int width, int height);
