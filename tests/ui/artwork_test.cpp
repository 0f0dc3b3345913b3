/*
 * Draws each picture that the catalogue names at twice its size, and checks that a picture, symbol
 * or text that does not exist makes the running test fail.
 */
#include <gtest/gtest-spi.h>

#include "platform/strings.h"
#include "support/qt/screen_test.h"
#include "ui/image.h"

namespace zerb::test {
namespace {

using Artwork = ScreenTest;

TEST_F(Artwork, EveryCatalogueEntryDrawsSomething) {
  ASSERT_FALSE(ui::artworkNames().isEmpty());
  for (const QString& name : ui::artworkNames()) {
    const ui::Image image = ui::Image::named(name);
    const QImage drawn = image.pixmap(image.size(), 2).toImage();
    EXPECT_EQ(drawn.size(), image.size() * 2) << name.toStdString();
    QImage blank = drawn;
    blank.fill(Qt::transparent);
    // Names that start with "blank" may draw nothing; any other must change at least one pixel.
    EXPECT_TRUE(drawn != blank || name.startsWith("blank")) << name.toStdString();
  }
}

TEST_F(Artwork, AMissingPictureOrTextFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(ui::Image::named("nothing.png"), "nothing.png");
  EXPECT_NONFATAL_FAILURE(ui::Image::symbol("no-such-icon"), "no-such-icon");
  window();
  const QString key = "NO_SUCH_KEY";
  // The missing key is reported by the next screenshot.
  localized(key);
  EXPECT_NONFATAL_FAILURE(screenshot("unused"), "NO_SUCH_KEY");
}

}  // namespace
}  // namespace zerb::test
