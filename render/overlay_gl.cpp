#include "render/overlay_gl.h"

#include <GL/freeglut.h>

#include "render/bitmap_glyphs.h"

void drawOverlayQuad(unsigned texture, int left, int bottom, int right, int top, float alpha) {
  glDisable(GL_DEPTH_TEST);
  // texture 0 is no image: texturing off so the rectangle is plain white at its opacity
  if (texture != 0) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, alpha);
  glBegin(GL_QUADS);
  glTexCoord2f(1, 0);
  glVertex2i(right, bottom);
  glTexCoord2f(0, 0);
  glVertex2i(left, bottom);
  glTexCoord2f(0, 1);
  glVertex2i(left, top);
  glTexCoord2f(1, 1);
  glVertex2i(right, top);
  glEnd();
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
}

void drawBitmapText(float x, float y, int spacing, void* font, const std::string& text) {
  glColor3f(0.2f, 0.2f, 0.2f);
  int pen = int(x);
  for (unsigned char ch : bitmapGlyphs(text)) {
    glRasterPos2f(float(pen), y);
    glutBitmapCharacter(font, ch);
    pen += glutBitmapWidth(font, ch) + spacing;
  }
  glColor3f(1, 1, 1);
}

void drawOverlay(const Overlay& overlay, int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  for (const OverlayItem& item : overlay.items) {
    if (item.isText) {
      drawBitmapText(item.text.x, item.text.y, 1, GLUT_BITMAP_HELVETICA_10, item.text.text);
    } else {
      const OverlayQuad& q = item.quad;
      drawOverlayQuad(q.texture, q.left, q.bottom, q.right, q.top, q.alpha);
    }
  }
}
