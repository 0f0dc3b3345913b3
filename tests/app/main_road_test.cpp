// A new user's first hour with the built program, from an empty profile and against real servers.
//
// The forms are worked by keyboard. A change of screens is complete before the next key is read, so
// only what involves a server or the start of the program has to be waited for.
#include <gmock/gmock.h>

#include <QStringList>
#include <optional>

#include "support/app/running_program.h"
#include "support/scripted_server.h"
#include "ui/theme.h"

namespace zerb {
namespace {

using test::waitUntil;

constexpr int kDesktopWidth = 640;
constexpr int kDesktopHeight = 480;

uint32_t rgb(const QColor& colour) {
  return colour.rgb() & RGB_MASK;
}

// A server's desktop, known by its colour, and the wire that leads to it.
struct Computer {
  Computer(test::XDesktop& shown, uint16_t port, uint32_t fill)
      : desktop(shown), wire(port), colour(fill) {
    desktop.paint(test::solidPicture(kDesktopWidth, kDesktopHeight, colour));
  }

  test::XDesktop& desktop;
  test::TcpTap wire;
  const uint32_t colour;
};

class MainRoad : public testing::Test {
 protected:
  void start() {
    program_.emplace(QString::fromStdString(profile_.path()));
    ASSERT_TRUE(waitUntil([&] { return shows(ui::theme::kAccent); })) << "no first screen";
    program_->xdotool(
        {"search", "--onlyvisible", "--class", "tessaravund", "windowfocus", "--sync"});
  }

  void quit() {
    program_->closeWindow();
    EXPECT_EQ(program_->process().wait(), 0);
    EXPECT_EQ(program_->process().output(), "");
  }

  bool shows(const QColor& colour) { return program_->shows(rgb(colour)); }

  // Whether the list's bars span the window, which they do not under a sheet's dimming.
  bool isAtHome() {
    return shows(ui::theme::kBackground) && program_->find(rgb(ui::theme::kNavy)).width() > 1000;
  }

  // `keys` are xdotool's names, with spaces between them.
  void press(const QString& keys) {
    std::vector<std::string> arguments = {"key", "--delay", "0"};
    for (const QString& key : keys.split(' ')) arguments.push_back(key.toStdString());
    program_->xdotool(arguments);
  }

  void type(const std::string& text) { program_->xdotool({"type", "--delay", "0", text}); }

  // Goes down the editor's rows, and gives the one it comes to a value.
  void fill(int rowsDown, const std::string& value) {
    press(QString("Down ").repeated(rowsDown) + "Return ctrl+a");
    type(value);
    press("Return");
  }

  void save() {
    press("shift+Tab Return");
    ASSERT_TRUE(waitUntil([&] { return isAtHome(); })) << "the editor did not close";
  }

  void passTheWelcome() {
    press("Tab Return");  // Connect Manually
    ASSERT_TRUE(waitUntil([&] { return shows(ui::theme::kNavy) && shows(ui::theme::kSurface); }));
    press("Return");  // the information page's OK
    ASSERT_TRUE(waitUntil([&] { return isAtHome(); }));
  }

  void addTheRdpComputer() {
    press("Tab Return Down Down Return Down Return");  // Add Computer, Manual, RDP
    fill(2, "Office");
    fill(1, "127.0.0.1");
    fill(1, "ada");
    fill(1, "secret");
    fill(4, std::to_string(office_.wire.port()));
    save();
  }

  void addTheVncComputer() {
    // Back to +, the logo being on the way, then Manual and VNC.
    press("shift+Tab shift+Tab shift+Tab Return Down Down Return Down Down Return");
    fill(2, "Studio");
    fill(1, "127.0.0.1");
    fill(1, "secret");
    fill(1, std::to_string(studio_.wire.port()));
    save();
  }

  void trustTheCertificate() {
    ASSERT_TRUE(waitUntil([&] {
      return office_.wire.connectionCount() > 0 && !shows(ui::theme::kBackground) &&
             shows(ui::theme::kSurface);
    })) << "no question";
    press("Tab Tab Return");
  }

  // Waits for the desktop, clicks and types on it, and disconnects by the session's menu.
  void workOn(Computer& computer) {
    test::XDesktop& desktop = computer.desktop;
    desktop.clearEvents();
    // It has its own colour only when the connecting indicator has gone.
    QRect shown;
    ASSERT_TRUE(waitUntil([&] {
      shown = program_->find(computer.colour);
      return shown.size() == QSize(kDesktopWidth, kDesktopHeight);
    })) << "no desktop";

    const QPoint spot(123, 45);
    const QPoint onScreen = shown.topLeft() + spot;
    program_->xdotool(
        {"mousemove", std::to_string(onScreen.x()), std::to_string(onScreen.y()), "click", "1"});
    // No letter is doubled: at this speed it would pass for a key that is held down.
    const std::string text = "the quick brown fox.";
    type(text);
    EXPECT_TRUE(waitUntil([&] { return desktop.typedText() == text; })) << desktop.typedText();
    const auto clicks = desktop.events(test::DesktopEvent::Kind::ButtonDown);
    ASSERT_THAT(clicks, testing::SizeIs(1));
    EXPECT_EQ(QPoint(clicks[0].x, clicks[0].y), spot);

    press("ctrl+alt+Home Return Up Return");
    ASSERT_TRUE(waitUntil([&] { return computer.wire.openConnections() == 0 && isAtHome(); }));
  }

  test::RdpServer rdp_{{.width = kDesktopWidth, .height = kDesktopHeight, .keepsItsSize = true}};
  test::VncServer vnc_{{.width = kDesktopWidth, .height = kDesktopHeight, .password = "secret"}};
  Computer office_{rdp_.desktop(), rdp_.port(), 0xFF00FF};
  Computer studio_{vnc_.desktop(), vnc_.port(), 0x00FF00};
  test::TempDir profile_;
  std::optional<test::RunningProgram> program_;
};

TEST_F(MainRoad, LeadsFromTheFirstLaunchToTwoComputersThatAreStillThereNextTime) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(passTheWelcome());

  ASSERT_NO_FATAL_FAILURE(addTheRdpComputer());
  press("Return");  // Connect
  ASSERT_NO_FATAL_FAILURE(trustTheCertificate());
  ASSERT_NO_FATAL_FAILURE(workOn(office_));

  ASSERT_NO_FATAL_FAILURE(addTheVncComputer());
  press("Tab Return");  // Connect, which now stands for the new computer
  ASSERT_NO_FATAL_FAILURE(workOn(studio_));
  quit();

  // Nothing is asked this time: no welcome, no password and no certificate.
  ASSERT_NO_FATAL_FAILURE(start());
  press("Tab Return");
  ASSERT_NO_FATAL_FAILURE(workOn(office_));
  press("shift+Tab shift+Tab Down Return Tab Tab Return");  // past the logo to the second row, then
                                                            // Connect
  ASSERT_NO_FATAL_FAILURE(workOn(studio_));
  quit();
}

}  // namespace
}  // namespace zerb
