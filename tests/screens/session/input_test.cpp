// What each control and gesture puts into the input ring.
#include <linux/input-event-codes.h>

#include <QApplication>

#include "fixture.h"
#include "model/settings_access.h"
#include "screens/session/session_menu.h"

namespace zerb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Part = PointerView::Part;

buffered_input mouse(uint16_t flags, int x, int y) {
  return {kInputMouse, flags, uint16_t(x), uint16_t(y)};
}

// Matches exactly a press and a release on one pixel; a stray move or a third event fails it.
auto isClick(uint16_t button, int x, int y) {
  return ElementsAre(mouse(button | kMousePressed, x, y), mouse(button, x, y));
}

class SessionInput : public SessionTest {
 protected:
  // No test time passes between down and up, so this cannot turn into a hold.
  void tapPixel(QPoint pixel) {
    fingerDown(inWindow(pixel));
    fingerUp();
  }
  // The boxes are relative to the pointer's view, so this has to be asked again after the pointer
  // has moved.
  QPoint middleOf(Part part) { return pointer()->pos() + PointerView::box(part).center(); }
  // The hot spot is the tip's offset from the view's corner; taking it away puts the tip, not the
  // corner, on the pixel.
  void putTipOn(QPoint pixel) { pointer()->move(inWindow(pixel) - PointerView::kHotSpot); }
};

TEST_F(SessionInput, KeysOfTheToolbarAndTheKeypad) {
  struct Case {
    bool mac;
    QStringList taps;
    std::string keys;
  };
  // Scan codes as `takeKeys` writes them: 29 is Ctrl, 56 Alt, 42 and 54 the two Shifts. In the
  // fifth row the latched Ctrl and the combination's own give 29 twice. For a Mac, Alt goes as 125
  // and Cmd as 56.
  const Case cases[] = {
      {false, {"Ctrl", "Ctrl"}, "+29 -29"},
      {false, {"Win", "Esc"}, "+e91 +1 -1 -e91"},
      {false, {"Paste"}, "+29 +47 -47 -29"},
      {false, {"Function keys", "Del"}, "+e83 -e83"},
      {false, {"Ctrl", "Key combinations", "Ctrl+C"}, "+29 +29 +46 -46 -29 -29"},
      {false, {"Arrow keys", "123", "(", "^"}, "+42 +10 -10 -42 +54 +7 -7 -54"},
      // Five keys are too many for a chord; closing the keyboard then lets go of the three.
      {false, {"Alt", "Ctrl", "Win", "Arrow keys", "^"}, "+56 +29 +e91 -56 -29 -e91"},
      {true, {"Alt", "Cmd", "Esc"}, "+125 +56 +1 -1 -125 -56"},
      {true, {"Copy"}, "+56 +46 -46 -56"},
      {true, {"Arrow keys", "123", "("}, "+54 +42 +10 -10 -42 -54"},
      {true, {"Key combinations", "Cmd+`"}, "+56 +u96 -u96 -56"},
  };
  // The cases of one kind share a session, so a key that one of them left down would show up in
  // the next.
  for (const bool mac : {false, true}) {
    setUpForm(kTabletLandscape);
    ConnectionLoginInfo host = loopbackHost(mac ? Protocol::Vnc : Protocol::Rdp, 0);
    host.isMac = mac;
    connectQuietly(host);
    for (const Case& c : cases) {
      if (c.mac != mac) continue;
      tapKey("SESSION_KEYBOARD");
      for (const QString& title : c.taps) tap(title);
      // The keyboard is closed before the keys are read, because closing it releases what is still
      // latched.
      tapKey("DONE");
      EXPECT_EQ(takeKeys(), c.keys) << c.taps.join(' ').toStdString();
    }
  }
}

TEST_F(SessionInput, CharactersWithoutAKeyGoAsUnicode) {
  ConnectionLoginInfo host = loopbackHost(Protocol::Rdp, 0);
  host.keyboardLanguage = "de";
  connectQuietly(host);
  // On a German layout 'z' sits on the US Y key, 21, and the line break is Enter, 28. The emoji,
  // U+1F600, is beyond 16 bits and goes as its surrogate pair, 55357 and 56832.
  remote().sendNSStringAsKeyInput("z,\n😀");
  EXPECT_EQ(takeKeys(), "+21 -21 +u44 -u44 +28 -28 +u55357 -u55357 +u56832 -u56832");
  tapKey("SESSION_KEYBOARD");
  tapKey("SESSION_ARROW_KEYS");
  tap("^");
  EXPECT_EQ(takeKeys(), "+u94 -u94");
}

