// The session screen against real servers: what the user does arrives, and every way out works.
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <QDir>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QThreadPool>
#include <algorithm>
#include <filesystem>
#include <set>

#include "base/bytes.h"
#include "base/text.h"
#include "fixture.h"
#include "model/current_host.h"
#include "platform/profile.h"
#include "screens/session/key_pad.h"
#include "support/ports.h"
#include "ui/animation.h"
#include "ui/overlay.h"

namespace zerb::test {
namespace {

using Kind = DesktopEvent::Kind;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

size_t entriesIn(const char* folder) {
  return std::distance(std::filesystem::directory_iterator(folder), {});
}

// xrdp; Xtigervnc; x11vnc as it comes, and without its modifier tweaks; x0vncserver; the console
// of a virtual machine, which has no X desktop behind it. The VNC servers differ in what they do
// with the Shift that a character needs and with a Shift that is held.
enum class Desk { Rdp, Vnc, X11vnc, X11vncNoModTweak, X0vnc, Qemu };

void PrintTo(Desk desk, std::ostream* out) {
  constexpr const char* kNames[] = {"Rdp", "Vnc", "X11vnc", "X11vncNoModTweak", "X0vnc", "Qemu"};
  *out << kNames[static_cast<size_t>(desk)];
}

class RealServer : public SessionTest, public ::testing::WithParamInterface<Desk> {
 protected:
  RealServer() {
    if (GetParam() == Desk::Rdp) {
      rdp_.emplace();
    } else if (GetParam() == Desk::Vnc) {
      vnc_.emplace(VncOptions{.password = "secret"});
    } else if (GetParam() == Desk::Qemu) {
      qemu_.emplace();
    } else if (GetParam() == Desk::X0vnc) {
      x0vnc_.emplace();
    } else {
      x11vnc_.emplace(X11vncOptions{.password = "secret", .modTweak = GetParam() == Desk::X11vnc});
    }
    host_ = loopbackHost(rdp_ ? Protocol::Rdp : Protocol::Vnc, server().port());
    host_.resolution = {640, 480};
  }

  Server& server() {
    if (rdp_) return *rdp_;
    if (x11vnc_) return *x11vnc_;
    if (qemu_) return *qemu_;
    if (x0vnc_) return *x0vnc_;
    return *vnc_;
  }
  XDesktop& desktop() {
    if (qemu_) throw std::logic_error("a virtual machine's console has no X desktop");
    if (rdp_) return rdp_->desktop();
    if (x11vnc_) return x11vnc_->desktop();
    if (x0vnc_) return x0vnc_->desktop();
    return vnc_->desktop();
  }
  XServer& screen() {
    if (qemu_) throw std::logic_error("a virtual machine's console has no X desktop");
    if (rdp_) return rdp_->screen();
    if (x11vnc_) return x11vnc_->screen();
    if (x0vnc_) return x0vnc_->screen();
    return *vnc_;
  }

  // Input is taken only once the desktop behind the server is showing.
  void connectToDesktop() {
    if (qemu_) {
      connect(host_);
      ASSERT_TRUE(spinUntil([&] { return remote().screenSize() == QSize(640, 480); }));
      return;
    }
    const Picture picture = desktopPicture(640, 480);
    desktop().paint(picture);
    connect(host_);
    const auto shows = [&](int x, int y) {
      return (remote().snapshot().pixel(x, y) & 0xF8F8F8) == (picture.at(x, y) & 0xF8F8F8);
    };
    ASSERT_TRUE(spinUntil([&] {
      return remote().screenSize() == QSize(640, 480) && shows(3, 3) && shows(320, 240) &&
             shows(636, 476);
    }));
    desktop().clearEvents();
  }

  // "down 1 at 10,20" for each button event, once there are that many.
  std::vector<std::string> buttons(size_t count) {
    std::vector<std::string> seen;
    EXPECT_TRUE(spinUntil([&] {
      seen.clear();
      for (const DesktopEvent& event : desktop().events()) {
        if (event.kind != Kind::ButtonDown && event.kind != Kind::ButtonUp) continue;
        seen.push_back((event.kind == Kind::ButtonDown ? "down " : "up ") +
                       std::to_string(event.code) + " at " + std::to_string(event.x) + "," +
                       std::to_string(event.y));
      }
      return seen.size() >= count;
    }));
    desktop().clearEvents();
    return seen;
  }

  void sendFromTextArea(const QString& text) {
    tapKey("SESSION_KEYBOARD");
    tapKey("SESSION_OPEN_TEXT_AREA");
    first<QPlainTextEdit>()->setPlainText(text);
    tap("Send");
    tapKey("SESSION_CLOSE_TEXT_AREA");
  }

  void expectTyped(const std::string& text) {
    EXPECT_TRUE(spinUntil([&] { return desktop().typedText().size() >= text.size(); }));
    EXPECT_EQ(desktop().typedText(), text);
    clearEventsOnceKeysAreUp();
  }

  // The last key to go down may still be on its way up, with the Shift that it took: forgotten
  // before they come, they would stand for no press in what follows.
  void clearEventsOnceKeysAreUp() {
    EXPECT_TRUE(keysSettle(0));
    desktop().clearEvents();
  }

  // Whether at least `count` keys went down on the desktop and each of them came up again.
  bool keysSettle(size_t count) {
    return spinUntil([&] {
      return desktop().keysPressed().size() >= count &&
             desktop().events(Kind::KeyUp).size() == desktop().events(Kind::KeyDown).size();
    });
  }

