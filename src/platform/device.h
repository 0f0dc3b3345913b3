// What kind of device the program runs on. There is one answer for the whole program.
#pragma once

#include <QString>
#include <optional>

namespace zerb::platform {

enum class DeviceKind : char { Phone, Tablet };

// A phone when the primary screen's short side is under 600 logical pixels, unless overridden.
// The first call must come from the main thread; later ones may come from any.
DeviceKind deviceKind();
inline bool isTablet() {
  return deviceKind() == DeviceKind::Tablet;
}

// Overrides the kind; nullopt goes back to measuring the screen. Screens that already exist keep
// their layout.
void setDeviceKind(std::optional<DeviceKind> kind);

// Whether a second screen may be used to mirror a session (--external-screen).
bool isExternalScreenAllowed();
void setExternalScreenAllowed(bool allowed);

// The name that this machine goes by: its host name.
QString deviceName();

// "Phone" or "Tablet".
QString deviceModel();

// The version of this device layer as dotted numbers; fixed.
QString systemVersion();

}  // namespace zerb::platform
