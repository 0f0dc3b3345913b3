/*
 * Presents popovers, sheets and a split view's master panel over a dark screen, then reads the
 * window's pixels back to check the rounded corners and the arrow. The small view controllers
 * supply a black backdrop and pages whose bars lie flush against the panel's ends. Each test takes
 * the panel's frame from the top overlay, grabs the window and walks regions of the picture in
 * device pixels. Pixels that break the rule are collected as text and compared with an empty
 * string, so a failure names their places and colours.
 */
#include <QVBoxLayout>
#include <optional>

#include "support/qt/screen_test.h"
#include "ui/alert.h"
#include "ui/bars.h"
#include "ui/controls.h"
#include "ui/navigation_controller.h"
#include "ui/overlay.h"
#include "ui/painting.h"
#include "ui/popover.h"
#include "ui/split_view_controller.h"

namespace zerb::test {
namespace {

using namespace ui;

// A list above a toolbar, as the computer list is.
class ListAboveToolbar : public ViewController {
  // With no margins or spacing the toolbar touches the bottom and sides of the view, so the
  // panel's lower corners cut into the bar itself.
  QWidget* loadView() override {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addWidget(new Panel(theme::kSurface, 0), 1);
    auto* toolbar = new Toolbar;
    // A flexible space on either side centres the button, which leaves the bar's ends bare where
    // the corners are measured.
    toolbar->setItems({BarButtonItem::flexibleSpace(toolbar), new BarButtonItem("About", toolbar),
                       BarButtonItem::flexibleSpace(toolbar)});
    column->addWidget(toolbar);
    return view;
  }
};

// Black, so that a pixel which wrongly shows something light stands out by its brightness alone.
class Dark : public ViewController {
  QWidget* loadView() override { return new Panel(Qt::black, 0); }
};

using Popovers = ScreenTest;

// Behind a dark screen, whatever is lighter than the bars at the panel's rounded corners is the
// card showing past them.
TEST_F(Popovers, ABarAtEitherEndKeepsItsColourIntoTheRoundedCorners) {
  useForm(kTabletPortrait);
  const auto split = std::make_shared<SplitViewController>();
  split->setViewControllers(
      std::make_shared<NavigationController>(std::make_shared<ListAboveToolbar>()),
      std::make_shared<Dark>());
  // The master's button then sits on the detail's bar, and tapping it must open the list as an
  // overlay.
  split->offerMasterOnOwnBar("List");
  showInNavigation(split);
  tap("List");
  ASSERT_TRUE(window().topOverlay());
  const QRect panel = window().topOverlay()->panel()->geometry();
  const QImage picture = window().grab().toImage();
  const qreal scale = picture.devicePixelRatio();

  // In logical pixels: the whole curve and 4 more, where the straight edges have begun.
  const int reach = theme::kPanelRadius + 4;
  const struct {
    const char* name;
    QPoint corner;  // the corner's outermost pixel, in the window
    QPoint inwards;
  } corners[] = {
      {"top left", panel.topLeft(), {1, 1}},
      {"top right", panel.topRight(), {-1, 1}},
      {"bottom left", panel.bottomLeft(), {1, -1}},
      {"bottom right", panel.bottomRight(), {-1, -1}},
  };
  for (const auto& [name, corner, inwards] : corners) {
    QStringList light;
    for (int dy = 0; dy < reach * scale; ++dy) {
      for (int dx = 0; dx < reach * scale; ++dx) {
        // QRect's right and bottom are the last pixels inside, so from there the walk starts at
        // the last device pixel of that logical pixel. At scale 2 a left corner at 100 gives 200,
        // 201, 202 and a right corner at 100 gives 201, 200, 199.
        const QPoint at(qFloor(corner.x() * scale + (inwards.x() > 0 ? dx : scale - 1 - dx)),
                        qFloor(corner.y() * scale + (inwards.y() > 0 ? dy : scale - 1 - dy)));
        const QColor colour = picture.pixelColor(at);
        // The brightest channel decides, so a light tint of whatever hue is caught; the 8 leaves
        // room for rounding in the blend.
        if (qMax(colour.red(), qMax(colour.green(), colour.blue())) > theme::kNavy.blue() + 8)
          light << QString("(%1,%2) %3").arg(at.x()).arg(at.y()).arg(colour.name());
      }
    }
    EXPECT_EQ(light.join(' ').toStdString(), "") << name;
  }
}

// A light page between a bar of either style at its top, its bottom or both.
struct BarStyles {
  // An empty value means no bar at that end, where the page itself reaches the edge.
  std::optional<Bar::Style> top;
  std::optional<Bar::Style> bottom;
};

class PageBetweenBars : public ViewController {
 public:
  explicit PageBetweenBars(BarStyles styles) : styles_(styles) {
    // A size and a modal style of its own let the same page be shown in a popover and as a sheet.
    setPreferredContentSize({320, 300});
    setModalPresentationStyle(ModalStyle::FormSheet);
  }

