// The program's command line.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/device.h"

namespace zerb::platform {

struct LaunchOptions {
  std::optional<DeviceKind> device;  // Unset: decided by the size of the screen.
  QString profileFolder;             // Absolute; empty for the user's standard folders.
  bool externalScreen = false;
  QString launchReference;  // An absolute path or a URL; empty when none was given.
};

struct CommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, Refuse };
  Action action = Action::Run;
  LaunchOptions options;
  QString error;  // Why the line was refused.
};

// Reads the arguments that follow the program's name. Relative paths and file: URLs become
// absolute paths, so that they keep their meaning when handed to another instance.
CommandLine parseCommandLine(const QStringList& arguments);

// The text that --help prints.
QString usageText();

// Opens the profile and sets up the device as the options say. False when the profile's folders
// cannot be made.
bool applyLaunchOptions(const LaunchOptions& options);

}  // namespace zerb::platform
