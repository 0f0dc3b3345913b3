#include "rdp/graphics/bitmap.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/scripted_rdp.h"

namespace zerb::gdi {
namespace {

struct Case {
  const char* what;
  uint16_t width;
  uint16_t height;
  int bitsPerPixel;
  const char* data;
  // In hexadecimal, top row first, which is the last one sent.
  const char* pixels;
};

constexpr const char* kDamaged = "damaged";

std::string decode(const Case& c, bool compressed, bool hasHeader = false) {
  const Bytes data = test::hexBytes(c.data);
  // One decoder for all cases, so that what one leaves behind could show in the next.
  static BitmapDecoder decoder;
  Bitmap bitmap;
  if (!decoder.decode({c.width, c.height, c.bitsPerPixel, compressed, hasHeader, data}, bitmap)) {
    return kDamaged;
  }
  std::string text;
  for (size_t i = 0; i < bitmap.pixels.size(); ++i) {
    text += stringPrintf("%s%x", i == 0 ? "" : i % c.width ? " " : " / ", bitmap.pixels[i]);
  }
  return text;
}

TEST(Bitmap, RawRowsAtEveryDepth) {
  const Case cases[] = {
      {"indices", 1, 2, 8, "07000000 09000000", "9 / 7"},
      {"no padding", 1, 2, 8, "07 09", "9 / 7"},
      {"15 bits", 2, 1, 15, "ffff 1f00", "7fff 1f"},
      {"16 bits", 9, 1, 16, "00f8 e007 1f00 2000 0000 0000 0000 0000 e007",
       "7c00 3e0 1f 0 0 0 0 0 3e0"},
      {"24 bits", 1, 2, 24, "0000ff00 ff070000", "1f / 7c00"},
      {"32 bits", 1, 1, 32, "00ff00ff", "3e0"},
      {"cut short", 2, 2, 16, "0000 0000 0000", kDamaged},
      {"no such depth", 1, 1, 4, "00000000", kDamaged},
      {"too large", 65535, 65535, 8, "", kDamaged},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c, false), c.pixels) << c.what;
}

TEST(Bitmap, EveryKindOfInterleavedRun) {
  const Case cases[] = {
      {"colour, literal, white, black", 6, 1, 8, "6205 820102 fd fe", "5 5 1 2 ff 0"},
      {"dithered", 6, 1, 8, "e20102 f8010003 04", "1 2 1 2 3 4"},
      {"foreground", 3, 2, 8, "21 c10f 01  f10200 f6010001", "f0 0 1 / ff f 0"},
      {"a pixel between background runs", 4, 2, 8, "01 03  02 f00200", "0 ff ff 0 / 0 ff 0 0"},
      {"masks", 8, 3, 8, "d10181 f9 fa", "1 1 1 0 0 0 0 1 / 0 1 0 0 0 0 0 1 / 1 0 0 0 0 0 0 1"},
      {"masks of any length", 3, 3, 8, "400205 f70600012f", "ff 1 ff / fe 1 fe / ff 0 ff"},
      {"a run that leaves the first row", 2, 2, 8, "8107 03", "0 0 / 7 0"},
      {"a narrow run repeats itself", 2, 3, 8, "820102 24", "1 2 / fe fd / 1 2"},
      {"white at 24 bits", 2, 1, 24, "21 610000ff", "7fff 7c00"},
      {"pixels left out", 3, 1, 15, "fd", "7fff 0 0"},
      {"too many pixels", 2, 2, 8, "6501", kDamaged},
      {"cut short", 4, 1, 16, "84 0000", kDamaged},
      {"no such code", 4, 1, 8, "a1", kDamaged},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c, true), c.pixels) << c.what;
  EXPECT_EQ(decode({"", 2, 1, 8, "0000 0200 0200 0200 6203"}, true, true), "3 3")
      << "with a header";
}

TEST(Bitmap, Planes) {
  const Case cases[] = {
      {"raw, with alpha", 2, 1, 32, "00 ffff f800 0008 0010 00", "7c00 22"},
      {"runs and differences", 4, 2, 32, "30 1340 130f  04 1310  04 04",
       "1c20 1c20 1c20 1c20 / 2000 2000 2000 2000"},
      {"luma and chroma", 2, 1, 32, "22 8080 10f0 0008 00", "520c 2a52"},
      {"chroma of half the size", 3, 1, 32, "29 808080 2000 0020 00", "520c 520c 328c"},
      {"a run past its row", 4, 1, 32, "30 1440 04 04", kDamaged},
      {"a plane missing", 4, 1, 32, "30 1340 04", kDamaged},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c, true), c.pixels) << c.what;
}

}  // namespace
}  // namespace zerb::gdi