 private:
  QWidget* loadView() override {
    auto* view = new Panel(theme::kSurface, 0);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins({});
    column->setSpacing(0);
    if (styles_.top) {
      auto* bar = new NavigationBar;
      bar->setBarStyle(*styles_.top);
      column->addWidget(bar);
    }
    // The stretch takes the height that is left, which pushes the bars against the two ends.
    column->addStretch(1);
    if (styles_.bottom) {
      auto* bar = new Toolbar;
      bar->setBarStyle(*styles_.bottom);
      column->addWidget(bar);
    }
    return view;
  }

  BarStyles styles_;
};

// How far `colour` lies from the nearest blend of `from` and `to`.
double offBlend(const QColor& colour, const QColor& from, const QColor& to) {
  // The colours are treated as points in space: `d` runs from `from` to `to`, `c` from `from` to
  // `colour`. Projecting `c` on `d` gives the nearest blend, and the result is the distance to it.
  // From black to (100,0,0), the colour (50,6,0) has share 0.5 and lies 6 off.
  const double d[] = {double(to.red() - from.red()), double(to.green() - from.green()),
                      double(to.blue() - from.blue())};
  const double c[] = {double(colour.red() - from.red()), double(colour.green() - from.green()),
                      double(colour.blue() - from.blue())};
  const double length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // The bounds keep the blend between the two ends: (120,0,0) in that example has share 1.2, is
  // held at 1 and lies 20 off. With equal ends the length is 0, and the result is the plain
  // distance from that one colour.
  const double share =
      length > 0 ? qBound(0.0, (c[0] * d[0] + c[1] * d[1] + c[2] * d[2]) / length, 1.0) : 0;
  return std::hypot(c[0] - share * d[0], c[1] - share * d[1], c[2] - share * d[2]);
}

// Every pixel of a rounded corner under a bar blends the bar, as it shows inside the panel, with
// what lies behind the panel; so does the arrow where it leaves that bar. Run at scale 1 and 2.
TEST_F(Popovers, EachCornerAndTheArrowTakeTheColourOfTheBarOverThem) {
  useForm(kTabletPortrait);
  const auto dark = std::make_shared<Dark>();
  show(dark);
  constexpr auto kNavy = Bar::Style::Navy;
  constexpr auto kBlack = Bar::Style::BlackTranslucent;
  const BarStyles cases[] = {
      {kNavy, kBlack}, {kBlack, kNavy}, {kBlack, {}}, {{}, kBlack}, {kBlack, kBlack}};
  enum class Way { ArrowUp, ArrowDown, Sheet };
  for (const BarStyles& styles : cases) {
    for (const Way way : {Way::ArrowUp, Way::ArrowDown, Way::Sheet}) {
      const auto page = std::make_shared<PageBetweenBars>(styles);
      Popover popover(page, nullptr);
      // This local hides the fixture's window() for the rest of the loop, which is why the calls
      // below go through this->.
      const QRect window = dark->view()->rect();
      // Near the top there is room only below the anchor, so the arrow points up; near the bottom
      // it is the reverse. A sheet ignores the anchor.
      const QRect anchor(window.center().x() - 20, way == Way::ArrowUp ? 40 : window.bottom() - 80,
                         40, 40);
      if (way == Way::Sheet) {
        dark->presentModalViewController(page, false);
      } else {
        popover.presentFromRect(anchor, dark->view(), false);
      }
      // The picture may be taken only once the panel has its final place and has been painted.
      settle();
      ASSERT_TRUE(this->window().topOverlay());
      const QRect panel = this->window().topOverlay()->panel()->geometry();
      const QImage picture = this->window().grab().toImage();
      const qreal scale = picture.devicePixelRatio();
      // Takes logical coordinates, fractions included, and reads the device pixel that they fall
      // in.
      const auto pixel = [&](qreal x, qreal y) {
        return picture.pixelColor(qFloor(x * scale), qFloor(y * scale));
      };
      const auto styleName = [](std::optional<Bar::Style> style) {
        return !style ? "no bar" : *style == Bar::Style::Navy ? "navy" : "black translucent";
      };
      // Indexed by the value of Way, so the two must keep the same order.
      const char* ways[] = {"arrow up", "arrow down", "sheet"};
      const std::string name = std::string(styleName(styles.top)) + " above, " +
                               styleName(styles.bottom) + " below, " + ways[int(way)] + ":";

      const int reach = theme::kPanelRadius + 4;
      for (const bool top : {true, false}) {
        if (!(top ? styles.top : styles.bottom)) continue;
        const int inwards = top ? 1 : -1;
        const int edge = top ? panel.top() : panel.bottom();
        // Both ends of the expected blend come from the picture, so no exact colour is assumed.
        // This one is read beyond the curve, inside the bar; `behind` is read at the corner's
        // outermost pixel, which the curve leaves uncovered.
        const QColor bar = pixel(panel.left() + 2 * reach, edge + inwards * reach);
        for (const bool left : {true, false}) {
          const int corner = left ? panel.left() : panel.right();
          const QColor behind = pixel(corner + 0.5 / scale, edge + 0.5 / scale);
          QStringList off;
          for (int dy = 0; dy < reach * scale; ++dy) {
            for (int dx = 0; dx < reach * scale; ++dx) {
              const QPoint at(qFloor(corner * scale + (left ? dx : scale - 1 - dx)),
                              qFloor(edge * scale + (top ? dy : scale - 1 - dy)));
              const QColor colour = picture.pixelColor(at);
              // Antialiased pixels round each channel by themselves, so a small distance from the
              // exact blend is allowed.
              if (offBlend(colour, behind, bar) > 6)
                off << QString("(%1,%2) %3").arg(at.x()).arg(at.y()).arg(colour.name());
            }
          }
          EXPECT_EQ(off.join(' ').toStdString(), "")
              << name << (top ? " top " : " bottom ") << (left ? "left" : "right") << " under "
              << bar.name().toStdString();
        }
        // The arrow is checked at the end it leaves from: the top for ArrowUp, the bottom for
        // ArrowDown. A sheet has none.
        if ((way == Way::ArrowUp) != top || way == Way::Sheet) continue;
        // Steps away from the panel along the arrow's middle: from a top edge at 100 it reads rows
        // 99 to 95, from a bottom edge at 399 rows 400 to 404.
        for (int out = 1; out <= 5; ++out) {
          const QColor colour = pixel(anchor.center().x() + 0.5, edge - inwards * out + 0.5);
          // With the bar as both ends there is nothing to blend, so the arrow must be within 3 of
          // the bar's own colour.
          EXPECT_LE(offBlend(colour, bar, bar), 3)
              << name << " arrow, " << out << " out, " << colour.name().toStdString() << " under "
              << bar.name().toStdString();
        }
      }
      // Closes a sheet before the next turn looks for its own top overlay; the popover goes out of
      // scope with the turn.
      dark->dismissModalViewController(false);
    }
  }
}

// A sheet or popover opened from a button in a corner of the window moves its arrow along the
// edge, but no further than where the rounded corner has ended and a straight edge has begun.
TEST_F(Popovers, AnArrowBesideACornerBeginsWhereTheCurveHasEnded) {
  useForm(kTabletLandscape);
  const auto dark = std::make_shared<Dark>();
  show(dark);
  const QRect window = dark->view()->rect();
  // Buttons of 44 by 44 right in the corners. As bottomLeft() is the last row inside, going up 43
  // puts the button's 44th row on it.
  const QRect corners[] = {{window.bottomLeft() - QPoint(0, 43), QSize(44, 44)},
                           {window.topRight() - QPoint(43, 0), QSize(44, 44)}};
  for (const QRect& button : corners) {
    // A button at the top edge has its panel below it, so the arrow leaves the panel's top edge;
    // otherwise it leaves the bottom one.
    const bool below = button.top() == 0;
    const bool fromLeft = button.left() == 0;
    for (const bool sheet : {true, false}) {
      Popover popover(std::make_shared<PageBetweenBars>(BarStyles{}), nullptr);
      auto* actions = new ActionSheet({}, {"One", "Two"}, dark.get());
      if (sheet) {
        actions->showFromRect(button, dark->view());
      } else {
        popover.presentFromRect(button, dark->view(), false);
      }
      settle();
      ASSERT_TRUE(this->window().topOverlay());
      const QRect panel = this->window().topOverlay()->panel()->geometry();
      const QImage picture = this->window().grab().toImage();
      const int scale = qRound(picture.devicePixelRatio());
      // The device row just outside the edge that the arrow leaves from.
      const int row = below ? panel.top() * scale - 1 : (panel.bottom() + 1) * scale;
      QStringList lit;
      // Walks from the panel's corner nearest the button to 2 logical pixels past the radius,
      // where the arrow may not yet have begun.
      for (int along = 0; along < (theme::kPanelRadius + 2) * scale; ++along) {
        const int x =
            fromLeft ? panel.left() * scale + along : (panel.right() + 1) * scale - 1 - along;
        const QColor colour = picture.pixelColor(x, row);
        // Only the dark screen should show in this row, so anything brighter is part of the arrow.
        if (qMax(colour.red(), qMax(colour.green(), colour.blue())) > 60)
          lit << QString("(%1,%2) %3").arg(x).arg(row).arg(colour.name());
      }
      EXPECT_EQ(lit.join(' ').toStdString(), "")
          << (sheet ? "sheet" : "popover") << (below ? " below " : " above ") << "a button at the "
          << (fromLeft ? "left" : "right");
      actions->dismiss(false);
    }
  }
}

}  // namespace
}  // namespace zerb::test
