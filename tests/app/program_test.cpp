// The built program, started as a user starts it.
#include <X11/keysym.h>
#include <gmock/gmock.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "model/settings_access.h"
#include "platform/profile.h"
#include "support/app/app_test.h"
#include "support/app/running_program.h"
#include "support/paths.h"
#include "support/scripted_server.h"

namespace zerb {
namespace {

using test::RunningProgram;
using test::waitUntil;
using testing::HasSubstr;

// The tests tell what the window is showing by looking for these exact colours, so the two must
// differ.
constexpr uint32_t kIntroductionCard = 0xFFFFFF;
constexpr uint32_t kRemoteDesktop = 0xFF00FF;

// Gives each test its own profile, server and connection file. Members are built in the order of
// their declaration, before the constructor's body runs: wire_ needs the port of server_, and
// file_ the folder of elsewhere_, so neither pair can be swapped.
class Program : public testing::Test {
 protected:
  Program() {
    test::settleProfile({});
    server_.desktop().paint(test::solidPicture(640, 480, kRemoteDesktop));
    // The port is that of wire_, not of server_, so that expectOrderlyEnd() can count the
    // connections. The stream is a temporary that closes with this statement, so the file is
    // complete before a program reads it.
    std::ofstream(file_) << "full address:s:127.0.0.1\nserver port:i:" << wire_.port()
                         << "\nusername:s:ada\ntessaravund password:s:secret"
                         << "\ndesktopwidth:i:640\ndesktopheight:i:480\n";
  }

  // Waits for the exit first, so that the output compared is the whole of it. The tap may notice
  // the closing later than the process ends, hence the polling.
  void expectOrderlyEnd(RunningProgram& program) {
    EXPECT_EQ(program.process().wait(), 0);
    EXPECT_EQ(program.process().output(), "");
    EXPECT_TRUE(waitUntil([&] { return wire_.openConnections() == 0; }));
    profile_.restart();
    EXPECT_TRUE(ConnectionManagerHelper::getSettingsItem(setting::kTerminateTime));
  }