  void expectConsoleKeys(const std::string& expected) {
    EXPECT_TRUE(spinUntil([&] { return qemu_->keys().size() >= expected.size(); }));
    EXPECT_EQ(qemu_->keys(), expected);
  }

  TrustedAuthority trusted_;
  std::optional<RdpServer> rdp_;
  std::optional<VncServer> vnc_;
  std::optional<X11vncServer> x11vnc_;
  std::optional<X0vncServer> x0vnc_;
  std::optional<QemuServer> qemu_;
  ConnectionLoginInfo host_;
};

INSTANTIATE_TEST_SUITE_P(Session, RealServer, ::testing::Values(Desk::Rdp, Desk::Vnc),
                         ::testing::PrintToStringParamName());

TEST_P(RealServer, TapsDragsAndTheMouseLandOnTheRightPixelWhenZoomedAndScrolled) {
  connectToDesktop();
  remote().scrollView()->setZoomScale(3);
  remote().scrollView()->setContentOffset({310, 420});

  fingerDown(inWindow({200, 210}));
  fingerUp();
  EXPECT_THAT(buttons(2), ElementsAre("down 1 at 200,210", "up 1 at 200,210"));

  // A hold drags, and does not scroll.
  fingerDown(inWindow({300, 250}));
  skip(600ms);
  for (int step = 1; step <= 4; ++step) fingerTo(inWindow({300 + 10 * step, 250 - 5 * step}));
  fingerUp();
  EXPECT_THAT(buttons(2), ElementsAre("down 1 at 300,250", "up 1 at 340,230"));
  EXPECT_EQ(remote().scrollView()->contentOffset(), QPoint(310, 420));

  tapKey("SESSION_POINTER");
  pointer()->move(inWindow({250, 200}) - PointerView::kHotSpot);
  const QPoint grip = pointer()->geometry().center();
  fingerDown(grip);
  skip(900ms);
  for (int step = 1; step <= 5; ++step) fingerTo(grip + QPoint(18, 12) * step);
  fingerUp();
  EXPECT_THAT(buttons(2), ElementsAre("down 1 at 250,200", "up 1 at 280,220"));
  tapKey("SESSION_POINTER");

  QWindow* handle = window().windowHandle();
  QTest::mouseClick(handle, Qt::RightButton, {}, inWindow({150, 160}));
  QWheelEvent wheel(inWindow({150, 160}), window().mapToGlobal(inWindow({150, 160})), {}, {0, -120},
                    {}, {}, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(handle, &wheel);
  EXPECT_THAT(buttons(4), ElementsAre("down 3 at 150,160", "up 3 at 150,160", "down 5 at 150,160",
                                      "up 5 at 150,160"));
}

TEST_P(RealServer, TextAndKeysArrive) {
  connectToDesktop();
  QString text;
  while (text.size() < 250) text += "THE QUICK Brown Fox, 12 (jumps)? `a~b|c\\ ";
  sendFromTextArea(text.left(250));
  expectTyped(text.left(250).toStdString());

  tap("Ctrl");
  type("ab");
  tapKey("SESSION_ARROW_KEYS");
  tap("Up");
  tap("^");
  hardwareKey(true, KEY_LEFT, Qt::Key_Left);
  hardwareKey(false, KEY_LEFT, Qt::Key_Left);
  hardwareKey(true, KEY_LEFTSHIFT, Qt::Key_Shift);
  hardwareKey(true, KEY_Q, Qt::Key_Q, "Q");
  ASSERT_TRUE(spinUntil([&] { return desktop().keysPressed().size() >= 6; }));
  EXPECT_THAT(desktop().keysPressed(), ElementsAre('a', 'b', XK_Up, '^', XK_Left, 'Q'));
  for (const DesktopEvent& event : desktop().events(Kind::KeyDown)) {
    if (event.code == 'a' || event.code == 'b') {
      EXPECT_EQ(event.control, event.code == 'a');
    }
  }

  // The menu takes the focus, and with it go the two keys that are still held.
  tapKey("DONE");
  tapKey("SESSION_MENU");
  EXPECT_TRUE(keysSettle(0));
}

TEST_P(RealServer, TheLocalLocksHoldForKeysButNotForComposedText) {
  connectToDesktop();
  hardwareStroke(KEY_KP1, Qt::Key_1, "1", kNumLockOn);
  hardwareStroke(KEY_A, Qt::Key_A, "A", kNumLockOn | kCapsLockOn);
  sendFromTextArea("b\nC");
  ASSERT_TRUE(spinUntil([&] { return desktop().keysPressed().size() >= 5; }));
  EXPECT_THAT(desktop().keysPressed(),
              ElementsAre(testing::AnyOf('1', XK_KP_1), 'A', 'b', XK_Return, 'C'));
}

TEST_P(RealServer, TheGermanLayoutTypesWhatWasWritten) {
  host_.keyboardLanguage = "German (Germany)";
  connectToDesktop();
  sendFromTextArea("zy@");
  expectTyped("zy@");
  type("zy@");
  tapKey("SESSION_ARROW_KEYS");
  tap("=");
  tap("/");
  expectTyped("zy@=/");
}

// What is typed arrives as it was meant, whatever the server makes of Shift.
class EveryServer : public RealServer {};

INSTANTIATE_TEST_SUITE_P(Session, EveryServer,
                         ::testing::Values(Desk::Rdp, Desk::Vnc, Desk::X11vnc,
                                           Desk::X11vncNoModTweak),
                         ::testing::PrintToStringParamName());

// Punctuation from the text area, and Shift with Tab, an arrow and a letter from the keyboard.
TEST_P(EveryServer, ShiftedCharactersAndShiftedKeysArriveAsTyped) {
  connectToDesktop();
  const std::string text = "Sent Text! A:b @#~|";
  sendFromTextArea(QString::fromStdString(text));
  expectTyped(text);

  hardwareKey(true, KEY_LEFTSHIFT, Qt::Key_Shift);
  hardwareStroke(KEY_TAB, Qt::Key_Backtab);
  hardwareStroke(KEY_LEFT, Qt::Key_Left);
  hardwareStroke(KEY_C, Qt::Key_C, "C");
  hardwareKey(false, KEY_LEFTSHIFT, Qt::Key_Shift);
  ASSERT_TRUE(keysSettle(3));
  EXPECT_THAT(desktop().keysPressed(), ElementsAre(XK_ISO_Left_Tab, XK_Left, 'C'));
  for (const DesktopEvent& event : desktop().events(Kind::KeyDown)) {
    EXPECT_TRUE(event.shift || event.code == XK_Shift_L) << std::hex << event.code;
  }
}

// Shift+Tab goes back a field by every road, whether the server lets go of a held Shift for a plain
// Tab or knows no ISO_Left_Tab, and Tab alone goes on.
class ShiftTab : public RealServer {};

INSTANTIATE_TEST_SUITE_P(Session, ShiftTab,
                         ::testing::Values(Desk::Vnc, Desk::X11vnc, Desk::X11vncNoModTweak,
                                           Desk::Qemu),
                         ::testing::PrintToStringParamName());

TEST_P(ShiftTab, GoesBackByEitherShiftAndWithCtrlOrAltWhileTabAloneGoesOn) {
  struct Modifier {
    int kernelCode;
    int key;
  };
  const Modifier leftShift{KEY_LEFTSHIFT, Qt::Key_Shift};
  const Modifier rightShift{KEY_RIGHTSHIFT, Qt::Key_Shift};
  const std::vector<Modifier> roads[] = {{leftShift},
                                         {rightShift},
                                         {{KEY_LEFTCTRL, Qt::Key_Control}, leftShift},
                                         {{KEY_LEFTALT, Qt::Key_Alt}, rightShift},
                                         {}};
  connectToDesktop();
  for (const std::vector<Modifier>& held : roads) {
    for (const Modifier& key : held) hardwareKey(true, key.kernelCode, key.key);
    hardwareStroke(KEY_TAB, held.empty() ? Qt::Key_Tab : Qt::Key_Backtab);
    std::for_each(held.rbegin(), held.rend(),
                  [&](const Modifier& key) { hardwareKey(false, key.kernelCode, key.key); });
  }
  tapKey("SESSION_KEYBOARD");
  tap("Function keys");
  tap("Tab");
  tapKey("DONE");

  if (qemu_) {
    const std::string expected =
        "+shift +tab -tab -shift +shift +tab -tab -shift +ctrl +shift +tab -tab -shift -ctrl "
        "+alt +shift +tab -tab -shift -alt +tab -tab +tab -tab";
    return expectConsoleKeys(expected);
  }
  ASSERT_TRUE(keysSettle(6));
  EXPECT_THAT(desktop().keysPressed(),
              ElementsAre(XK_ISO_Left_Tab, XK_ISO_Left_Tab, XK_ISO_Left_Tab, XK_ISO_Left_Tab,
                          XK_Tab, XK_Tab));
  std::vector<std::string> tabs;
  for (const DesktopEvent& event : desktop().events(Kind::KeyDown)) {
    if (event.code != XK_ISO_Left_Tab && event.code != XK_Tab) continue;
    tabs.push_back(std::string(event.shift ? "shift" : "") + (event.control ? "+ctrl" : "") +
                   (event.alt ? "+alt" : ""));
  }
  EXPECT_THAT(tabs, ElementsAre("shift", "shift", "shift+ctrl", "shift+alt", "", ""));
}

// Each server turns keysyms into keys its own way. Both Shift keys held and one let go still hold
// Shift for Left; a German keyboard's '+', which a US desktop types with Shift, held across a click
// goes up before the click and down again when the local keyboard repeats it, and nothing stays
// down.
class HeldKeys : public RealServer {};

INSTANTIATE_TEST_SUITE_P(Session, HeldKeys,
                         ::testing::Values(Desk::Vnc, Desk::X11vnc, Desk::X11vncNoModTweak,
                                           Desk::X0vnc, Desk::Qemu),
                         ::testing::PrintToStringParamName());

TEST_P(HeldKeys, TwoShiftsAndACharacterAcrossAClickGoOutAsHeld) {
  connectToDesktop();
  hardwareKey(true, KEY_LEFTSHIFT, Qt::Key_Shift);
  hardwareKey(true, KEY_RIGHTSHIFT, Qt::Key_Shift);
  hardwareKey(false, KEY_LEFTSHIFT, Qt::Key_Shift);
  hardwareStroke(KEY_LEFT, Qt::Key_Left);
  hardwareKey(false, KEY_RIGHTSHIFT, Qt::Key_Shift);
  hardwareKey(true, KEY_RIGHTBRACE, Qt::Key_Plus, "+");
  QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, inWindow({20, 30}));
  hardwareRepeat(KEY_RIGHTBRACE, Qt::Key_Plus, "+");
  hardwareKey(false, KEY_RIGHTBRACE, Qt::Key_Plus, "+");

  if (qemu_) {
    return expectConsoleKeys(
        "+shift +left -left -shift +shift +equal -equal -shift +shift +equal "
        "-equal -shift");
  }
  ASSERT_TRUE(keysSettle(3));
  EXPECT_THAT(desktop().keysPressed(), ElementsAre(XK_Left, '+', '+'));
  for (const DesktopEvent& event : desktop().events(Kind::KeyDown)) {
    EXPECT_TRUE(event.shift || event.code == XK_Shift_L) << std::hex << event.code;
  }
  const std::vector<DesktopEvent> events = desktop().events();
  const auto click = std::ranges::find(events, Kind::ButtonDown, &DesktopEvent::kind);
  ASSERT_NE(click, events.end());
  EXPECT_FALSE(click->shift);
  const auto plusUps = [](auto begin, auto end) {
    return std::count_if(begin, end, [](const DesktopEvent& event) {
      return event.kind == Kind::KeyUp && event.code == '+';
    });
  };
  EXPECT_EQ(plusUps(events.begin(), click), 1);
  EXPECT_EQ(plusUps(click, events.end()), 1);
}

// Two characters held with a Shift of their own, across a click each, are let go of once each: a
// virtual machine's console passes a release of a key that is up on to its guest.
TEST_P(HeldKeys, TwoCharactersHeldAcrossAClickEachAreLetGoOnce) {
  connectToDesktop();
  hardwareKey(true, KEY_RIGHTBRACE, Qt::Key_Plus, "+");
  QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, inWindow({20, 30}));
  hardwareKey(true, KEY_2, Qt::Key_At, "@");
  QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, inWindow({20, 30}));
  hardwareKey(false, KEY_RIGHTBRACE, Qt::Key_Plus, "+");
  hardwareKey(false, KEY_2, Qt::Key_At, "@");
  hardwareStroke(KEY_A, Qt::Key_A, "a");