TEST_F(SessionInput, LongTextWaitsForRoomInTheRing) {
  connectQuietly();
  remote().sendNSStringAsKeyInput(QString(300, u'A'));
  size_t events = 0;
  EXPECT_TRUE(spinUntil([&] {
    skip(100ms);
    EXPECT_GT(bufferedInputs.room(), 0u);
    // Each 'A' is four events, Shift down, A down, A up and Shift up, so 1200 in all. The ring is
    // emptied in each round, which makes room for more; a total that jumps past 1200 never matches
    // and fails the wait.
    return (events += takeInput().size()) == 4 * 300;
  }));
}

TEST_F(SessionInput, AnOnScreenKeyboardsCorrectionIsTakenBackRemotely) {
  connectQuietly();
  tapKey("SESSION_KEYBOARD");
  const auto commit = [](const QString& text, int replaced) {
    QInputMethodEvent event;
    // The replacement starts `replaced` characters before the cursor. Committing "d" over one
    // character takes back the 's', which the remote side sees as Backspace, 14, before the 'd',
    // 32.
    event.setCommitString(text, -replaced, replaced);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
  };
  commit("as", 0);
  commit("d", 1);
  EXPECT_EQ(takeKeys(), "+30 -30 +31 -31 +14 -14 +32 -32");
}

