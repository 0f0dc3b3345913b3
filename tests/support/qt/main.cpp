#include <gmock/gmock.h>

#include <QApplication>
#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "platform/web_proxy.h"

#include "support/paths.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
  // Tests never open a window on the developer's own display, nor use their session's folder.
  const std::string offscreen =
      "offscreen:configfile=" + zerb::test::sourcePath("tests/support/qt/screens.json");
  qputenv("QT_QPA_PLATFORM",
          qEnvironmentVariable("TESSARAVUND_TEST_PLATFORM", offscreen.c_str()).toUtf8());
  // The child of a death test runs main again and ends without unwinding, so it keeps the folder
  // of its parent, which removes it.
  const bool deathTestChild = std::ranges::any_of(std::span(argv, argc), [](const char* argument) {
    return std::string_view(argument).starts_with("--gtest_internal_run_death_test");
  });
  std::optional<zerb::test::TempDir> runtimeFolder;
  if (!deathTestChild) {
    runtimeFolder.emplace();
    qputenv("XDG_RUNTIME_DIR", runtimeFolder->path().c_str());
    // Otherwise the sound library makes itself a cookie in the developer's own settings.
    qputenv("PULSE_COOKIE", runtimeFolder->file("pulse-cookie").c_str());
  }

  zerb::platform::exemptLoopbackFromWebProxy();
  testing::InitGoogleMock(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