  if (qemu_) return expectConsoleKeys("+shift +equal -equal -shift +shift +2 -2 -shift +a -a");
  ASSERT_TRUE(keysSettle(3));
  EXPECT_THAT(desktop().keysPressed(), ElementsAre('+', '@', 'a'));
  EXPECT_EQ(desktop().events(Kind::KeyUp).size(), desktop().events(Kind::KeyDown).size());
}

// A Russian keyboard's `Ф`, whose character is beyond Latin-1, goes as its US key with the Shift as
// held, and a letter typed after it still arrives as typed: a small letter sent with Shift held
// made a server lock its Caps Lock for good.
TEST_P(HeldKeys, ALetterBeyondLatin1WithShiftLeavesTheNextLetterAsTyped) {
  connectToDesktop();
  hardwareKey(true, KEY_LEFTSHIFT, Qt::Key_Shift);
  hardwareStroke(KEY_A, QChar(u'Ф').unicode(), QString(u'Ф'));
  hardwareKey(false, KEY_LEFTSHIFT, Qt::Key_Shift);
  hardwareStroke(KEY_X, Qt::Key_X, "x");

  if (qemu_) return expectConsoleKeys("+shift +a -a -shift +x -x");
  expectTyped("Ax");
}

// Each printable character arrives as it was typed, from a keyboard of any layout with or without
// its Shift held and from the text area, whatever the server does with Shift. Servers with an X key
// table type '<' by the key left of Z, where Shift makes it '>'.
class KeyboardCharacters : public RealServer {
 protected:
  // Over VNC the key's position plays no part: the character that the layout gave does.
  void strokes(const std::string& characters) {
    for (const char character : characters) {
      const QChar typed(character);
      hardwareStroke(KEY_102ND, typed.toUpper().unicode(), typed);
    }
  }
  void holdShift(bool held) { hardwareKey(held, KEY_LEFTSHIFT, Qt::Key_Shift); }
  void holdLess(bool held) { hardwareKey(held, KEY_COMMA, Qt::Key_Less, "<"); }
};