TEST_F(SessionInput, AHardwareKeyboardNeedsNoKeyboardRaisedAndLosesNoRelease) {
  connectQuietly();
  hardwareKey(true, KEY_TAB, Qt::Key_Tab);
  hardwareKey(false, KEY_TAB, Qt::Key_Tab);
  hardwareKey(true, KEY_ESC, Qt::Key_Escape);
  hardwareKey(false, KEY_ESC, Qt::Key_Escape);
  hardwareKey(true, KEY_RIGHTCTRL, Qt::Key_Control);
  EXPECT_EQ(takeKeys(), "+15 -15 +1 -1 +e29");
  // Ctrl+Alt+Home moves the focus to the toolbar. It is not sent itself, but the right Ctrl still
  // held from above has to be released remotely.
  pressKey(Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(takeKeys(), "-e29");
  pressKey(Qt::Key_Escape);
  EXPECT_FALSE(isAtList());
  pressKey(Qt::Key_Space);
  EXPECT_EQ(takeKeys(), "+57 -57") << "Escape leads from the toolbar back to the desktop";
  pressKey(Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier);
  // On the toolbar Space presses a button, here one that opens a sheet, instead of going to the
  // desktop. Escape then closes the sheet, and the 'A' alone is found in the ring.
  pressKey(Qt::Key_Space);
  EXPECT_TRUE(actionSheet());
  pressKey(Qt::Key_Escape);
  hardwareKey(true, KEY_A, Qt::Key_A, "a");
  EXPECT_EQ(takeKeys(), "+30");
}

TEST_F(SessionInput, DeadKeysComposeOverVnc) {
  connectQuietly(loopbackHost(Protocol::Vnc, 0));
  hardwareStroke(KEY_EQUAL, Qt::Key_Dead_Acute);
  // Shift goes down between the accent and its letter and must not break the composition: acute
  // and 'E' give É, 201. The circumflex with a space gives '^' itself, 94, and leaves the next 'e'
  // plain.
  hardwareKey(true, KEY_LEFTSHIFT, Qt::Key_Shift);
  hardwareStroke(KEY_E, Qt::Key_E, "E");
  hardwareKey(false, KEY_LEFTSHIFT, Qt::Key_Shift);
  hardwareStroke(KEY_GRAVE, Qt::Key_Dead_Circumflex);
  hardwareStroke(KEY_SPACE, Qt::Key_Space, " ");
  hardwareStroke(KEY_E, Qt::Key_E, "e");
  EXPECT_EQ(takeKeys(), "+54 +u201 -u201 -54 +u94 -u94 +u101 -u101");
}

// Over VNC a key with no Latin-1 character goes by its position, marked to go with the modifiers
// as held, and a repeating Shift is not sent again, since the client counts the Shifts held.
TEST_F(SessionInput, OverVncAKeyWithoutACharacterGoesAsHeldAndAModifierRepeatsNot) {
  connectQuietly(loopbackHost(Protocol::Vnc, 0));
  hardwareKey(true, KEY_LEFTSHIFT, Qt::Key_Shift);
  hardwareRepeat(KEY_LEFTSHIFT, Qt::Key_Shift);
  // Qt's key code for a letter is its uppercase code point; this one, U+011A, lies beyond Latin-1,
  // which ends at U+00FF.
  hardwareStroke(KEY_3, U'Ě', "Ě");
  hardwareRepeat(KEY_LEFTSHIFT, Qt::Key_Shift);
  hardwareKey(false, KEY_LEFTSHIFT, Qt::Key_Shift);
  const auto key = [](uint16_t code, uint16_t flags = 0) {
    return buffered_input{kInputScanCode, uint16_t(kKeyAsHeld | flags), code};
  };
  EXPECT_THAT(takeInput(),
              ElementsAre(key(54), key(4), key(4, kKeyReleased), key(54, kKeyReleased)));
}

TEST_F(SessionInput, BeingCoveredReleasesLatchedKeysAndHeldButtons) {
  connectQuietly();
  tapKey("SESSION_KEYBOARD");
  tap("Alt");
  QTest::mousePress(window().windowHandle(), Qt::LeftButton, {}, inWindow({40, 50}));
  // Drops the presses of Alt and of the button, so that what is matched below comes from being
  // covered.
  takeInput();
  stack_->pushViewController(std::make_shared<ui::ViewController>());
  EXPECT_THAT(takeInput(), ElementsAre(buffered_input{kInputScanCode, kKeyReleased, 56, 0},
                                       mouse(kMouseButton1, 40, 50)));
  // Balances the press above, so that no button stays down in the simulated mouse for later tests.
  QTest::mouseRelease(window().windowHandle(), Qt::LeftButton);
}

TEST_F(SessionInput, TapsFollowTheClickModeAndTheButtonSetting) {
  connectQuietly();
  tapPixel({100, 100});
  EXPECT_THAT(takeInput(), isClick(kMouseButton1, 100, 100));
  // A tap this near and this soon is reported on the first tap's pixel, so that the remote side
  // sees two clicks in one place. The later taps are 200 pixels apart to keep clear of this.
  tapPixel({104, 97});
  EXPECT_THAT(takeInput(), isClick(kMouseButton1, 100, 100)) << "the second tap of a double tap";

  tapKey("SESSION_RIGHT_CLICK");
  tapPixel({300, 100});
  EXPECT_THAT(takeInput(), isClick(kMouseButton2, 300, 100));
  EXPECT_EQ(gRightClickMode, ClickMode::Normal);

  screen_->menu().createActionSheet2();
  answer("Mouse Over");
  tapPixel({500, 100});
  EXPECT_THAT(takeInput(), ElementsAre(mouse(kMouseMove, 500, 100)));
  tapKey("SESSION_HOVER");

  // Takes effect in the running session: the next plain tap already clicks with the second button.
  ConnectionManagerHelper::setSettingsBool(true, setting::kSwapMouseButtons);
  tapPixel({700, 100});
  EXPECT_THAT(takeInput(), isClick(kMouseButton2, 700, 100));
}

// A zoom or a pan puts another pixel under the finger, so the tap after it is not the second of
// a double click, however soon and close it comes.
TEST_F(SessionInput, ATapAfterAZoomOrAPanClicksWhereItLands) {
  connectQuietly();
  const QPoint finger = inWindow({600, 500});
  // Taps the same window point each time and returns the remote pixel now under it, which is what
  // a zoom or a pan changes.
  const auto tapFinger = [&] {
    fingerDown(finger);
    fingerUp();
    return remote().remotePointAt(finger);
  };
  const auto panWithThePointer = [&] {
    tapKey("SESSION_POINTER");
    const QPoint grip = pointer()->geometry().center();
    const QPoint tip = pointer()->pos() + PointerView::kHotSpot;
    fingerDown(grip);
    // Shifts the finger by as much as the tip needs to come 40 pixels from the right edge at its
    // old height, where the view starts to pan.
    fingerTo(grip + QPoint(window().width() - 40, tip.y()) - tip);
    const QPoint before = remote().scrollView()->contentOffset();
    ASSERT_TRUE(spinUntil([&] {
      skip(20ms);
      return remote().scrollView()->contentOffset() != before;
    }));
    fingerTo(grip);
    fingerUp();
    tapKey("SESSION_POINTER");
    skip(1s);
  };
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"a zoom", [&] { tapKey("SESSION_ZOOM"); }},
      {"a pan", panWithThePointer},
  };
  for (const auto& [between, action] : cases) {
    const QPoint first = tapFinger();
    EXPECT_THAT(takeInput(), isClick(kMouseButton1, first.x(), first.y())) << between;
    action();
    // Drops whatever the zoom or the pan itself has queued.
    takeInput();
    const QPoint second = tapFinger();
    // Had the view not moved, the click below would prove nothing.
    EXPECT_NE(second, first) << between;
    EXPECT_THAT(takeInput(), isClick(kMouseButton1, second.x(), second.y())) << "after " << between;
  }
}

