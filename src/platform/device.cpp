#include "platform/device.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <algorithm>
#include <atomic>

namespace zerb::platform {
namespace {

constexpr int kSmallestTabletSide = 600;

std::atomic<std::optional<DeviceKind>> gKind;
std::atomic<bool> gExternalScreenAllowed = false;

DeviceKind measureScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return DeviceKind::Tablet;
  const int shortSide = std::min(screen->size().width(), screen->size().height());
  return shortSide < kSmallestTabletSide ? DeviceKind::Phone : DeviceKind::Tablet;
}

}  // namespace

DeviceKind deviceKind() {
  if (const std::optional<DeviceKind> known = gKind) return *known;
  const DeviceKind measured = measureScreen();
  gKind = measured;
  return measured;
}

void setDeviceKind(std::optional<DeviceKind> kind) {
  gKind = kind;
}

bool isExternalScreenAllowed() {
  return gExternalScreenAllowed;
}
void setExternalScreenAllowed(bool allowed) {
  gExternalScreenAllowed = allowed;
}

QString deviceName() {
  return QSysInfo::machineHostName();
}
QString deviceModel() {
  return isTablet() ? "Tablet" : "Phone";
}
QString systemVersion() {
  return "10.0";
}

}  // namespace zerb::platform
