// The graphics pipeline's entrance: takes the server's screen updates, which are the same on the
// slow and the fast path, and draws them through the drawing bridge.
#pragma once

#include "rdp/graphics/caches.h"
#include "rdp/graphics/order_painter.h"
#include "rdp/graphics/primary_orders.h"

namespace zerb::gdi {

// The functions that read return false for damaged data, which they report to the error log. The
// session cannot go on after that, because later updates build on earlier ones.
class ScreenUpdates {
 public:
  ScreenUpdates() = default;
  ScreenUpdates(const ScreenUpdates&) = delete;
  ScreenUpdates& operator=(const ScreenUpdates&) = delete;

  // For each activation: the order stream starts afresh, at the depth that the server granted.
  void activate(int bitsPerPixel);

  [[nodiscard]] bool readOrders(ByteReader in, size_t count);
  // Both start behind the update's type field.
  [[nodiscard]] bool readBitmaps(ByteReader in);
  [[nodiscard]] bool readPalette(ByteReader in);

 private:
  void readOrder(ByteReader& in);
  bool readBitmap(ByteReader& in);
  void showOnce();

  ColorSpace colors_;
  BitmapDecoder decoder_;
  Bitmap tile_;
  Caches caches_;
  PrimaryOrders orders_;
  OrderPainter painter_{colors_, caches_};
  bool drawn_ = false;
  bool shown_ = false;
};

}  // namespace zerb::gdi
