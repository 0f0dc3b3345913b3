#include "platform/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QUrl>

#include "platform/files.h"
#include "platform/profile.h"

namespace zerb::platform {
namespace {

CommandLine refuse(const QString& error) {
  return {.action = CommandLine::Action::Refuse, .options = {}, .error = error};
}

// A file URL that names no file stays as it is typed, for the program to refuse wherever it
// arrives.
QString absoluteReference(const QString& argument) {
  const QUrl url(argument);
  if (QFileInfo::exists(argument) || url.scheme().isEmpty()) {
    return QFileInfo(argument).absoluteFilePath();
  }
  return url.isLocalFile() && !holdsNul(argument) ? pathOfFileUrl(url) : argument;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.addOption({"device", {}, "kind"});
  parser.addOption({"profile", {}, "folder"});
  parser.addOption(QCommandLineOption("external-screen"));
  parser.addOption(QCommandLineOption(QStringList{"h", "help"}));
  parser.addOption(QCommandLineOption("version"));
  if (!parser.parse(QStringList("tessaravund") + arguments)) return refuse(parser.errorText());

  CommandLine line;
  if (parser.isSet("version")) line.action = CommandLine::Action::ShowVersion;
  if (parser.isSet("help")) line.action = CommandLine::Action::ShowHelp;
  if (parser.isSet("device")) {
    const QString kind = parser.value("device");
    if (kind != "phone" && kind != "tablet") return refuse("The device must be phone or tablet.");
    line.options.device = kind == "phone" ? DeviceKind::Phone : DeviceKind::Tablet;
  }
  if (parser.isSet("profile")) {
    if (parser.value("profile").isEmpty()) return refuse("The profile folder must not be empty.");
    line.options.profileFolder = QFileInfo(parser.value("profile")).absoluteFilePath();
  }
  line.options.externalScreen = parser.isSet("external-screen");

  const QStringList references = parser.positionalArguments();
  if (references.size() > 1) return refuse("Only one file or URL can be opened.");
  if (!references.value(0).isEmpty()) {
    line.options.launchReference = absoluteReference(references.first());
  }
  return line;
}

QString usageText() {
  return "Usage: tessaravund [options] [FILE.rdp | URL]\n"
         "A touch-first remote-desktop client.\n"
         "\n"
         "  --device phone|tablet  Use this layout, whatever the size of the screen.\n"
         "  --profile DIR          Keep settings, computers and documents in DIR.\n"
         "  --external-screen      Offer to mirror sessions on a second screen.\n"
         "  -h, --help             Show this text.\n"
         "  --version              Show the version.\n";
}

bool applyLaunchOptions(const LaunchOptions& options) {
  setDeviceKind(options.device);
  setExternalScreenAllowed(options.externalScreen);
  return openProfile(options.profileFolder);
}

}  // namespace zerb::platform
