// Carries out primary drawing orders through the drawing bridge.
#pragma once

#include "rdp/graphics/caches.h"
#include "rdp/graphics/primary_orders.h"

namespace zerb::gdi {

class OrderPainter {
 public:
  // Both must outlive the painter.
  OrderPainter(const ColorSpace& colors, const Caches& caches) : colors_(colors), caches_(caches) {}

  // Draws the order that was read last. What it names and the caches lack is left undrawn.
  void paint(const PrimaryOrders& orders);

 private:
  void paint(const DstBltOrder& order, BridgeClip clip) const;
  void paint(const PatBltOrder& order, BridgeClip clip) const;
  void paint(const ScrBltOrder& order, BridgeClip clip) const;
  void paint(const LineToOrder& order, BridgeClip clip) const;
  void paint(const OpaqueRectOrder& order, BridgeClip clip) const;
  void paint(const MemBltOrder& order, BridgeClip clip);
  void paint(const GlyphIndexOrder& order, BridgeClip clip) const;

  BridgeColor color(OrderColor value) const;
  BridgeBrush brush(const PatBltOrder& order) const;

  const ColorSpace& colors_;
  const Caches& caches_;
  Bitmap colored_;
};

}  // namespace zerb::gdi