INSTANTIATE_TEST_SUITE_P(Session, KeyboardCharacters,
                         ::testing::Values(Desk::Vnc, Desk::X11vnc, Desk::X11vncNoModTweak,
                                           Desk::X0vnc, Desk::Qemu),
                         ::testing::PrintToStringParamName());

// Where the console of a virtual machine is given characters from.
enum class Road { Keyboard, TextArea };

// What that console, which shows no text, must be given for `characters` typed with the Shift that
// `held` says: the keys of a US keyboard, by the console's names for them. A keyboard's '<' without
// Shift is the key left of Z; the text area's is Shift with the key of ','.
std::string consoleKeys(const std::string& characters, bool held, Road road = Road::Keyboard) {
  struct Row {
    std::string_view plain;
    std::string_view shifted;
    std::vector<std::string> names;
  };
  static const Row kRows[] = {
      {"1234567890-=",
       "!@#$%^&*()_+",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "minus", "equal"}},
      {"qwertyuiop[]",
       "QWERTYUIOP{}",
       {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "bracket_left", "bracket_right"}},
      {"asdfghjkl;'",
       "ASDFGHJKL:\"",
       {"a", "s", "d", "f", "g", "h", "j", "k", "l", "semicolon", "apostrophe"}},
      {"zxcvbnm,./", "ZXCVBNM<>?", {"z", "x", "c", "v", "b", "n", "m", "comma", "dot", "slash"}},
      {"`\\", "~|", {"grave_accent", "backslash"}},
  };
  std::string keys = held ? "+shift" : "";
  const auto add = [&](const std::string& key) { keys += (keys.empty() ? "" : " ") + key; };
  for (const char character : characters) {
    if (character == '<' && !held && road == Road::Keyboard) {
      add("+less");
      add("-less");
      continue;
    }
    for (const Row& row : kRows) {
      const size_t plain = row.plain.find(character);
      const size_t shifted = row.shifted.find(character);
      if (plain == std::string_view::npos && shifted == std::string_view::npos) continue;
      const std::string& name = row.names[std::min(plain, shifted)];
      const bool shift = shifted != std::string_view::npos && !held;
      if (shift) add("+shift");
      add("+" + name);
      add("-" + name);
      if (shift) add("-shift");
    }
  }
  if (held) add("-shift");
  return keys;
}