TEST_F(SessionInput, SwipesAndPinchesMoveTheViewAndSendNothing) {
  connectQuietly();
  RemoteScrollView* view = remote().scrollView();
  // The fingers go from 100 to 200 pixels apart, hence a zoom of 2.
  touch(view, {{600, 300}, {700, 300}}, {{550, 300}, {750, 300}});
  EXPECT_NEAR(view->zoomScale(), 2, 0.01);
  const QPoint before = view->contentOffset();
  drag(view, {600, 400}, {500, 350}, Pointer::Finger);
  EXPECT_EQ(view->contentOffset(), before + QPoint(100, 50));
  tapKey("SESSION_ZOOM");
  EXPECT_EQ(view->zoomScale(), 1);
  // Lets timers started by the gestures run out, so that a late click would be seen here.
  skip(1s);
  EXPECT_THAT(takeInput(), IsEmpty());

  // Both fingers move up together and stay 60 pixels apart, so this is one turn of the wheel and
  // no pinch.
  touch(view, {{600, 400}, {660, 400}}, {{600, 200}, {660, 200}});
  EXPECT_THAT(takeInput(), ElementsAre(buffered_input{kInputWheel, 0, kWheelUp, 0}));
  touch(view, {{500, 400}, {560, 400}, {620, 400}});
  EXPECT_EQ(remote().keyboardState(), KeyboardState::System);
}

TEST_F(SessionInput, AMouseZoomsWithCtrlAndPansAtTheEdges) {
  ConnectionLoginInfo host = loopbackHost(Protocol::Rdp, 0);
  host.resolution = {1920, 1080};
  connectQuietly(host);
  RemoteScrollView* view = remote().scrollView();
  // The desktop is wider than the window, so the view starts below 1. A notch that does not
  // enlarge it records a failure, which ends the loop.
  while (view->zoomScale() < 1 && !HasFailure()) {
    const qreal before = view->zoomScale();
    QWheelEvent wheel({600, 300}, window().mapToGlobal(QPointF(600, 300)), {}, {0, 120}, {},
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);  // or it would not travel up to the scroll view
    qApp->notify(window().windowHandle(), &wheel);
    EXPECT_GT(view->zoomScale(), before);
  }
  EXPECT_EQ(view->zoomScale(), 1);
  EXPECT_THAT(takeInput(), IsEmpty());
  QTest::mouseMove(window().windowHandle(), {1360, 300});
  // 1920 less the window's 1366 leaves 554, the furthest the view can scroll to the right.
  EXPECT_TRUE(spinUntil([&] { return view->contentOffset().x() == 1920 - 1366; }));
}

