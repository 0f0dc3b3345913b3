// Turns RGB555 pixels of the desktop into RGB32 pixels of the screen, at any scale. Doing both in
// one pass is several times faster than converting and then letting QPainter scale.
#pragma once

#include <QRect>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "desktop/surface.h"

namespace zerb {

class PixelScaler {
 public:
  // The desktop is shown at the size `shown`, of which `width` columns from `left` on are wanted.
  // Unless `smooth`, each pixel is that of the nearest one.
  PixelScaler(QSize desktop, QSize shown, int left, int width, bool smooth);

  // Fills `to` with whole rows from `top` on. The pixels must have the desktop's size.
  void render(const Surface::Pixels& pixels, int top, std::span<uint32_t> to);

 private:
  // A source pixel, and how much of the next one is mixed in.
  struct Sample {
    int index;
    int weight;
  };
  // One source row at the wanted width, as three planes: red, green and blue.
  struct Line {
    int row = -1;
    std::vector<uint16_t> planes;
  };

  Sample sampleAt(int position, int desktopLength, int shownLength, int weights) const;
  const Line& line(const Surface::Pixels& pixels, int row);
  void fetch(const Surface::Pixels& pixels, int row);
  void gatherPairs();

  QSize desktop_;
  QSize shown_;
  int left_;
  size_t width_;
  bool smooth_;
  // Interpolation alone skips pixels when it shrinks by two or more, which makes text unreadable,
  // so squares of this side are averaged first. Source pixels and rows are those averages.
  int reduction_;
  int firstColumn_ = 0;
  std::vector<uint16_t> source_;
  std::vector<uint32_t> columnSums_;
  std::vector<uint32_t> columns_;  // into source_
  std::vector<uint32_t> picks_;    // the bytes of each pair, counted from the first of its four
  std::vector<uint16_t> columnWeights_;
  std::vector<uint32_t> pairs_;
  std::array<Line, 2> lines_;  // even and odd rows
};

}  // namespace zerb
