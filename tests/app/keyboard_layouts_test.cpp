// The built program typing over VNC from a local keyboard of one layout onto a desktop of the same
// layout, by real keys on its own display.
//
// Servers that add no Shift of their own press the first key of their table that has the keysym,
// with the Shifts as sent. On a US, German or French desktop the key left of Z types `<` without
// Shift and `>` with it; on a UK or Brazilian one it types `\` and `|`, and `<` is only Shift with
// the key of `,`.
#include <gmock/gmock.h>

#include <optional>
#include <sstream>

#include "support/app/app_test.h"
#include "support/app/running_program.h"
#include "support/paths.h"
#include "support/rfb_tap.h"
#include "ui/theme.h"

namespace zerb::test {
namespace {

constexpr uint32_t kRemoteDesktop = 0x00FF00;
// The key left of Z, by its keycode, which no layout moves.
constexpr const char* kLeftOfZ = "94";
constexpr uint32_t kKeysymLeft = 0xFF51;
// Below the keysyms of modifiers and of keys such as Tab and Left.
constexpr uint32_t kFirstKeysymOfNoCharacter = 0xFE00;

// Xtigervnc, which is its own X server; x11vnc as it comes, and without its modifier tweaks;
// x0vncserver.
enum class Desk { Vnc, X11vnc, X11vncNoModTweak, X0vnc };

void PrintTo(Desk desk, std::ostream* out) {
  constexpr const char* kNames[] = {"Vnc", "X11vnc", "X11vncNoModTweak", "X0vnc"};
  *out << kNames[static_cast<size_t>(desk)];
}

// What a test asks of the desktop and of the program's own display.
struct Layouts {
  // The desktop's, such as "gb", or "us,ru" for two, and its variant.
  std::string desktop;
  std::string variant = {};
  // The local keyboard's, when it is not the desktop's.
  std::string local = {};
  // Whether the server leaves the desktop free to repeat a held key.
  bool repeats = false;
};

// A desktop of a given layout behind one of those servers, which has read its key table in it.
class LayoutDesk {
 public:
  LayoutDesk(Desk desk, const Layouts& layouts) {
    if (desk == Desk::Vnc) {
      vnc_.emplace(VncOptions{.password = "secret"});
      vnc_->setLayout(layouts.desktop, layouts.variant);
    } else if (desk == Desk::X0vnc) {
      x0vnc_.emplace(layouts.desktop, layouts.variant);
    } else {
      x11vnc_.emplace(X11vncOptions{.password = "secret",
                                    .modTweak = desk == Desk::X11vnc,
                                    .layout = layouts.desktop,
                                    .variant = layouts.variant,
                                    .repeat = layouts.repeats});
    }
    desktop().paint(solidPicture(640, 480, kRemoteDesktop));
  }

  uint16_t port() const {
    if (vnc_) return vnc_->port();
    return x0vnc_ ? x0vnc_->port() : x11vnc_->port();
  }
  XServer& screen() {
    if (vnc_) return *vnc_;
    return x0vnc_ ? x0vnc_->screen() : x11vnc_->screen();
  }
  XDesktop& desktop() { return screen().desktop(); }

 private:
  std::optional<VncServer> vnc_;
  std::optional<X11vncServer> x11vnc_;
  std::optional<X0vncServer> x0vnc_;
};

class LocalLayout : public testing::TestWithParam<Desk> {
 protected:
  // Starts the program with its display in `layout` on a saved computer whose desktop has the
  // same layout, and waits for that desktop.
  void connect(const std::string& layout) { connect(Layouts{.desktop = layout}); }

  void connect(const Layouts& layouts) {
    desk_.emplace(GetParam(), layouts);
    settleProfile({localComputer(ConnectionKind::Vnc, "Desk", computerPort())});
    program_.emplace(profile_.path());
    ASSERT_TRUE(waitUntil([&] { return program_->shows(ui::theme::kAccent.rgb() & RGB_MASK); }))
        << "no list";
    // Once the program is listening, so that it hears of the change before any key.
    program_->screen().setLayout(layouts.local.empty() ? layouts.desktop : layouts.local,
                                 layouts.local.empty() ? layouts.variant : "");
    program_->xdotool(
        {"search", "--onlyvisible", "--class", "tessaravund", "windowfocus", "--sync"});
    press("Tab Return");  // Connect
    // Only when the connecting indicator has gone is the desktop undimmed.
    ASSERT_TRUE(waitUntil([&] { return program_->find(kRemoteDesktop).width() == 640; }))
        << "no desktop";
    // The desktop shows undimmed only once it takes the keys.
    press("k");
    ASSERT_TRUE(waitUntil([&] { return desk_->desktop().typedText() == "k"; }))
        << "the first key did not reach the desktop";
    desk_->desktop().clearEvents();
  }

