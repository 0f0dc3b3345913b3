#include <gmock/gmock.h>

#include <QApplication>

int main(int argc, char** argv) {
  // Tests never open a window on the developer's own display.
  qputenv("QT_QPA_PLATFORM",
          qEnvironmentVariable("TESSARAVUND_TEST_PLATFORM", "offscreen").toUtf8());
  testing::InitGoogleMock(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