TEST_F(SessionInput, ThePointerDragsWithPlainMovesAndNeverLeavesTheDesktop) {
  connectQuietly();
  tapKey("SESSION_POINTER");
  putTipOn({60, 50});
  const QPoint grip = pointer()->geometry().center();
  fingerDown(grip);
  skip(900ms);
  fingerTo(grip - QPoint(20, 20));
  // From 60,50 this leads to -20,-30, which is held at 0,0; the first move gave 40,30.
  fingerTo(grip - QPoint(80, 80));
  fingerUp();
  // The second move was parked, and must not come after the release.
  skip(1s);
  EXPECT_THAT(takeInput(),
              ElementsAre(mouse(kMouseButton1 | kMousePressed, 60, 50), mouse(kMouseMove, 40, 30),
                          mouse(kMouseMove, 0, 0), mouse(kMouseButton1, 0, 0)));

  // Hiding it in the middle of a drag lets go too.
  putTipOn({200, 200});
  fingerDown(pointer()->geometry().center());
  skip(900ms);
  screen_->chrome().pointer().mouseCursorBtn();
  EXPECT_THAT(takeInput(), isClick(kMouseButton1, 200, 200));
  fingerUp();
}

TEST_F(SessionInput, ThePointersBoxes) {
  connectQuietly();
  // The pointer appears midway between the two fingers: 280 and 320 give 300.
  touch(remote().scrollView(), {{280, 200}, {320, 200}});
  ASSERT_TRUE(pointer()->isVisible() && pointer()->isExpanded());
  EXPECT_EQ(pointer()->pos(), QPoint(300, 200));
  putTipOn({400, 300});

  tap(pointer(), Pointer::Finger);
  EXPECT_THAT(takeInput(), isClick(kMouseButton1, 400, 300));
  tapAt(&window(), middleOf(Part::RightClick), Pointer::Finger);
  EXPECT_THAT(takeInput(), isClick(kMouseButton2, 400, 300));
  // The box's click leaves a chosen click mode for the next tap.
  tapKey("SESSION_RIGHT_CLICK");
  tapAt(&window(), middleOf(Part::RightClick), Pointer::Finger);
  EXPECT_EQ(gRightClickMode, ClickMode::RightClickOnce);
  tap(pointer(), Pointer::Finger);
  // The first click is the box's own and the second the pointer's tap, which uses up the chosen
  // mode.
  EXPECT_THAT(
      takeInput(),
      ElementsAre(mouse(kMouseButton2 | kMousePressed, 400, 300), mouse(kMouseButton2, 400, 300),
                  mouse(kMouseButton2 | kMousePressed, 400, 300), mouse(kMouseButton2, 400, 300)));
  EXPECT_EQ(gRightClickMode, ClickMode::Normal);

  const QPoint wheel = middleOf(Part::Scroll);
  fingerDown(wheel);
  // A notch needs more than 10 pixels from the last one: 11 scrolls down, 21 is just 10 further
  // and does nothing, and -1 is 12 back from 11 and scrolls up.
  for (const int y : {10, 11, 21, -1}) fingerTo(wheel + QPoint(0, y));
  fingerUp();
  EXPECT_THAT(takeInput(), ElementsAre(buffered_input{kInputWheel, 0, kWheelDown, 0},
                                       buffered_input{kInputWheel, 0, kWheelUp, 0}));

  tapAt(&window(), middleOf(Part::Combinations), Pointer::Finger);
  EXPECT_TRUE(sees("Ctrl+Alt+Del"));
  tapAt(&window(), middleOf(Part::Expander), Pointer::Finger);
  tapAt(&window(), middleOf(Part::CloseOut), Pointer::Finger);
  EXPECT_FALSE(pointer()->isVisible());
  EXPECT_THAT(takeInput(), IsEmpty());
}

TEST_F(SessionInput, ThePointerPansUntilItReachesTheLastPixel) {
  setUpForm(kPhonePortrait);
  connectQuietly();
  tapKey("SESSION_POINTER");
  fingerDown(pointer()->geometry().center());
  fingerTo({319, 479});
  // The finger is up before the wait begins, so the panning that follows comes from timers and not
  // from further moves.
  fingerUp();
  EXPECT_TRUE(spinUntil([&] {
    skip(20ms);
    const QPoint tip = remote().remotePointAt(pointer()->pos() + PointerView::kHotSpot);
    return tip.x() >= remote().screenSize().width() && tip.y() >= remote().screenSize().height();
  }));
}

}  // namespace
}  // namespace zerb::test
