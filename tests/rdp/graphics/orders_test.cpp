#include <gtest/gtest.h>

#include "rdp/graphics/screen_updates.h"
#include "support/scripted_rdp.h"

namespace zerb::gdi {
namespace {

using test::hexBytes;
using test::rdpExample;

TEST(Orders, ReadsThePublishedExamples) {
  PrimaryOrders orders;
  for (const char* name : {"dstblt", "patblt", "opaque_rect", "scrblt", "memblt"}) {
    Bytes order = rdpExample(std::string("order_") + name);
    order.push_back(0);  // one of them is printed without its last byte
    ByteReader in(order);
    orders.read(in.u8(), in);
    EXPECT_TRUE(in.ok()) << name;
  }
  EXPECT_EQ(orders.dstBlt.rect.area(), (BridgeRect{0, 0, 72, 311}));
  EXPECT_EQ(orders.patBlt.rect.area(), (BridgeRect{26, 451, 13, 13}));
  EXPECT_EQ(orders.patBlt.foreground, 0xEF5Bu);
  EXPECT_EQ(orders.patBlt.brush.style, 0x81);
  EXPECT_EQ(orders.opaqueRect.rect.area(), (BridgeRect{0, 0, 1024, 768}));
  EXPECT_EQ(orders.scrBlt.rect.area(), (BridgeRect{7, 0, 417, 241}));
  EXPECT_EQ(orders.scrBlt.sourceX, 303);
  EXPECT_EQ(orders.scrBlt.sourceY, 142);
  EXPECT_EQ(orders.memBlt.cacheId, 0xFF);
  EXPECT_EQ(orders.memBlt.rect.area(), (BridgeRect{2, 262, 0, 21}));
  EXPECT_EQ(orders.memBlt.sourceY, 21);
}

class Drawing : public testing::Test {
 protected:
  Drawing() { screen_.activate(16); }

  bool draw(const char* order) { return screen_.readOrders(hexBytes(order), 1); }

  // The top left corner: '.' for black, '#' for white, and 'o' for any other colour.
  std::string corner(size_t width, int height) {
    std::string text;
    const auto pixels = surface_->lock();
    for (int y = 0; y < height; ++y) {
      if (y > 0) text += ' ';
      for (const uint16_t pixel : pixels.row(y).first(width)) {
        text += pixel == 0 ? '.' : pixel == 0x7FFF ? '#' : 'o';
      }
    }
    return text;
  }

  ScopedSurface surface_{32, 32};
  ScreenUpdates screen_;
};

TEST_F(Drawing, ThePublishedCachedBitmapHasThePublishedPixels) {
  ASSERT_TRUE(screen_.readOrders(rdpExample("order_cache_bitmap_rev2"), 1));
  EXPECT_FALSE(surface_->isShown());
  ASSERT_TRUE(draw("090d 3901 0100 2000 2000 cc ff7f"));
  EXPECT_TRUE(surface_->isShown());

  const Bytes published = rdpExample("order_cache_bitmap_rev2_pixels");
  ByteReader in(published);
  std::vector<uint16_t> expected(32 * 32);
  for (size_t i = 0; i < expected.size(); ++i) {
    const uint16_t pixel = in.u16le();
    expected[(31 - i / 32) * 32 + i % 32] =
        (pixel >> 11) << 10 | (pixel >> 6 & 31) << 5 | (pixel & 31);
  }
  EXPECT_EQ(surface_->snapshot(), expected);
}

TEST_F(Drawing, OrdersBuildOnTheFieldsAndBoundsOfEarlierOnes) {
  const std::pair<const char*, const char*> steps[] = {
      // A white rectangle; then the same again, three to the right and one down.
      {"090a 3c 0200 0100 ff ff", "##.... ...... ......"},
      {"11 03 03 01", "##.... ...##. ......"},
      // Inverting everything within inclusive bounds; then within bounds moved down by one.
      {"0d00 1c 0f 0100 0000 0300 0000 0600 0300 55", "#.##.. ...##. ......"},
      {"45 a0 01 01", "#.##.. .##.#. ......"},
      // Copying the first row down by two, and XORing it there once more within the last bounds.
      {"0902 1e 0200 0600 0100 cc", "#.##.. .##.#. #.##.."},
      {"25 12 0100 66", "#.##.. .#.##. #.##.."},
      // A line leaves out its last point.
      {"0909 5a02 0500 0500 0200 0d 1f0000", "#.##.o .#.##o #.##.."},
      // A pattern comes bottom row first, and its set bits are the background.
      {"0901 7c0e 0600 0300 f0 ffff00 000000 03 00 00000000204080", "#..... .#.... ..#..."},
      {"01 c006 1f0000 01 02 01", "#####o #####o #####o"},
  };
  for (const auto& [order, picture] : steps) {
    ASSERT_TRUE(draw(order)) << order;
    EXPECT_EQ(corner(6, 3), picture) << order;
  }
}

TEST_F(Drawing, SkipsUnknownSecondaryOrdersAndRefusesImpossibleOnes) {
  EXPECT_TRUE(
      screen_.readOrders(hexBytes("03 0100 0000 07 0102030405060708  090a3c02000100ffff"), 2));
  EXPECT_EQ(corner(3, 1), "##.");
  EXPECT_TRUE(draw("090d 3901 0700 2000 2000 cc 0000")) << "a cache that does not exist is empty";

  for (const char* order : {
           "03 feff a704 05 01 01 8000 fd",     // into that cache
           "03 feff a004 05 01 01 9000 fd",     // into a cell past the end
           "03 feff a004 05 41 01 8000 fd",     // larger than any cell
           "03 0000 0000 03 0a01 0000 000000",  // a glyph cache past the end
           "090a 3c 0200",                      // cut short
       }) {
    EXPECT_FALSE(draw(order)) << order;
  }
}

}  // namespace
}  // namespace zerb::gdi
