/*
 * Checks that a gradient view takes its parent's width while its top and height stay put, then
 * renders it from opaque red to transparent blue and samples the colours.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "ui/gradient_view.h"

namespace zerb::test {
namespace {

using ui::GradientView;

TEST(GradientView, ShadesFromTopToBottomAndFollowsOnlyItsParentsWidth) {
  QWidget parent;
  parent.resize(300, 400);
  auto* shade = new GradientView({0, 10, 300, 40}, Qt::red, QColor(0, 0, 255, 0), &parent);
  parent.resize(500, 800);
  parent.show();
  EXPECT_EQ(shade->geometry(), QRect(0, 10, 500, 40));
  parent.resize(420, 200);
  EXPECT_EQ(shade->geometry(), QRect(0, 10, 420, 40));

  QImage picture(shade->size(), QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  shade->render(&picture, {}, {}, QWidget::RenderFlags());
  const QColor top = picture.pixelColor(200, 0);
  // Row 20 of 40 is halfway, where alpha has fallen from 255 to about 128.
  const QColor middle = picture.pixelColor(200, 20);
  const QColor bottom = picture.pixelColor(200, 39);
  EXPECT_GT(top.red(), 240);
  EXPECT_GT(top.alpha(), 240);
  EXPECT_NEAR(middle.alpha(), 128, 10);
  EXPECT_LT(bottom.alpha(), 10) << "a clear colour fades to transparent";
}

}  // namespace
}  // namespace zerb::test