TEST_P(KeyboardCharacters, EveryPrintableOneArrivesAsTyped) {
  std::string printable;
  for (char character = '!'; character <= '~'; ++character) printable += character;
  const std::string shifted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ>?AB<>?<A";
  const std::string text = printable + "<>";
  // A keyboard's presses do not wait for room in the ring, so each part has to arrive first.
  std::string expected;
  const auto received = [&] { return qemu_ ? qemu_->keys() : desktop().typedText(); };
  const auto arrives = [&](const std::string& typed, const std::string& keys) {
    expected += qemu_ ? (expected.empty() ? "" : " ") + keys : typed;
    return spinUntil([&] { return received().size() >= expected.size(); });
  };
  connectToDesktop();
  strokes(printable);
  ASSERT_TRUE(arrives(printable, consoleKeys(printable, false)));
  holdShift(true);
  strokes(shifted);
  holdShift(false);
  ASSERT_TRUE(arrives(shifted, consoleKeys(shifted, true)));
  sendFromTextArea(QString::fromStdString(text));
  ASSERT_TRUE(arrives(text, consoleKeys(text, false, Road::TextArea)));
  // The system keyboard: a word that its input method commits, then a key that it sends by text.
  tapKey("SESSION_KEYBOARD");
  QInputMethodEvent commit;
  commit.setCommitString("a<>");
  QApplication::sendEvent(QApplication::focusWidget(), &commit);
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent softKey(type, Qt::Key_Less, {}, 0, 0, 0, "<");
    QApplication::sendEvent(QApplication::focusWidget(), &softKey);
  }
  EXPECT_TRUE(arrives("a<><", consoleKeys("a<><", false, Road::TextArea)));
  EXPECT_EQ(received(), expected);
}

// A '<' typed with Shift held arrives as '<', also while it repeats, and leaves no Shift held when
// the Shift is let go before it; with Ctrl held, it goes with the Shift as held.
TEST_P(KeyboardCharacters, ALessWithShiftHeldArrivesAsTypedAndAShortcutKeepsItsShift) {
  connectToDesktop();
  holdShift(true);
  holdLess(true);
  hardwareRepeat(KEY_COMMA, Qt::Key_Less, "<");
  hardwareRepeat(KEY_COMMA, Qt::Key_Less, "<");
  holdLess(false);
  strokes("A");
  holdLess(true);
  holdShift(false);
  holdLess(false);
  strokes("a");
  hardwareKey(true, KEY_LEFTCTRL, Qt::Key_Control);
  holdShift(true);
  hardwareStroke(KEY_COMMA, Qt::Key_Less, "<");
  holdShift(false);
  hardwareKey(false, KEY_LEFTCTRL, Qt::Key_Control);

  if (qemu_) {
    const std::string expected =
        "+shift +comma +comma +comma -comma +a -a +comma -shift -comma +a -a "
        "+ctrl +shift +comma -comma -shift -ctrl";
    return expectConsoleKeys(expected);
  }
  // The X server takes the press of a key that is down already as none.
  ASSERT_TRUE(keysSettle(5));
  std::vector<uint32_t> keys = desktop().keysPressed();
  keys.pop_back();
  EXPECT_THAT(keys, ElementsAre('<', 'A', '<', 'a'));
  const DesktopEvent shortcut = desktop().events(Kind::KeyDown).back();
  EXPECT_TRUE(shortcut.shift && shortcut.control) << std::hex << shortcut.code;
}

// A click while Shift and '<' are held, which lets the Shift go on the desktop, is a Shift-click.
class HeldLess : public KeyboardCharacters {};

INSTANTIATE_TEST_SUITE_P(Session, HeldLess,
                         ::testing::Values(Desk::Vnc, Desk::X11vnc, Desk::X11vncNoModTweak,
                                           Desk::X0vnc),
                         ::testing::PrintToStringParamName());

TEST_P(HeldLess, AClickMeanwhileGoesWithTheUsersShift) {
  connectToDesktop();
  holdShift(true);
  holdLess(true);
  QTest::mouseClick(window().windowHandle(), Qt::LeftButton, Qt::ShiftModifier, inWindow({20, 30}));
  holdLess(false);
  holdShift(false);
  ASSERT_TRUE(spinUntil([&] { return !desktop().events(Kind::ButtonUp).empty(); }));
  const DesktopEvent click = desktop().events(Kind::ButtonDown).front();
  EXPECT_TRUE(click.shift);
  EXPECT_TRUE(keysSettle(1));
}

// A keyboard's keys, sent with its Shift as held, type right on a desktop of its own layout, also
// on servers that add no Shift; so does the text area's '<' and '>'.
class KeyboardLayouts : public KeyboardCharacters {};

