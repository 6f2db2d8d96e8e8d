/*
 * finds the window pixels where two overlay frames differ. It trims the items that match at both
 * ends, then adds the reach of every item left between them on either side, plus the ring's old
 * and new reach when the ring changed. Each rectangle is clipped to the window before addRect
 * takes it.
 */
#include "render/overlay_damage.h"

#include <cmath>

namespace {
// every field compares exactly, so any shift of position, text, colour, texture or alpha makes the
// item differ.
bool sameItem(const OverlayItem& a, const OverlayItem& b) {
  if (a.isText != b.isText) return false;
  if (a.isText) {
    const OverlayText &s = a.text, &t = b.text;
    return s.x == t.x && s.y == t.y && s.text == t.text && s.colour.r == t.colour.r &&
           s.colour.g == t.colour.g && s.colour.b == t.colour.b;
  }
  const OverlayQuad &p = a.quad, &q = b.quad;
  return p.texture == q.texture && p.left == q.left && p.bottom == q.bottom && p.right == q.right &&
         p.top == q.top && p.alpha == q.alpha;
}

bool sameRing(const std::optional<FlashRing>& a, const std::optional<FlashRing>& b) {
  // two absent rings match; one absent and one present do not.
  if (!a || !b) return !a && !b;
  return a->x == b->x && a->y == b->y && a->radius == b->radius && a->alpha == b->alpha &&
         a->fibreFinished == b->fibreFinished;
}
}  // namespace

PixelRect itemReach(const OverlayItem& item, int (*textWidth)(const std::string&)) {
  if (!item.isText) {
    const OverlayQuad& q = item.quad;
    // the corners are ordered, so a quad whose left lies past its right still gives a proper
    // rectangle.
    return {std::min(q.left, q.right), std::min(q.bottom, q.top), std::max(q.left, q.right),
            std::max(q.bottom, q.top)};
  }
  // the pen starts at the whole pixel drawText puts it on
  const int x = int(item.text.x), y = int(std::floor(item.text.y));
  return {x - kTextOverhang, y - kTextBelow, x + textWidth(item.text.text) + kTextOverhang,
          y + kTextAbove};
}

PixelRect ringReach(const FlashRing& ring) {
  // a 3-pixel smoothed line on a 40-sided loop: within the circle and two pixels past it
  const int margin = 4;
  return {int(std::floor(ring.x - ring.radius)) - margin,
          int(std::floor(ring.y - ring.radius)) - margin,
          int(std::ceil(ring.x + ring.radius)) + margin,
          int(std::ceil(ring.y + ring.radius)) + margin};
}

OverlayChanges overlayChanges(const OverlayFrame& before, const OverlayFrame& now, int width,
                              int height, int (*textWidth)(const std::string&)) {
  // both frames must hold an overlay.
  const std::vector<OverlayItem>& a = before.overlay->items;
  const std::vector<OverlayItem>& b = now.overlay->items;
  // the items alike at both ends are the same items; what lies between changed
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && sameItem(a[head], b[head])) ++head;
  // tail stops short of head's matches, so no item counts twice: a = A B C and b = A X B C give
  // head 1 and tail 2, and only X's reach is added.
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         sameItem(a[a.size() - 1 - tail], b[b.size() - 1 - tail]))
    ++tail;
  OverlayChanges changes;
  std::vector<PixelRect>& rects = changes.rects;
  // the old items between the matched ends mark where they were drawn, and the new ones where they
  // will be.
  for (std::size_t i = head; i + tail < a.size(); ++i)
    addRect(rects, clipTo(itemReach(a[i], textWidth), width, height));
  for (std::size_t i = head; i + tail < b.size(); ++i)
    addRect(rects, clipTo(itemReach(b[i], textWidth), width, height));
  if (!before.ring && now.ring) {
    changes.ringAdded = true;
  } else if (!sameRing(before.ring, now.ring)) {
    // a ring that moved, faded or went away needs both its old and its new place drawn again.
    if (before.ring) addRect(rects, clipTo(ringReach(*before.ring), width, height));
    if (now.ring) addRect(rects, clipTo(ringReach(*now.ring), width, height));
  }
  return changes;
}
