#include "rdp/client_settings.h"

#include <algorithm>

#include "base/text.h"
#include "desktop/connect_settings.h"
#include "desktop/keyboard_layouts.h"
#include "desktop/surface.h"

namespace zerb {
namespace {

// Servers refuse a smaller desktop.
constexpr int kMinDesktopSide = 200;

uint32_t performanceFlags(const connect_settings& connection) {
  const auto flag = [](int override, bool preference, uint32_t bit) {
    return (override == kKeepPreference ? preference : override != 0) ? bit : 0;
  };
  return flag(connection.disableWallpaper, gPerfWallPaper, kPerfDisableWallpaper) |
         flag(connection.disableWindowDrag, gPerfWinDrag, kPerfDisableWindowDrag) |
         flag(connection.disableMenuAnimations, gPerfMenuAnim, kPerfDisableMenuAnimations) |
         flag(connection.disableThemes, gPerfThemeEnb, kPerfDisableThemes) |
         flag(kKeepPreference, gPerfHQFonts, kPerfEnableFontSmoothing);
}

SoundMode soundMode(const connect_settings& connection) {
  switch (connection.audioMode) {
    case kKeepPreference: break;
    case kAudioOnDevice: return SoundMode::OnDevice;
    case kAudioAtServer: return SoundMode::AtServer;
    default: return SoundMode::Off;
  }
  switch (gSoundQualityPref) {
    case kSoundOff: return SoundMode::Off;
    case kSoundAtServer: return SoundMode::AtServer;
    default: return SoundMode::OnDevice;
  }
}

uint16_t desktopSide(int wanted, uint16_t fallback) {
  return wanted > 0 ? uint16_t(std::clamp(wanted, kMinDesktopSide, kMaxSurfaceSide)) : fallback;
}

}  // namespace

ClientSettings client_init() {
  const connect_settings& connection = TestConnect;
  if (connection.audioMode == kAudioOnDevice) gSoundQualityPref = kSoundAutomatic;

  ClientSettings settings;
  settings.server = rdp_host_port(connection.host, kRdpDefaultPort);
  settings.destination = connection.trustName.empty()
                             ? settings.server
                             : rdp_host_port(connection.trustName, kRdpDefaultPort);
  settings.gatewayHost = connection.gatewayHost;
  settings.user = connection.user;
  settings.password = connection.password;
  settings.domain = connection.domain;
  settings.alternateShell = connection.alternateShell;
  settings.workingDirectory = connection.workingDirectory;
  settings.desktopWidth = desktopSide(connection.desktopWidth, settings.desktopWidth);
  settings.desktopHeight = desktopSide(connection.desktopHeight, settings.desktopHeight);
  if (const KeyboardLayout* layout = gLanguageMap)
    settings.keyboardLayout = layout->windowsLayoutId;
  settings.performanceFlags = performanceFlags(connection);
  settings.soundMode = soundMode(connection);
  settings.console = gConsoleModeEnabled;
  settings.offerMemBlt = gMembltEnabled;
  return settings;
}

TlsPeer rdp_host_port(std::string_view text, uint16_t defaultPort) {
  uint16_t port = defaultPort;
  if (const size_t colon = text.rfind(':'); colon != text.npos) {
    if (const auto number = parseNumber<uint16_t>(text.substr(colon + 1))) {
      port = *number;
      text = text.substr(0, colon);
    }
  }
  if (text.starts_with('[') && text.ends_with(']')) text = text.substr(1, text.size() - 2);
  return {std::string(text), port};
}

}  // namespace zerb