  void quit() {
    program_->closeWindow();
    EXPECT_EQ(program_->process().wait(), 0);
    program_.reset();
  }

  // `keys` are xdotool's names, with spaces between them.
  void press(const std::string& keys) {
    std::vector<std::string> arguments = {"key", "--delay", "0"};
    std::istringstream names(keys);
    for (std::string key; names >> key;) arguments.push_back(key);
    program_->xdotool(arguments);
  }

  // Types into the text area, by way of the toolbar, and sends what it holds.
  void sendFromTextArea(const std::string& text) {
    // The keyboard button, then the text area's own, which lies before the keyboard's toolbar.
    press("ctrl+alt+Home Right Return ctrl+alt+Home Left Return");
    program_->xdotool({"type", "--delay", "0", text});
    press("Tab Tab Tab Return");  // past its close and Clear buttons to Send
  }

  // Changes the desktop's layout and the local one to UK during the session. Once both the program
  // and the server have taken up the new table, which a `@` from the UK layout's key shows, Shift
  // with `,` types `<`.
  void changeBothToUk() {
    desk_->screen().setLayout("gb");
    program_->screen().setLayout("gb");
    ASSERT_TRUE(waitUntil([&] {
      press("shift+apostrophe x");
      return typedUpTo("x") == "@x";
    })) << "the layouts were not taken up";
    press("shift+comma x");
    EXPECT_EQ(typedUpTo("x"), "<x");
  }

  // What the desktop has typed once its last character has arrived, which is then forgotten.
  std::string typedUpTo(std::string_view last) {
    XDesktop& desktop = desk_->desktop();
    const bool arrived = waitUntil([&] { return desktop.typedText().ends_with(last); });
    std::string typed = desktop.typedText();
    desktop.clearEvents();
    return arrived ? typed : typed + " (and no " + std::string(last) + ")";
  }

  // The port that the saved computer names, once the desktop is up.
  virtual uint16_t computerPort() { return desk_->port(); }