INSTANTIATE_TEST_SUITE_P(Session, KeyboardLayouts,
                         ::testing::Values(Desk::Vnc, Desk::X11vnc, Desk::X11vncNoModTweak,
                                           Desk::X0vnc),
                         ::testing::PrintToStringParamName());

TEST_P(KeyboardLayouts, AKeyboardTypesAsOnADesktopOfItsOwnLayout) {
  // A letter that the layout puts on another key than a US one does: until the server has learnt
  // of the layout, it arrives as another.
  struct Layout {
    const char* name;
    char letter;
    std::string shifted;
  };
  const Layout layouts[] = {{"de", 'z', "'/;=>"}, {"fr", 'q', "1234567890"}};
  connectToDesktop();
  for (const Layout& layout : layouts) {
    screen().setLayout(layout.name);
    ASSERT_TRUE(spinUntil([&] {
      strokes({layout.letter});
      const bool typed = spinUntil([&] { return !desktop().typedText().empty(); }) &&
                         desktop().typedText() == std::string{layout.letter};
      // A key that went down before the server took up the layout may never come up, as the
      // server lets go of another; the letter does, after whatever an earlier try left.
      if (typed) {
        EXPECT_TRUE(spinUntil([&] {
          const DesktopEvent last = desktop().events().back();
          return last.kind == Kind::KeyUp && last.code == static_cast<uint32_t>(layout.letter);
        }));
      }
      desktop().clearEvents();
      return typed;
    })) << layout.name;
    holdShift(true);
    strokes(layout.shifted);
    holdShift(false);
    strokes("<");
    expectTyped(layout.shifted + "<");
    // The text area types as a US keyboard does, and these two keys such a layout has too.
    sendFromTextArea("<>");
    expectTyped("<>");
  }
}

// A VNC session through a tap, which shows the messages themselves, on servers of which some add
// the Shift that a character needs and another does not.
class RecordedVnc : public RealServer {
 protected:
  RecordedVnc() { host_.port = wire_.port(); }

  // The client's key events, as "+ffe1 +41 -41 -ffe1" for each stroke that ends with no key held.
  std::vector<std::string> keyStrokes() const {
    const std::string sent = wire_.fromClient();
    ByteReader in(asBytes(sent));
    in.skip(12 + 16 + 1);  // the version, the password's answer and the shared flag
    std::vector<std::string> strokes;
    std::string stroke;
    std::set<uint32_t> held;
    while (in.ok() && !in.empty()) {
      switch (in.u8()) {
        case 0: in.skip(3 + 16); break;  // SetPixelFormat
        case 2:                          // SetEncodings
          in.skip(1);
          in.skip(4 * in.u16be());
          break;
        case 3: in.skip(9); break;  // FramebufferUpdateRequest
        case 5: in.skip(5); break;  // PointerEvent
        case 6:                     // ClientCutText
          in.skip(3);
          in.skip(in.u32be());
          break;
        case 4: {
          const bool down = in.u8() != 0;
          in.skip(2);
          const uint32_t keysym = in.u32be();
          if (!in.ok()) break;
          stroke += stringPrintf("%s%c%x", stroke.empty() ? "" : " ", down ? '+' : '-', keysym);
          if (down) {
            held.insert(keysym);
          } else {
            held.erase(keysym);
          }
          if (held.empty()) strokes.push_back(std::exchange(stroke, {}));
          break;
        }
        default: ADD_FAILURE() << "a message the test does not know"; return strokes;
      }
    }
    return strokes;
  }

  TcpTap wire_{server().port()};
};

INSTANTIATE_TEST_SUITE_P(Session, RecordedVnc,
                         ::testing::Values(Desk::Vnc, Desk::X11vnc, Desk::X11vncNoModTweak),
                         ::testing::PrintToStringParamName());

// Text from the text area goes out as a US keyboard types it, Shift_L and all.
TEST_P(RecordedVnc, TextFromTheTextAreaGoesOutAsFromAHardwareKeyboard) {
  struct Key {
    QString character;
    bool shift;
    int kernelCode;
    int key;
  };
  const Key keys[] = {
      {"A", true, KEY_A, Qt::Key_A},
      {"a", false, KEY_A, Qt::Key_A},
      {":", true, KEY_SEMICOLON, Qt::Key_Colon},
      {";", false, KEY_SEMICOLON, Qt::Key_Semicolon},
      {"!", true, KEY_1, Qt::Key_Exclam},
      {"1", false, KEY_1, Qt::Key_1},
      {"@", true, KEY_2, Qt::Key_At},
      {"é", false, KEY_2, Qt::Key_Eacute},
      {"~", true, KEY_GRAVE, Qt::Key_AsciiTilde},
      {"`", false, KEY_GRAVE, Qt::Key_QuoteLeft},
      {"|", true, KEY_BACKSLASH, Qt::Key_Bar},
      {"\\", false, KEY_BACKSLASH, Qt::Key_Backslash},
  };
  connectToDesktop();
  QString text;
  for (const Key& key : keys) text += key.character;
  sendFromTextArea(text);
  ASSERT_TRUE(spinUntil([&] { return keyStrokes().size() >= std::size(keys); }));
  for (const Key& key : keys) {
    if (key.shift) hardwareKey(true, KEY_LEFTSHIFT, Qt::Key_Shift);
    hardwareStroke(key.kernelCode, key.key, key.character);
    if (key.shift) hardwareKey(false, KEY_LEFTSHIFT, Qt::Key_Shift);
  }
  ASSERT_TRUE(spinUntil([&] { return keyStrokes().size() >= 2 * std::size(keys); }));
  const std::vector<std::string> strokes = keyStrokes();
  for (size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_EQ(strokes[i], strokes[std::size(keys) + i]) << keys[i].character.toStdString();
  }
  expectTyped((text + text).toStdString());
}

