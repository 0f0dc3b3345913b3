/*
 * Sends synthetic mouse and finger input to the touch tracker, the gesture recognizer, the zooming
 * scroll view and the controls, and checks what each makes of it. The fixture shows an empty
 * screen, and tests put their widgets on its view with add(). The first two tests write each
 * signal to a log in order, so a missing, doubled or unexpected one changes the joined text.
 */
#include "ui/touch.h"

#include <QTest>

#include "support/qt/screen_test.h"
#include "ui/scroll_view.h"

namespace zerb::test {
namespace {

using namespace ui;
using Phase = GestureRecognizer::Phase;

class Touches : public ScreenTest {
 protected:
  void SetUp() override {
    useForm(kTabletLandscape);
    show(screen);
    view = screen->view();
  }

  template <typename Widget>
  Widget* add(const QRect& frame, Widget* widget) {
    widget->setParent(view);
    widget->setGeometry(frame);
    // Qt keeps a child hidden when it is added to a parent that is already visible, so it has to
    // be shown explicitly.
    widget->show();
    return widget;
  }

  ViewControllerPtr screen = std::make_shared<ViewController>();
  QWidget* view = nullptr;
  QStringList log;
};

TEST_F(Touches, CountTapsAndGiveZeroAfterADragOrAHold) {
  auto* tracker = new TouchTracker(view);
  QObject::connect(tracker, &TouchTracker::ended, [&](const Touch& touch) {
    // The tap count, then "m" for the mouse or "f" for a finger.
    log << QString::number(touch.tapCount) + (touch.isMouse ? "m" : "f");
  });
  QObject::connect(tracker, &TouchTracker::cancelled, [&] { log << "cancelled"; });
  QWindow* handle = window().windowHandle();

  QTest::mouseDClick(handle, Qt::LeftButton, {}, {50, 50});
  QTest::mousePress(handle, Qt::LeftButton, {}, {300, 50});
  // The release comes 800 milliseconds after the press, which makes it a hold, with a count of 0.
  // Its place is far from the double click, so it does not continue that one.
  QTest::mouseRelease(handle, Qt::LeftButton, {}, {300, 50}, 800);
  drag(view, {50, 300}, {90, 300});
  tapAt(view, {500, 500}, Pointer::Finger);
  drag(view, {50, 300}, {90, 300}, Pointer::Finger);
  EXPECT_EQ(log.join(' '), "1m 2m 0m 0m 1f 0f");
}

TEST_F(Touches, FingersMakeOneGestureEach) {
  auto* gestures = new GestureRecognizer(view);
  // Covers the spot that is touched, so the recognizer must also get touches that land on a child
  // of its view.
  add({0, 0, 600, 600}, new QWidget);
  qreal scale = 1;
  QObject::connect(gestures, &GestureRecognizer::twoFingerTapped,
                   [&](QPointF at) { log << QString("two@%1").arg(at.x()); });
  QObject::connect(gestures, &GestureRecognizer::threeFingerTapped, [&] { log << "three"; });
  // The value at the end is the whole way since the start, while a pinch reports factors that have
  // to be multiplied up.
  QObject::connect(gestures, &GestureRecognizer::twoFingerPanned, [&](Phase phase, QPointF way) {
    if (phase == Phase::Ended) log << QString("pan:%1").arg(way.y());
  });
  QObject::connect(gestures, &GestureRecognizer::pinched, [&](Phase phase, qreal factor) {
    scale *= factor;
    if (phase == Phase::Ended) log << QString("pinch:%1").arg(scale);
  });

  // One finger is no gesture here, and neither is the drag of three fingers below; both must leave
  // the log alone.
  touch(view, {{100, 100}});
  touch(view, {{100, 100}, {200, 100}});
  touch(view, {{100, 100}, {200, 100}, {300, 100}});
  touch(view, {{100, 100}, {200, 100}}, {{100, 260}, {200, 260}});
  // The fingers go from 100 apart to 200 apart, hence a scale of 2.
  touch(view, {{200, 100}, {300, 100}}, {{150, 100}, {350, 100}});
  touch(view, {{100, 100}, {200, 100}, {300, 100}}, {{100, 300}, {200, 300}, {300, 300}});
  (new Alert("Title", "Covers the view", {"OK"}))->show();
  // The alert lies over the view, so this tap must not reach the recognizer.
  touch(view, {{100, 100}, {200, 100}});
  EXPECT_EQ(log.join(' '), "two@150 three pan:160 pinch:2");
}

TEST_F(Touches, ZoomKeepsThePointUnderTheFingers) {
  auto* zoom = add({0, 0, 400, 400}, new ZoomScrollView);
  auto* content = new QWidget;
  zoom->setContentView(content, {800, 400});
  zoom->setZoomRange(zoom->scaleToFit(), 2);
  // The fingers spread from 100 to 300 apart, a factor of 3 that is held at the maximum of 2. The
  // content point (200,200) under their middle moves to (400,400), so an offset of (200,200) keeps
  // it there.
  touch(zoom, {{150, 200}, {250, 200}}, {{50, 200}, {350, 200}});
  EXPECT_EQ(zoom->zoomScale(), 2);
  EXPECT_LE((zoom->contentOffset() - QPoint(200, 200)).manhattanLength(), 4);

  zoom->setContentOffset({200, 200});
  zoom->setMouseDragScrolls(false);
  // With mouse dragging off this must change nothing; only the finger's drag adds its 100 to the
  // offset.
  drag(zoom, {200, 200}, {100, 200}, Pointer::Mouse);
  drag(zoom, {200, 200}, {200, 100}, Pointer::Finger);
  EXPECT_EQ(zoom->contentOffset(), QPoint(200, 300));
  zoom->setContentInsets({0, 0, 80, 80});
  zoom->setContentOffset({9999, 9999});
  // The furthest offset is content plus inset minus view: 1600 + 80 - 400 = 1280 across and 800 +
  // 80 - 400 = 480 down.
  EXPECT_EQ(zoom->contentOffset(), QPoint(1280, 480));
  // Held at the scale that fits, 0.5, where the content is 400 by 200. Across, the inset still
  // allows a scroll of 80; down, the content is centred, at (400 - 200) / 2 = 100.
  zoom->setZoomScale(0.1);
  zoom->setContentOffset({9999, 9999});
  EXPECT_EQ(content->geometry(), QRect(-80, 100, 400, 200));
  // Without the inset nothing is left to scroll, so the offset must be brought back to 0 at once.
  zoom->setContentInsets({});
  EXPECT_EQ(content->geometry(), QRect(0, 100, 400, 200));
}

TEST_F(Touches, ControlsFollowAFingerAndLeaveTheFocusInAField) {
  auto* field = add({0, 0, 200, 40}, new TextField("Name"));
  auto* toggle = add({0, 50, 60, 44}, new Switch);
  auto* slider = add({0, 100, 232, 44}, new Slider(0, 4, 0));
  fill("Name", "x");
  tap(toggle, Pointer::Finger);
  // The finger ends at y 60, below the slider's height of 44, and the slider must still follow it
  // to 3.
  drag(slider, {16, 22}, {166, 60}, Pointer::Finger);
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_EQ(slider->value(), 3);
  // fill() gave the field the focus, and using the other controls must not take it away.
  EXPECT_TRUE(field->hasFocus());
}

}  // namespace
}  // namespace zerb::test