  TestProfile profile_;
  std::optional<LayoutDesk> desk_;
  std::optional<RunningProgram> program_;
};

INSTANTIATE_TEST_SUITE_P(Program, LocalLayout,
                         testing::Values(Desk::Vnc, Desk::X11vnc, Desk::X11vncNoModTweak,
                                         Desk::X0vnc),
                         testing::PrintToStringParamName());

// A keyboard's `<`, `>`, `\` and `|` and the text area's `<` and `>` arrive as typed, whichever key
// and Shift the layout gives them, and so do characters that a US keyboard types with another
// Shift: a UK `#`, a German `+` and `#`, a French `&`, `"`, `(` and `1`, a Japanese `@` and `"`;
// and those that take AltGr, a German `@` and `{`, a French `#` and `@`, a Czech `<`, `>`, `@` and
// `#`. Each ends on a letter, which tells that the rest has arrived.
TEST_P(LocalLayout, KeysAndTextArriveAsTypedOnADesktopOfTheSameLayout) {
  struct Row {
    std::string layout;
    std::string keys;
    std::string typed;
    std::string text;
  };
  const std::string leftOfZ = std::string(kLeftOfZ) + " shift+" + kLeftOfZ;
  const Row rows[] = {
      {"gb", "shift+comma shift+period " + leftOfZ + " numbersign x", "<>\\|#x", "a<b>#c"},
      {"br", "shift+comma shift+period " + leftOfZ + " x", "<>\\|x", "a<b>c"},
      {"us", leftOfZ + " shift+comma shift+period x", "<><>x", "a<b>c"},
      {"de", leftOfZ + " plus numbersign at braceleft x", "<>+#@{x", "a<b>+#;@{c"},
      {"fr", leftOfZ + " ampersand quotedbl parenleft shift+ampersand numbersign at x",
       "<>&\"(1#@x", "a<b>&(1#@c"},
      {"jp", "shift+comma shift+period at shift+2 x", "<>@\"x", "a<b>@\"c"},
      {"cz", "less greater at numbersign x", "<>@#x", "a<b>@#;c"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.layout);
    ASSERT_NO_FATAL_FAILURE(connect(row.layout));
    press(row.keys);
    EXPECT_EQ(typedUpTo("x"), row.typed);
    sendFromTextArea(row.text);
    EXPECT_EQ(typedUpTo("c"), row.text);
    quit();
  }
}

// The local layout and the desktop's change to UK during a session.
TEST_P(LocalLayout, ALayoutChangedDuringASessionIsTakenUp) {
  ASSERT_NO_FATAL_FAILURE(connect("us"));
  press(std::string(kLeftOfZ) + " x");
  EXPECT_EQ(typedUpTo("x"), "<x");

  ASSERT_NO_FATAL_FAILURE(changeBothToUk());
  quit();
}

// Servers that add no modifier of their own, on which the Shift and AltGr that the program sends
// decide the character.
class LocalLayoutAsSent : public LocalLayout {
 protected:
  // The keys of characters that went down on the desktop after the first press of `button`.
  size_t charactersAfterButton(uint32_t button) {
    const std::vector<DesktopEvent> events = desk_->desktop().events();
    const auto pressed = std::ranges::find_if(events, [&](const DesktopEvent& event) {
      return event.kind == DesktopEvent::Kind::ButtonDown && event.code == button;
    });
    return static_cast<size_t>(std::ranges::count_if(pressed, events.end(), [](const auto& event) {
      return event.kind == DesktopEvent::Kind::KeyDown && event.code < kFirstKeysymOfNoCharacter;
    }));
  }
};

INSTANTIATE_TEST_SUITE_P(Program, LocalLayoutAsSent,
                         testing::Values(Desk::X11vncNoModTweak, Desk::X0vnc),
                         testing::PrintToStringParamName());

// A key whose character has no Latin-1 keysym goes as its key, with the Shift as held, and the
// desktop of the same layout types the character from it: Czech `ěščřž` on the keys 2 to 6, and
// Russian `б`, `Ю`, `№`, `ж` and `Ж` on the keys of `,`, `.`, `3` and `;`, with the Russian layout
// of two put in force on both displays.
TEST_P(LocalLayoutAsSent, KeysOfCharactersBeyondLatin1ArriveAsTyped) {
  // It types a keysym only by a key that gives it in the layout in force with the modifiers as
  // held, and a Czech keyboard has `2` only with Shift.
  if (GetParam() == Desk::X0vnc) GTEST_SKIP() << "x0vncserver types no US keysym of such a key";
  struct Row {
    std::string layout;
    unsigned group;
    // Key codes, which stay where they are whichever layout is in force.
    std::string keys;
    std::string typed;
    std::string last;
  };
  const Row rows[] = {
      {"cz", 0, "11 12 13 14 15 53", "ěščřžx", "x"},
      {"us,ru", 1, "59 Shift_L+60 Shift_L+12 47 Shift_L+47 53", "бЮ№жЖч", "ч"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.layout);
    ASSERT_NO_FATAL_FAILURE(connect(row.layout));
    desk_->screen().lockGroup(row.group);
    program_->screen().lockGroup(row.group);
    program_->screen().pressKeys(row.keys);
    EXPECT_EQ(typedUpTo(row.last), row.typed);
    quit();
  }
}

// The user holds a character's key with Shift or AltGr until the desktop repeats it, and clicks or
// turns the wheel a step. The desktop goes on typing that character as the local keyboard repeats
// it, never its key with the user's modifiers alone, and once the keys are let go none stays down.
TEST_P(LocalLayoutAsSent, AClickOrAWheelStepKeepsTheCharacterOfAHeldKey) {
  struct Row {
    std::string layout;
    std::string modifier;
    std::string key;
    uint32_t character;
  };
  const Row rows[] = {{"us", "shift", "comma", '<'}, {"de", "ISO_Level3_Shift", "q", '@'}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.layout);
    ASSERT_NO_FATAL_FAILURE(connect(Layouts{.desktop = row.layout, .repeats = true}));
    // Faster on the desktop, which would type a wrong character between two local repeats.
    desk_->desktop().repeatHeldKeys(100, 50);
    program_->screen().desktop().repeatHeldKeys(400, 4);
    const QPoint middle = program_->find(kRemoteDesktop).center();
    program_->xdotool(
        {"mousemove", "--sync", std::to_string(middle.x()), std::to_string(middle.y())});
    XDesktop& desktop = desk_->desktop();
    for (const uint32_t button : {1, 4}) {  // the left button, then the wheel up
      SCOPED_TRACE(button);
      desktop.clearEvents();
      program_->xdotool({"keydown", row.modifier, row.key});
      EXPECT_TRUE(waitUntil([&] {
        return std::ranges::count(desktop.keysPressed(), row.character) >= 2;
      })) << "the desktop did not repeat the key";
      program_->xdotool({"click", std::to_string(button)});
      EXPECT_TRUE(waitUntil([&] { return charactersAfterButton(button) >= 3; }))
          << "the key did not go on repeating after the button";
      program_->xdotool({"keyup", row.key, row.modifier});
      EXPECT_TRUE(waitUntil([&] { return desktop.keysHeld().empty(); }))
          << testing::PrintToString(desktop.keysHeld()) << " stayed down";
      EXPECT_THAT(desktop.keysPressed(), testing::Each(row.character));
    }
    quit();
  }
}

// A virtual keyboard's key map, one key for each character on one level, counts as none: the
// program sends each character with the Shift that a US keyboard gives it, from the keyboard and
// from the text area. A layout's map that replaces it counts again, as a UK `<` that takes Shift
// shows. The text area opens by keys that such a map lacks, before the map is loaded.
TEST_P(LocalLayoutAsSent, AKeyMapOfOneLevelTypesAsAUsKeyboard) {
  const std::string keymap = sourcePath("tests/support/data/one_level_keymap.xkb");
  ASSERT_NO_FATAL_FAILURE(connect("us"));
  program_->screen().loadKeymap(keymap);
  press("less greater numbersign at quotedbl x");
  EXPECT_EQ(typedUpTo("x"), "<>#@\"x");

  ASSERT_NO_FATAL_FAILURE(changeBothToUk());
  quit();

  ASSERT_NO_FATAL_FAILURE(connect("us"));
  press("ctrl+alt+Home Right Return ctrl+alt+Home Left Return");
  program_->screen().loadKeymap(keymap);
  program_->xdotool({"type", "--delay", "0", "a<b>c"});
  press("Tab Tab Tab Return");
  EXPECT_EQ(typedUpTo("c"), "a<b>c");
  quit();
}

// With both Shift keys held and either let go, the desktop still has Shift with Left, until the
// other is let go too.
TEST_P(LocalLayoutAsSent, ShiftStaysDownUntilBothShiftKeysAreLetGo) {
  ASSERT_NO_FATAL_FAILURE(connect("us"));
  XDesktop& desktop = desk_->desktop();
  for (const auto& [first, second] : {std::pair{"Shift_L", "Shift_R"}, {"Shift_R", "Shift_L"}}) {
    SCOPED_TRACE(first);
    program_->screen().pressKeys("+Shift_L +Shift_R -" + std::string(first) + " Left -" + second);
    ASSERT_TRUE(waitUntil([&] { return !desktop.keysPressed().empty(); })) << "no Left";
    const std::vector<DesktopEvent> lefts = desktop.events(DesktopEvent::Kind::KeyDown);
    const auto left = std::ranges::find(lefts, kKeysymLeft, &DesktopEvent::code);
    ASSERT_NE(left, lefts.end());
    EXPECT_TRUE(left->shift);
    EXPECT_TRUE(waitUntil([&] { return desktop.keysHeld().empty(); }))
        << testing::PrintToString(desktop.keysHeld()) << " stayed down";
    desktop.clearEvents();
  }
  quit();
}

// A character that the layout has only on the fourth level, with Shift and AltGr: a Brazilian
// `^` from the text area, and a US international `"` from the keyboard and from the text area.
TEST_P(LocalLayoutAsSent, CharactersOfTheFourthLevelArriveAsTyped) {
  struct Row {
    std::string layout;
    std::string variant;
    std::string keys;
    std::string typed;
    std::string text;
  };
  const Row rows[] = {
      {"br", "", "", "", "^x"},
      {"us", "intl", "ISO_Level3_Shift+shift+48 x", "\"x", "\"x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.layout + row.variant);
    ASSERT_NO_FATAL_FAILURE(connect(Layouts{.desktop = row.layout, .variant = row.variant}));
    if (!row.keys.empty()) {
      press(row.keys);
      EXPECT_EQ(typedUpTo("x"), row.typed);
    }
    sendFromTextArea(row.text);
    EXPECT_EQ(typedUpTo("x"), row.text);
    quit();
  }
}

// The local keyboard has two layouts, and the user puts the second in force during the session,
// that of the desktop. Its table is then the one that counts: Shift with the key of `,` types a UK
// `<`, and Shift with 2 a US `@`, which the first layouts, US and German, type otherwise.
TEST_P(LocalLayoutAsSent, ALayoutPutInForceDuringASessionIsTakenUp) {
  struct Row {
    std::string desktop;
    std::string local;
    std::string keys;
    std::string typed;
  };
  const Row rows[] = {
      {"gb", "us,gb", "Shift_L+59 53", "<x"},
      {"us", "de,us", "Shift_L+11 53", "@x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.local);
    ASSERT_NO_FATAL_FAILURE(connect(Layouts{.desktop = row.desktop, .local = row.local}));
    program_->screen().lockGroup(1);
    program_->screen().pressKeys(row.keys);
    EXPECT_EQ(typedUpTo("x"), row.typed);
    quit();
  }
}

// The program reached through a tap, which reads on the wire what it sends. A desktop cannot show
// that a key was let go twice: its X server drops the release of a key that is up.
class KeysOnTheWire : public LocalLayout {
 protected:
  uint16_t computerPort() override { return tap_.emplace(desk_->port()).port(); }

  // How often `keysym` went down, or up, on the wire from event `from` on.
  size_t pressesOf(uint32_t keysym, size_t from) { return count(keysym, true, from); }
  size_t releasesOf(uint32_t keysym, size_t from) { return count(keysym, false, from); }

  size_t count(uint32_t keysym, bool down, size_t from) {
    const std::vector<RfbInput> input = tap_->input();
    return static_cast<size_t>(std::count_if(
        input.begin() + static_cast<ptrdiff_t>(std::min(from, input.size())), input.end(),
        [&](const RfbInput& each) {
          return each.kind == RfbInput::Kind::Key && each.down == down && each.keysym == keysym;
        }));
  }

  std::string wireSince(size_t from) {
    const std::vector<RfbInput> input = tap_->input();
    return describe(std::span(input).subspan(std::min(from, input.size())));
  }

  std::optional<RfbTap> tap_;
};

INSTANTIATE_TEST_SUITE_P(Program, KeysOnTheWire,
                         testing::Values(Desk::Vnc, Desk::X11vnc, Desk::X11vncNoModTweak,
                                         Desk::X0vnc),
                         testing::PrintToStringParamName());

// In one session, whose layouts change on both displays, the user holds a character's key with
// the modifier that the layout types it with until the desktop repeats it, and clicks; holds a
// second as well, before the first repeats, and clicks again; lets go of both, and types a letter,
// which marks the end. A character that the program sends with a Shift or AltGr of its own, or
// with the held Shift let go, is let go of at the click, and so both are up on the desktop when
// the user lets go of them. On the wire each key is let go of only while it is down, and at the
// end none is down and no button; on the desktop none is held.
TEST_P(KeysOnTheWire, EveryKeyHeldAcrossTwoClicksIsLetGoOnce) {
  struct Key {
    // The key code, and the keysym that goes on the wire for it.
    std::string code;
    uint32_t keysym;
    // Whether every server types it; x0vncserver types no US keysym of a Russian letter's key.
    bool typedEverywhere = true;
  };
  // Keys for which the program sends `sent` once it has taken up a layout, and the desktop ends on
  // `typed` once its server has. x11vnc reads its table again a while after a change, and lets go
  // of a key held across that by the key of the new table, leaving the old one down.
  struct Probe {
    std::string keys;
    uint32_t sent = 0;
    std::string typed;
  };
  struct Row {
    std::string layout;
    unsigned group = 0;
    // None for the layout that the session starts with.
    Probe probe;
    // The key code held with both keys, if any.
    std::string modifier;
    Key first;
    Key second;
    // The desktop US, and the program's display the key map of one level.
    bool oneLevelMap = false;
  };
  constexpr const char* kShift = "50";
  constexpr const char* kAltGr = "108";
  const Row rows[] = {
      // Shift with `,` types `<`, which goes with the held Shift let go; `>` goes with it held.
      {"us", 0, {}, kShift, {"59", '<'}, {"60", '>'}},
      // AltGr is added for `²` and `³`, the Latin-1 characters of its third level.
      {"gb", 0, {"Shift_L+48", '@', "@"}, kAltGr, {"11", 0xB2}, {"12", 0xB3}},
      // AltGr is added for `@` and `{`.
      {"de", 0, {"20", 0xDF, "ß"}, kAltGr, {"24", '@'}, {"16", '{'}},
      // AltGr is added for `°` and `&`.
      {"cz", 0, {"10", '+', "+"}, kAltGr, {"52", 0xB0}, {"54", '&'}},
      // Nothing is added or let go: the letter `Ф` goes as the capital of its US keysym, and `,`
      // with the Shift as held.
      {"us,ru", 1, {"61 10", '.', "1"}, kShift, {"38", 'A', false}, {"61", ','}},
      // A Shift is added for `@` and for `>`, each on a key of its own, of one level.
      {"us", 0, {"164", '@', "@"}, "", {"164", '@'}, {"162", '>'}, true},
  };
  ASSERT_NO_FATAL_FAILURE(connect(Layouts{.desktop = "us", .repeats = true}));
  const QPoint middle = program_->find(kRemoteDesktop).center();
  program_->xdotool(
      {"mousemove", "--sync", std::to_string(middle.x()), std::to_string(middle.y())});
  XDesktop& desktop = desk_->desktop();
  XServer& local = program_->screen();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.oneLevelMap ? "one level" : row.layout);
    const size_t from = tap_->input().size();
    if (!row.probe.keys.empty()) {
      desk_->screen().setLayout(row.layout);
      if (row.oneLevelMap) {
        local.loadKeymap(sourcePath("tests/support/data/one_level_keymap.xkb"));
      } else {
        local.setLayout(row.layout);
      }
      if (row.group != 0) {
        desk_->screen().lockGroup(row.group);
        local.lockGroup(row.group);
      }
      ASSERT_TRUE(waitUntil([&] {
        // A probe that x11vnc took across its reading of the new table left the old key down.
        for (const int code : desktop.keysHeld()) {
          desk_->screen().pressKeys("-" + std::to_string(code));
        }
        const size_t sent = tap_->input().size();
        local.pressKeys(row.probe.keys + " space");
        return typedUpTo(" ").ends_with(row.probe.typed + " ") &&
               pressesOf(row.probe.sent, sent) > 0;
      })) << "the layouts were not taken up: "
          << wireSince(from);
    }
    // Faster on the desktop, which would type a wrong character between two local repeats. Slow
    // locally, so that the second key goes down before the first repeats after the click.
    desktop.repeatHeldKeys(100, 50);
    local.desktop().repeatHeldKeys(400, 1);

    for (const Key* key : {&row.first, &row.second}) {
      SCOPED_TRACE(key->code);
      const size_t held = tap_->input().size();
      desktop.clearEvents();
      const bool withModifier = key == &row.first && !row.modifier.empty();
      local.pressKeys((withModifier ? "+" + row.modifier + " +" : "+") + key->code);
      EXPECT_TRUE(waitUntil([&] { return pressesOf(key->keysym, held) >= 2; }))
          << "the local keyboard did not repeat the key: " << wireSince(held);
      if (key->typedEverywhere || GetParam() != Desk::X0vnc) {
        EXPECT_TRUE(waitUntil([&] { return desktop.keysPressed().size() >= 2; }))
            << "the desktop did not repeat the key";
      }
      program_->xdotool({"click", "1"});
    }
    local.pressKeys("-" + row.first.code + " -" + row.second.code +
                    (row.modifier.empty() ? "" : " -" + row.modifier) + " x");
    EXPECT_TRUE(waitUntil([&] { return releasesOf('x', from) > 0; }))
        << "the letter did not arrive: " << wireSince(from);
    const std::vector<RfbInput> input = tap_->input();
    EXPECT_EQ(inputFaults(std::span(input).subspan(from)), "") << wireSince(from);
    EXPECT_TRUE(waitUntil([&] { return desktop.keysHeld().empty(); }))
        << testing::PrintToString(desktop.keysHeld()) << " stayed down";
  }
  EXPECT_EQ(tap_->unreadable(), "");
  quit();
}

}  // namespace
}  // namespace zerb::test