// The panel's Win key stands for Ctrl+Esc. Both are let go before the next text starts, so that
// none of its letters goes out with them; what the remote side then makes of an Escape is its own.
TEST_P(RealServer, TheWinKeyOfTheFunctionPanelIsLetGoBeforeTheTextThatFollows) {
  connectToDesktop();
  tapKey("SESSION_KEYBOARD");
  tapKey("SESSION_FUNCTION_KEYS");
  QWidget* win = nullptr;
  for (QWidget* key : first<KeyPad>()->findChildren<QWidget*>()) {
    if (key->accessibleName() == "Win") win = key;
  }
  tap(win);
  const std::string text = "echo ready-to-go";
  sendFromTextArea(QString::fromStdString(text));
  ASSERT_TRUE(spinUntil([&] { return desktop().typedText().size() >= text.size(); }));
  ASSERT_TRUE(keysSettle(0));  // and the last letter has come up

  // "+^Esc" is Escape pressed while Control is held.
  const auto name = [](uint32_t keysym) -> std::string {
    if (keysym == XK_Control_L) return "Ctrl";
    if (keysym == XK_Escape) return "Esc";
    return std::string(1, static_cast<char>(keysym));
  };
  std::string received;
  for (const DesktopEvent& event : desktop().events()) {
    if (event.kind == Kind::KeyDown) {
      received += "+" + std::string(event.control ? "^" : "") + name(event.code) + " ";
    } else if (event.kind == Kind::KeyUp) {
      received += "-" + name(event.code) + " ";
    }
  }
  std::string expected = "+Ctrl +^Esc -Esc -Ctrl ";
  for (const char letter : text) expected += std::string("+") + letter + " -" + letter + " ";
  EXPECT_EQ(received, expected);
}

TEST_P(RealServer, TheSnapshotAndTheWindowEqualTheRemoteScreen) {
  connectToDesktop();
  const Picture picture = noisyPicture(640, 480);
  desktop().paint(picture);
  const QImage expected(reinterpret_cast<const uchar*>(picture.pixels.data()), 640, 480,
                        QImage::Format_RGB32);
  const auto equals = [&](const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB555) ==
           expected.convertToFormat(QImage::Format_RGB555);
  };
  ASSERT_TRUE(spinUntil([&] { return equals(remote().snapshot()); }));
  EXPECT_TRUE(equals(remote().myScrollViewSubView()->grab().toImage()));

  remote().zoomToggle();
  chooseFromMenu(localized("DESKTOP_SNAPSHOT_TEXT"));
  answer("OK");
  EXPECT_EQ(alertMessage(), localized("SNAPSHOT_COMPLETION_ALERT"));
  const QFileInfoList saved = QDir(platform::picturesFolder()).entryInfoList(QDir::Files);
  ASSERT_EQ(saved.size(), 1);
  EXPECT_TRUE(equals(QImage(saved.front().filePath())));
}

// Holds every paint of the remote desktop, once the session's thread runs, until its first
// picture is in, as a loaded machine does whose main thread that thread overtakes.
class OvertakenPainting : public QObject {
 public:
  explicit OvertakenPainting(std::function<bool()> pictureIn) : pictureIn_(std::move(pictureIn)) {
    qApp->installEventFilter(this);
  }
  ~OvertakenPainting() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && qobject_cast<SurfaceView*>(watched) && gConnectedFlag)
      (void)waitUntil(pictureIn_, 3s);
    return false;
  }

 private:
  std::function<bool()> pictureIn_;
};

// While the connecting indicator is up it takes the keys, so the desktop stays dimmed under it
// even when the first picture comes before the indicator; once it has gone, a key arrives.
TEST_P(RealServer, TheDesktopStaysDimmedWhileTheConnectingIndicatorTakesTheKeys) {
  constexpr QRgb kGreen = 0x00FF00;
  desktop().paint(solidPicture(640, 480, kGreen));
  const auto pictureIn = [&] {
    return screen_->gRV() && (remote().snapshot().pixel(10, 10) & 0xF8F8F8) == (kGreen & 0xF8F8F8);
  };
  const auto indicatorUp = [&] {
    const ui::Overlay* top = window().topOverlay();
    return top && top->level() == ui::Overlay::Level::Progress;
  };
  // The green at a corner of the desktop, in each frame under the indicator that shows it there.
  std::vector<int> greens;
  {
    const OvertakenPainting overtaken(pictureIn);
    setCurrentHost(host_);
    stack_->pushViewController(screen_);  // at once: a slide still going would cover the fade
    settle();
    ui::setAnimationsEnabled(true);
    skip(600ms);  // the computer is looked up, and the session starts
    bool appeared = false;
    ASSERT_TRUE(spinUntil([&] {
      if (!indicatorUp()) return appeared;
      appeared = true;
      const QRgb pixel = window().grab().toImage().pixel(inWindow({10, 10}));
      if (qRed(pixel) < 64 && qBlue(pixel) < 64) greens.push_back(qGreen(pixel));
      return false;
    }));
  }
  ui::setAnimationsEnabled(false);
  ASSERT_TRUE(pictureIn());
  // The scrim takes the green to about 220; a picture of the desktop undimmed would fade from 255.
  ASSERT_THAT(greens, testing::Not(testing::IsEmpty()));
  EXPECT_THAT(greens, Each(testing::Lt(232)));
  hardwareStroke(KEY_K, Qt::Key_K, "k");
  expectTyped("k");
}

