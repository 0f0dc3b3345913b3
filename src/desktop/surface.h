// The picture of the remote desktop: RGB555 pixels that a protocol thread draws and the view shows.
// Protocol code does not touch a Surface directly; it draws through desktop/drawing_bridge.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace zerb {

// A rectangle in remote pixels, from the top left. It may lie partly or wholly outside the surface.
struct BridgeRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const BridgeRect&) const = default;
};

// The area that both cover; all zero when there is none. Safe for any values.
BridgeRect intersection(BridgeRect a, BridgeRect b);

// The longest side that a remote desktop may have.
inline constexpr int kMaxSurfaceSide = 8192;

constexpr bool isSurfaceSize(int width, int height) {
  return width >= 1 && height >= 1 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide;
}

class Surface {
 public:
  // Both are optional, and are called on the drawing thread with no lock held.
  struct Observer {
    // The dirty rectangle stopped being empty. Not called again until it has been taken.
    std::function<void()> changed;
    // The session's first picture is ready.
    std::function<void()> shown;
  };

  // The pixels, locked for as long as this object lives. Rows follow one another with no padding.
  class Pixels {
   public:
    explicit Pixels(Surface& surface) : surface_(surface), lock_(surface.mutex_) {}
    ~Pixels();

    int width() const { return surface_.width_; }
    int height() const { return surface_.height_; }
    BridgeRect bounds() const { return {0, 0, width(), height()}; }
    std::span<uint16_t> all() const { return surface_.pixels_; }
    std::span<uint16_t> row(int y) const { return all().subspan(size_t(y) * width(), width()); }

    // Widens the dirty rectangle by the part of `area` that is on the surface.
    void markDirty(BridgeRect area);

   private:
    Surface& surface_;
    std::unique_lock<std::mutex> lock_;
    bool becameDirty_ = false;
  };

  // A black surface. The sides are clamped to 1 to kMaxSurfaceSide.
  Surface(int width, int height, Observer observer = {});

  Pixels lock() { return Pixels(*this); }

  // Makes the surface black, wholly dirty and of the new size; the present size changes nothing.
  // Returns false, changing nothing, for a side outside 1 to kMaxSurfaceSide.
  bool resize(int width, int height);

  // Returns what was drawn on since the last call, and forgets it.
  BridgeRect takeDirtyRect();

  // Records that the first picture is ready and tells the observer.
  void show();
  bool isShown() const { return shown_; }

  int width() const;
  int height() const;

  // A copy of every pixel, row by row.
  std::vector<uint16_t> snapshot() const;

 private:
  const Observer observer_;
  std::atomic<bool> shown_ = false;
  mutable std::mutex mutex_;
  int width_;
  int height_;
  std::vector<uint16_t> pixels_;
  BridgeRect dirty_;
};

}  // namespace zerb
