/*
 * Takes the program from its arguments to the event loop. main answers requests for help or
 * version, refuses bad arguments and a missing display, and sets up process-wide handling before
 * it creates QApplication. run then applies the launch options and claims the profile; only the
 * first instance goes on to build the delegate and show its window. Failures are reported on
 * stderr and end in a nonzero status.
 */
#include <QApplication>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <thread>

#include "app/z_browser_app_delegate.h"
#include "crypto/tls.h"
#include "platform/command_line.h"
#include "platform/life_cycle.h"
#include "platform/single_instance.h"
#include "platform/version.h"
#include "platform/web_proxy.h"

namespace zerb {
namespace {

constexpr int kUsageError = 2;

int fail(const QString& message, int status = EXIT_FAILURE) {
  std::fprintf(stderr, "tessaravund: %s\n", qPrintable(message));
  return status;
}

bool hasDisplay() {
  constexpr const char* kVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  // One variable that is set and not empty is enough; whether the display answers is not tested.
  return !std::ranges::all_of(kVariables, qEnvironmentVariableIsEmpty);
}

// Qt remarks on desktop services that the program does well without. These remarks have no logging
// category, so only their text tells them from real warnings.
void printUnlessHarmless(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  for (const char* start : {"QStandardPaths: XDG_RUNTIME_DIR not set",
                            "PulseAudioService: pa_context_connect() failed"}) {
    if (text.startsWith(QLatin1String(start))) return;
  }
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

int run(const platform::LaunchOptions& options) {
  if (!platform::applyLaunchOptions(options)) return fail("cannot create the profile's folders");

  platform::SingleInstance instance;
  switch (instance.claim(options.launchReference)) {
    // Only this outcome goes on. After HandedOver the running instance has the launch reference,
    // so leaving counts as success.
    case platform::SingleInstance::Outcome::First: break;
    case platform::SingleInstance::Outcome::HandedOver: return EXIT_SUCCESS;
    case platform::SingleInstance::Outcome::Failed:
      return fail("another instance is using this profile and does not answer");
  }

  // Runs beside the building of the window. The jthread joins when run returns, and being declared
  // before the delegate, it does so after the delegate is destroyed.
  const std::jthread earlySSLInit1(MOCANA_initialize);
  zBrowserAppDelegate delegate(options.launchReference);
  instance.setHandOverHandler([&](const QString& reference) { delegate.takeOver(reference); });
  platform::LifeCycle lifeCycle(delegate);
  delegate.window().show();
  // Has to follow show(), as a widget may have no window handle before its native window is
  // created.
  lifeCycle.watch(delegate.window().windowHandle());
  return QApplication::exec();
}

}  // namespace
}  // namespace zerb

int main(int argc, char** argv) {
  using namespace zerb;
  using Action = platform::CommandLine::Action;

  // Read before Qt starts, so that --help needs no display.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const platform::CommandLine commandLine = platform::parseCommandLine(arguments);
  switch (commandLine.action) {
    case Action::Run: break;
    case Action::Refuse: return fail(commandLine.error + " (see --help)", kUsageError);
    case Action::ShowHelp:
      std::fputs(qPrintable(platform::usageText()), stdout);
      return EXIT_SUCCESS;
    case Action::ShowVersion:
      std::printf("tessaravund %s\n", qPrintable(platform::applicationVersion()));
      return EXIT_SUCCESS;
  }

  // Qt would abort.
  if (!hasDisplay()) return fail("there is no display: set DISPLAY or WAYLAND_DISPLAY");

  // Installed ahead of QApplication, so that remarks made during its construction are filtered
  // too.
  qInstallMessageHandler(printUnlessHarmless);
  // Our own sends never raise it, but those of the libraries may.
  std::signal(SIGPIPE, SIG_IGN);
  platform::exemptLoopbackFromWebProxy();
  const QApplication application(argc, argv);
  QApplication::setApplicationName("Tessaravund");
  QApplication::setDesktopFileName("tessaravund");
  return run(commandLine.options);
}
