/*
 * A drawing thread works through a Pixels object, which holds the mutex while markDirty widens one
 * dirty rectangle. When that rectangle stops being empty, the destructor tells the observer, and
 * takeDirtyRect later empties it for the next round. Sizes, pixels and the dirty rectangle change
 * only under the mutex.
 */
#include "desktop/surface.h"

#include <algorithm>
#include <utility>

namespace zerb {
namespace {

// The smallest rectangle around two that are both on the surface.
BridgeRect boundingBox(BridgeRect a, BridgeRect b) {
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  return {left, top, std::max(a.x + a.width, b.x + b.width) - left,
          std::max(a.y + a.height, b.y + b.height) - top};
}

}  // namespace

BridgeRect intersection(BridgeRect a, BridgeRect b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  // Summed in 64 bits, since x = 2147483647 plus a width of 10 overflows an int. The differences
  // fit an int again, as neither exceeds a side of the inputs.
  const int64_t right = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t bottom = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  if (right <= left || bottom <= top) return {};
  return {left, top, int(right - left), int(bottom - top)};
}

Surface::Pixels::~Pixels() {
  // Left to the member, the unlocking would follow this body, and an observer calling
  // takeDirtyRect would wait for its own thread.
  lock_.unlock();
  if (becameDirty_ && surface_.observer_.changed) surface_.observer_.changed();
}

void Surface::Pixels::markDirty(BridgeRect area) {
  area = intersection(area, bounds());
  if (area.empty()) return;
  BridgeRect& dirty = surface_.dirty_;
  // Must be read before the rectangle is widened; |= keeps a true through later calls.
  becameDirty_ |= dirty.empty();
  dirty = dirty.empty() ? area : boundingBox(dirty, area);
}

Surface::Surface(int width, int height, Observer observer)
    : observer_(std::move(observer)),
      width_(std::clamp(width, 1, kMaxSurfaceSide)),
      height_(std::clamp(height, 1, kMaxSurfaceSide)),
      pixels_(size_t(width_) * height_) {}

bool Surface::resize(int width, int height) {
  if (!isSurfaceSize(width, height)) return false;
  Pixels pixels = lock();
  if (width == width_ && height == height_) return true;
  width_ = width;
  height_ = height;
  pixels_ = std::vector<uint16_t>(size_t(width) * height);
  // The old area may reach beyond the new sides.
  dirty_ = {};
  pixels.markDirty(pixels.bounds());
  return true;
}

BridgeRect Surface::takeDirtyRect() {
  std::lock_guard lock(mutex_);
  return std::exchange(dirty_, {});
}

void Surface::show() {
  shown_ = true;
  if (observer_.shown) observer_.shown();
}

int Surface::width() const {
  std::lock_guard lock(mutex_);
  return width_;
}

int Surface::height() const {
  std::lock_guard lock(mutex_);
  return height_;
}

std::vector<uint16_t> Surface::snapshot() const {
  std::lock_guard lock(mutex_);
  return pixels_;
}

}  // namespace zerb
