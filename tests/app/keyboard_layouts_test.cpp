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
#include "ui/theme.h"

namespace zerb::test {
namespace {

constexpr uint32_t kRemoteDesktop = 0x00FF00;
// The key left of Z, by its keycode, which no layout moves.
constexpr const char* kLeftOfZ = "94";

// Xtigervnc, which is its own X server; x11vnc as it comes, and without its modifier tweaks;
// x0vncserver.
enum class Desk { Vnc, X11vnc, X11vncNoModTweak, X0vnc };

void PrintTo(Desk desk, std::ostream* out) {
  constexpr const char* kNames[] = {"Vnc", "X11vnc", "X11vncNoModTweak", "X0vnc"};
  *out << kNames[static_cast<size_t>(desk)];
}

// A desktop of a given layout behind one of those servers, which has read its key table in it.
class LayoutDesk {
 public:
  LayoutDesk(Desk desk, const std::string& layout) {
    if (desk == Desk::Vnc) {
      vnc_.emplace(VncOptions{.password = "secret"});
      vnc_->setLayout(layout);
    } else if (desk == Desk::X0vnc) {
      x0vnc_.emplace(layout);
    } else {
      x11vnc_.emplace(
          X11vncOptions{.password = "secret", .modTweak = desk == Desk::X11vnc, .layout = layout});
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
  void connect(const std::string& layout) {
    desk_.emplace(GetParam(), layout);
    settleProfile({localComputer(ConnectionKind::Vnc, "Desk", desk_->port())});
    program_.emplace(profile_.path());
    ASSERT_TRUE(waitUntil([&] { return program_->shows(ui::theme::kAccent.rgb() & RGB_MASK); }))
        << "no list";
    // Once the program is listening, so that it hears of the change before any key.
    program_->screen().setLayout(layout);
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

  // What the desktop has typed once its last character has arrived, which is then forgotten.
  std::string typedUpTo(char last) {
    XDesktop& desktop = desk_->desktop();
    const bool arrived = waitUntil([&] { return desktop.typedText().ends_with(last); });
    std::string typed = desktop.typedText();
    desktop.clearEvents();
    return arrived ? typed : typed + " (and no " + last + ")";
  }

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
// Shift: a UK `#`, a German `+` and `#`, a French `&`, `"`, `(` and `1`; and those that take AltGr,
// a German `@` and `{`, a French `#` and `@`. Each ends on a letter, which tells that the rest has
// arrived.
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
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.layout);
    ASSERT_NO_FATAL_FAILURE(connect(row.layout));
    press(row.keys);
    EXPECT_EQ(typedUpTo('x'), row.typed);
    sendFromTextArea(row.text);
    EXPECT_EQ(typedUpTo('c'), row.text);
    quit();
  }
}

// The local layout and the desktop's change to UK during a session. Once both the program and the
// server have taken up the new table, which a `@` from the UK layout's key shows, Shift with `,`
// types `<`.
TEST_P(LocalLayout, ALayoutChangedDuringASessionIsTakenUp) {
  ASSERT_NO_FATAL_FAILURE(connect("us"));
  press(std::string(kLeftOfZ) + " x");
  EXPECT_EQ(typedUpTo('x'), "<x");

  desk_->screen().setLayout("gb");
  program_->screen().setLayout("gb");
  ASSERT_TRUE(waitUntil([&] {
    press("shift+apostrophe x");
    return typedUpTo('x') == "@x";
  })) << "the layouts were not taken up";
  press("shift+comma x");
  EXPECT_EQ(typedUpTo('x'), "<x");
  quit();
}

}  // namespace
}  // namespace zerb::test
