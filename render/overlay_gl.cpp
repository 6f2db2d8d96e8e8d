#include "render/overlay_gl.h"

#include <GL/freeglut.h>

#include <cmath>

#include "model/units.h"
#include "render/bitmap_glyphs.h"
#include "render/overlay_damage.h"

namespace {
constexpr int kLetterSpacing = 1;

// turns texturing on and off only when it changes from one item to the next
class Texturing {
 public:
  void use(unsigned texture) {
    // texture 0 is no image: texturing off, so the rectangle is plain white
    const bool on = texture != 0;
    if (on != on_) on ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
    on_ = on;
    if (on) glBindTexture(GL_TEXTURE_2D, texture);
  }

 private:
  bool on_ = false;
};

void drawQuad(const OverlayQuad& q) {
  glColor4f(1, 1, 1, q.alpha);
  glBegin(GL_QUADS);
  glTexCoord2f(1, 0);
  glVertex2i(q.right, q.bottom);
  glTexCoord2f(0, 0);
  glVertex2i(q.left, q.bottom);
  glTexCoord2f(0, 1);
  glVertex2i(q.left, q.top);
  glTexCoord2f(1, 1);
  glVertex2i(q.right, q.top);
  glEnd();
}

}  // namespace

int overlayTextWidth(const std::string& text) {
  int width = 0;
  for (unsigned char ch : bitmapGlyphs(text))
    width += glutBitmapWidth(GLUT_BITMAP_HELVETICA_10, ch) + kLetterSpacing;
  return width;
}

namespace {
// texturing must be off: bitmap fragments are textured like any other
void drawText(const OverlayText& t) {
  void* const font = GLUT_BITMAP_HELVETICA_10;
  glColor3f(t.colour.r, t.colour.g, t.colour.b);
  int pen = int(t.x);
  for (unsigned char ch : bitmapGlyphs(t.text)) {
    glRasterPos2f(float(pen), t.y);
    glutBitmapCharacter(font, ch);
    pen += glutBitmapWidth(font, ch) + kLetterSpacing;
  }
}
// orange for a point, blue for a finished fibre: both stand out on the grey ground
void drawRing(const FlashRing& ring) {
  if (ring.fibreFinished)
    glColor4f(0.1f, 0.35f, 1.0f, ring.alpha);
  else
    glColor4f(1.0f, 0.5f, 0.0f, ring.alpha);
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(3);
  constexpr int kSegments = 40;
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < kSegments; ++i) {
    const double a = 2 * kPi * i / kSegments;
    glVertex2d(ring.x + ring.radius * std::cos(a), ring.y + ring.radius * std::sin(a));
  }
  glEnd();
  glLineWidth(1);
}
}  // namespace

namespace {
// the items (and the ring) that reach into r, in their order, reaches[i] being where item i
// can put pixels; everything without r
void drawItems(const Overlay& overlay, const std::optional<FlashRing>& ring, const PixelRect* r,
               const std::vector<PixelRect>& reaches) {
  Texturing texturing;
  for (std::size_t i = 0; i < overlay.items.size(); ++i) {
    const OverlayItem& item = overlay.items[i];
    if (r && !overlaps(reaches[i], *r)) continue;
    if (item.isText) {
      texturing.use(0);
      drawText(item.text);
    } else {
      texturing.use(item.quad.texture);
      drawQuad(item.quad);
    }
  }
  if (ring && (!r || overlaps(ringReach(*ring), *r))) {
    texturing.use(0);
    drawRing(*ring);
  }
  texturing.use(0);
}
}  // namespace

void drawOverlay(const Overlay& overlay, int width, int height,
                 const std::optional<FlashRing>& ring, const std::vector<PixelRect>* only,
                 bool ringOnTop) {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_LINE_BIT |
               GL_SCISSOR_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  if (!only) {
    drawItems(overlay, ring, nullptr, {});
  } else {
    // each item's reach measured once, not once a rectangle
    std::vector<PixelRect> reaches;
    reaches.reserve(overlay.items.size());
    for (const OverlayItem& item : overlay.items)
      reaches.push_back(itemReach(item, overlayTextWidth));
    // nothing leaves a rectangle: a glyph or a ring that reaches past it is cut there
    glEnable(GL_SCISSOR_TEST);
    const std::optional<FlashRing> noRing;
    for (const PixelRect& r : *only) {
      glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      drawItems(overlay, ringOnTop ? noRing : ring, &r, reaches);
    }
    glDisable(GL_SCISSOR_TEST);
    if (ringOnTop && ring) drawRing(*ring);
  }

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}