TEST_P(RealServer, AKilledServerGivesOneAlertAndThenTheList) {
  connectToDesktop();
  server().kill();
  ASSERT_TRUE(waitForAlert());
  const char* reason = rdp_ ? "RDP_SESSION_DISCONNECTED_TEXT" : "SESSION_DISCONNECTED_TEXT";
  EXPECT_THAT(alertMessage().toStdString(), StartsWith(localized(reason).toStdString()));
  answer("OK");
  skip(5s);
  EXPECT_TRUE(isAtList());
  EXPECT_FALSE(alert());
  EXPECT_FALSE(gConnectedFlag);
}

TEST_P(RealServer, TwentyRoundsLeaveNothingBehind) {
  std::pair<size_t, size_t> afterFirstRound;
  const auto threadsAndDescriptors = [] {
    // Qt paints with a pool that grows as it sees fit; this empties it.
    QThreadPool::globalInstance()->waitForDone();
    return std::pair(entriesIn("/proc/self/task"), entriesIn("/proc/self/fd"));
  };
  for (int round = 0; round < 20 && !HasFailure(); ++round) {
    connect(host_);
    chooseFromMenu("Disconnect");
    EXPECT_TRUE(isAtList());
    EXPECT_TRUE(spinUntil([] { return !gConnectedFlag; }));
    EXPECT_FALSE(alert());
    if (round == 0) afterFirstRound = threadsAndDescriptors();
  }
  EXPECT_TRUE(spinUntil([&] {
    const auto now = threadsAndDescriptors();
    return now.first <= afterFirstRound.first && now.second <= afterFirstRound.second;
  }));
}

class EitherProtocol : public SessionTest, public ::testing::WithParamInterface<Protocol> {};

INSTANTIATE_TEST_SUITE_P(Session, EitherProtocol, ::testing::Values(Protocol::Rdp, Protocol::Vnc),
                         ::testing::PrintToStringParamName());

TEST_P(EitherProtocol, CancelWhileConnectingReturnsAtOnceAndTheNextStartIsNotStuck) {
  ScriptedServer silent(ScriptedServer::staySilent);
  open(loopbackHost(GetParam(), silent.port()));
  tap("Cancel");
  EXPECT_TRUE(isAtList());

  bool started = false;
  screen_->whenSessionHasEnded([&] { started = !gConnectedFlag; });
  EXPECT_TRUE(spinUntil([&] { return started && silent.openConnections() == 0; }));
  skip(30s);
  EXPECT_FALSE(alert());
  EXPECT_FALSE(screen_->gRV());
}

TEST_P(EitherProtocol, ARefusedConnectionIsExplainedAndNotTriedAgain) {
  open(loopbackHost(GetParam(), freePort()));
  ASSERT_TRUE(waitForAlert());
  EXPECT_THAT(alertMessage().toStdString(),
              StartsWith(localized("COULD_NOT_CONNECT_TO_SERVER").toStdString()));
  answer("OK");
  skip(5s);
  settle();
  EXPECT_TRUE(isAtList());
  EXPECT_FALSE(screen_->gRV());
}

class NlaPrompt : public SessionTest {
 protected:
  void openWithWrongPassword() {
    ConnectionLoginInfo host = loopbackHost(Protocol::Rdp, server_.port());
    host.password = "wrong";
    host.nla = true;
    open(host);
    ASSERT_TRUE(spinUntil([&] { return sees("Submit"); }));
    EXPECT_FALSE(alert());
  }

  void submit(const QString& password) {
    fill("User Name", "user");
    fill("Password", password);
    tap("Submit");
  }

  TrustedAuthority trusted_;
  NlaServer server_{{.password = "sécret€"}};
};

TEST_F(NlaPrompt, AWrongPasswordAsksAgainAndTheRightOneConnects) {
  setUpForm(kPhonePortrait);
  openWithWrongPassword();
  submit(QString(256, u'x'));
  EXPECT_THAT(alertMessage().toStdString(), HasSubstr("too long"));
  answer("OK");
  submit("still wrong");
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertMessage(), localized("NLA_INVALID_CREDENTIALS"));
  answer("OK");

  submit("sécret€");
  ASSERT_TRUE(spinUntil([&] { return !screen_->spinnerSpinning(); }));
  EXPECT_FALSE(alert());
  EXPECT_FALSE(screen_->modalViewController());
  EXPECT_EQ(remote().screenSize(), QSize(640, 480));
}

TEST_F(NlaPrompt, EveryWayOutReleasesTheWaitingThread) {
  const std::function<void()> waysOut[] = {
      [&] { tap("Cancel"); },
      [&] { screen_->exitView(); },
      [&] {
        submit("still wrong");
        if (alert()) answer("OK");
        tap("Cancel");
      },
  };
  for (const auto& leave : waysOut) {
    openWithWrongPassword();
    leave();
    ASSERT_TRUE(spinUntil([] { return !gConnectedFlag; }));
    EXPECT_TRUE(isAtList());
    EXPECT_FALSE(window().topOverlay());
  }
}

}  // namespace
}  // namespace zerb::test
