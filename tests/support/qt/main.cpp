#include <gmock/gmock.h>

#include <QApplication>

#include "platform/web_proxy.h"

#include "support/paths.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
  // Tests never open a window on the developer's own display, nor use their session's folder.
  const std::string offscreen =
      "offscreen:configfile=" + zerb::test::sourcePath("tests/support/qt/screens.json");
  qputenv("QT_QPA_PLATFORM",
          qEnvironmentVariable("TESSARAVUND_TEST_PLATFORM", offscreen.c_str()).toUtf8());
  const zerb::test::TempDir runtimeFolder;
  qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().c_str());

  zerb::platform::exemptLoopbackFromWebProxy();
  testing::InitGoogleMock(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
