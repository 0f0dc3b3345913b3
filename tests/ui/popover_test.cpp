#include <QVBoxLayout>

#include "support/qt/screen_test.h"
#include "ui/bars.h"
#include "ui/controls.h"
#include "ui/navigation_controller.h"
#include "ui/overlay.h"
#include "ui/split_view_controller.h"

namespace zerb::test {
namespace {

using namespace ui;

// A list above a toolbar, as the computer list is.
class ListAboveToolbar : public ViewController {
  QWidget* loadView() override {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addWidget(new Panel(theme::kSurface, 0), 1);
    auto* toolbar = new Toolbar;
    toolbar->setItems({BarButtonItem::flexibleSpace(toolbar), new BarButtonItem("About", toolbar),
                       BarButtonItem::flexibleSpace(toolbar)});
    column->addWidget(toolbar);
    return view;
  }
};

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
  split->offerMasterOnOwnBar("List");
  showInNavigation(split);
  tap("List");
  ASSERT_TRUE(window().topOverlay());
  const QRect panel = window().topOverlay()->panel()->geometry();
  const QImage picture = window().grab().toImage();
  const qreal scale = picture.devicePixelRatio();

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
        const QPoint at(qFloor(corner.x() * scale + (inwards.x() > 0 ? dx : scale - 1 - dx)),
                        qFloor(corner.y() * scale + (inwards.y() > 0 ? dy : scale - 1 - dy)));
        const QColor colour = picture.pixelColor(at);
        if (qMax(colour.red(), qMax(colour.green(), colour.blue())) > theme::kNavy.blue() + 8)
          light << QString("(%1,%2) %3").arg(at.x()).arg(at.y()).arg(colour.name());
      }
    }
    EXPECT_EQ(light.join(' ').toStdString(), "") << name;
  }
}

}  // namespace
}  // namespace zerb::test
