#include "support/app/running_program.h"

#include <algorithm>

#include "support/paths.h"

namespace zerb::test {

RunningProgram::RunningProgram(const QString& profileFolder,
                               const std::vector<std::string>& arguments, QSize screenSize)
    : profileFolder_(profileFolder.toStdString()),
      screen_(screenSize.width(), screenSize.height()) {
  screen_.desktop();  // its backdrop must come first, to lie beneath the program's window
  process_ = std::make_unique<Process>(command(arguments));
}

Command RunningProgram::command(const std::vector<std::string>& arguments) const {
  Command command{.argv = {buildPath("tessaravund"), "--profile", profileFolder_},
                  .env = {{"DISPLAY", screen_.display()},
                          {"QT_QPA_PLATFORM", "xcb"},
                          {"XDG_RUNTIME_DIR", ""},
                          {"TMPDIR", runtimeFolder_.path()},  // where Qt then makes one

                          {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}}};
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  return command;
}

bool RunningProgram::shows(uint32_t colour) {
  constexpr int kEnoughPixels = 5000;
  return std::ranges::count(screen_.desktop().dump().pixels, colour) >= kEnoughPixels;
}

QRect RunningProgram::find(uint32_t colour) {
  const Picture picture = screen_.desktop().dump();
  QRect found;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.at(x, y) == colour) found |= QRect(x, y, 1, 1);
    }
  }
  return found;
}

std::string RunningProgram::xdotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "xdotool");
  return run({.argv = arguments, .env = {{"DISPLAY", screen_.display()}}});
}

void RunningProgram::closeWindow() {
  const std::string window = xdotool({"search", "--onlyvisible", "--class", "tessaravund"});
  screen_.desktop().askToClose(std::stoul(window));
}

}  // namespace zerb::test