  test::TestProfile profile_;
  test::TrustedAuthority authority_;
  test::RdpServer server_;
  test::TcpTap wire_{server_.port()};
  test::TempDir elsewhere_;
  const std::string file_ = elsewhere_.path() + "/desk.RDP";
};

TEST_F(Program, OpensAFileFromAColdStartAndEndsInOrderOnSigterm) {
  RunningProgram program(profile_.path(), {file_});
  ASSERT_TRUE(waitUntil([&] { return program.shows(kRemoteDesktop); }));
  // Sent once the remote picture is on the screen, so that the exit is tested with a session open.
  program.process().signal(SIGTERM);
  expectOrderlyEnd(program);
}

TEST_F(Program, OpensAFileForASecondInstanceAndEndsInOrderWhenClosed) {
  RunningProgram program(profile_.path(), {"--device", "phone"});
  ASSERT_TRUE(waitUntil([&] { return program.shows(kIntroductionCard); }));
  // This second process must end without output, and the picture must then appear through the
  // first, which was started without a file.
  EXPECT_EQ(test::run(program.command({file_})), "");
  ASSERT_TRUE(waitUntil([&] { return program.shows(kRemoteDesktop); }));
  program.closeWindow();
  expectOrderlyEnd(program);
}

TEST_F(Program, PassesARealMouseAndKeyboardToTheRemoteDesktop) {
  using Kind = test::DesktopEvent::Kind;
  RunningProgram program(profile_.path(), {"--device", "tablet", file_});
  program.xdotool({"key", "Num_Lock"});  // before there is a session to pass it on to
  // Only when the connecting indicator has gone is the desktop undimmed.
  QRect shown;
  // The predicate keeps the rectangle it found last, whose corner is the origin for the mouse
  // positions below. 640 is the full width that the file asks for.
  ASSERT_TRUE(waitUntil([&] { return (shown = program.find(kRemoteDesktop)).width() == 640; }));
  // Typed keys go to the window with the focus, so the focus has to be in place before the next
  // command.
  program.xdotool({"search", "--onlyvisible", "--class", "tessaravund", "windowfocus", "--sync"});
  program.xdotool({"mousemove",
                   std::to_string(shown.x() + 123),
                   std::to_string(shown.y() + 45),
                   "click",
                   "1",
                   "click",
                   "2",
                   "click",
                   "3",
                   "click",
                   "4",
                   "key",
                   "a",
                   "shift+b",
                   "Tab",
                   "Escape",
                   "Up",
                   "Delete",
                   "F5",
                   "87"});  // 87: the number pad's 1

  test::XDesktop& desktop = server_.desktop();
  // The clicks were sent before the keys, so the button events are read below without another
  // wait. Asking for at least 8 lets a surplus key reach the exact comparison instead of timing
  // out.
  EXPECT_TRUE(waitUntil([&] { return desktop.keysPressed().size() >= 8; }));
  // Shift shows only in the capital B. XK_KP_1 depends on the Num Lock pressed before the session:
  // without it the same key would give XK_KP_End.
  EXPECT_THAT(desktop.keysPressed(),
              testing::ElementsAre('a', 'B', XK_Tab, XK_Escape, XK_Up, XK_Delete, XK_F5, XK_KP_1));
  std::vector<uint32_t> buttons;
  for (const test::DesktopEvent& press : desktop.events(Kind::ButtonDown)) {
    EXPECT_EQ(QPoint(press.x, press.y), QPoint(123, 45));
    buttons.push_back(press.code);
  }
  EXPECT_THAT(buttons, testing::ElementsAre(1, 2, 3, 4));
  EXPECT_EQ(desktop.events(Kind::ButtonUp).size(), buttons.size());
}

TEST_F(Program, AFileWithoutASizeFollowsTheWindowAndLeavesItsPasswordNowhere) {
  const std::string file = elsewhere_.path() + "/sizeless.rdp";
  // Distinctive enough that a match in the profile's files can't be chance.
  const std::string password = "only-in-the-file-5813";
  // A lone carriage return ends the user name's line as the others' ends do.
  std::ofstream(file) << "full address:s:127.0.0.1\r\nserver port:i:" << wire_.port()
                      << "\r\nusername:s:ada\rtessaravund password:s:" << password
                      << "\r\ndesktopwidth:i:1024\r\n";
  RunningProgram program(profile_.path(), {"--device", "tablet", file});
  ASSERT_TRUE(waitUntil([&] { return program.shows(kRemoteDesktop); }));

  // The server gives its desktop the size that the session asked for.
  std::istringstream geometry(test::run({.argv = {"xdotool", "getdisplaygeometry"},
                                         .env = {{"DISPLAY", server_.screen().display()}}}));
  // These stay 0 if no geometry can be read, and the comparisons then fail.
  int width = 0;
  int height = 0;
  geometry >> width >> height;
  EXPECT_GT(width, height) << width << "x" << height;
  EXPECT_GT(width, RunningProgram::kScreenWidth * 3 / 4);
  program.closeWindow();
  expectOrderlyEnd(program);

  // Shows that the file was taken in, so an empty search below can't be due to an import that
  // never happened. The program has ended by now and writes nothing more.
  EXPECT_TRUE(QFile::exists(platform::inboxFolder() + "/sizeless.rdp"));
  EXPECT_THAT(profile_.filesContaining(QString::fromStdString(password)), testing::IsEmpty());
}

TEST(CommandLine, IsAnsweredWithoutADisplay) {
  const auto start = [](const char* option) {
    // The empty values override what the test run itself may have set, such as a Qt platform that
    // needs no display.
    return test::Command{
        .argv = {test::buildPath("tessaravund"), option},
        .env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}};
  };
  EXPECT_THAT(test::run(start("--help")), HasSubstr("--profile"));
  EXPECT_THAT(test::run(start("--version")), HasSubstr("tessaravund 1."));
  // The exit codes tell the two failures apart: 2 for an unknown option, 1 for a file that can't
  // be opened without a display.
  EXPECT_EQ(test::Process(start("--bogus")).wait(), 2);
  EXPECT_EQ(test::Process(start("desk.rdp")).wait(), 1);
}

}  // namespace
}  // namespace zerb
