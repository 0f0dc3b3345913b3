// What the next session is to connect to, and how. The main thread fills these in before it starts
// the protocol thread, which only reads them. Texts are UTF-8 and are never cut.
#pragma once

#include <atomic>
#include <string>

namespace zerb {

// An override with this value leaves the application's preference in force.
inline constexpr int kKeepPreference = -1;

// Values of connect_settings::audioMode.
inline constexpr int kAudioOnDevice = 0;
inline constexpr int kAudioAtServer = 1;
inline constexpr int kAudioOff = 2;

struct connect_settings {
  std::string host;  // with ":port"
  std::string user;
  std::string password;
  std::string domain;
  std::string gatewayHost;  // empty: no gateway
  std::string workingDirectory;
  std::string alternateShell;
  int desktopWidth = 0;
  int desktopHeight = 0;
  // 1 turns the feature off, 0 turns it on.
  int disableWallpaper = kKeepPreference;
  int disableWindowDrag = kKeepPreference;
  int disableMenuAnimations = kKeepPreference;
  int disableThemes = kKeepPreference;
  int audioMode = kKeepPreference;
  bool nla = false;
  bool peerToPeer = false;
  // The real destination as "host:port", when `host` is a local proxy or tunnel: what the server's
  // certificate is checked against and pinned under. Empty for a direct connection.
  std::string trustName;
};

inline connect_settings TestConnect;

// Connect to the console session.
inline std::atomic<bool> gConsoleModeEnabled = false;

// The password of a VNC host.
inline std::string g_vncPassword;

// The application's preferences, copied from the settings at launch and at every session start.

// Values of gSoundQualityPref.
inline constexpr int kSoundOff = 0;
inline constexpr int kSoundLow = 1;
inline constexpr int kSoundMedium = 2;
inline constexpr int kSoundHigh = 3;
inline constexpr int kSoundAutomatic = 4;
inline constexpr int kSoundAtServer = 5;
inline std::atomic<int> gSoundQualityPref = kSoundMedium;

// True sets the performance flag. The first four turn a feature off; the last turns smoothing on.
inline std::atomic<bool> gPerfWallPaper = false;  // 0x01
inline std::atomic<bool> gPerfWinDrag = false;    // 0x02
inline std::atomic<bool> gPerfMenuAnim = false;   // 0x04
inline std::atomic<bool> gPerfThemeEnb = false;   // 0x08
inline std::atomic<bool> gPerfHQFonts = false;    // 0x80

// Offer the MemBlt drawing order and its bitmap cache.
inline std::atomic<bool> gMembltEnabled = true;

// The device's speed class. Everything that this program runs on is in the fastest.
inline constexpr int gDeviceBogoSpeed = 3;

}  // namespace zerb
