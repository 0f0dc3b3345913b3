// The built program itself, in a real window on an X server of its own.
#pragma once

#include <QRect>
#include <QString>
#include <memory>

#include "support/desktop_servers.h"
#include "support/process.h"

namespace zerb::test {

class RunningProgram {
 public:
  static constexpr int kScreenWidth = 1280;
  static constexpr int kScreenHeight = 800;

  // The program is started with `--profile profileFolder` and the further arguments.
  RunningProgram(const QString& profileFolder, const std::vector<std::string>& arguments = {},
                 QSize screenSize = {kScreenWidth, kScreenHeight});

  // The command that starts another instance on the same profile and screen.
  Command command(const std::vector<std::string>& arguments) const;
  Process& process() { return *process_; }
  // The program's own display, whose keyboard is the local one.
  XServer& screen() { return screen_; }

  // Whether a good part of the screen has this colour, 0xRRGGBB, by now.
  bool shows(uint32_t colour);
  // The smallest rectangle of the screen around everything of this colour.
  QRect find(uint32_t colour);
  // Runs xdotool on the program's screen and gives its output.
  std::string xdotool(std::vector<std::string> arguments);
  // Asks the window to close, as a window manager does.
  void closeWindow();

 private:
  std::string profileFolder_;
  TempDir runtimeFolder_;
  XvfbServer screen_;
  std::unique_ptr<Process> process_;
};

}  // namespace zerb::test
