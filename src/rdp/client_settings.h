// The settings of one connection attempt, gathered from the connection and the preferences.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/trust.h"
#include "rdp/rdp.h"

namespace zerb {

inline constexpr uint16_t kRdpDefaultPort = 3389;

// The keyboard that we claim to have.
inline constexpr uint32_t kEnhancedKeyboard = 4;
inline constexpr uint32_t kFunctionKeyCount = 12;

enum class SoundMode { AtServer, OnDevice, Off };

// Performance flags, as the server knows them.
inline constexpr uint32_t kPerfDisableWallpaper = 0x01;
inline constexpr uint32_t kPerfDisableWindowDrag = 0x02;
inline constexpr uint32_t kPerfDisableMenuAnimations = 0x04;
inline constexpr uint32_t kPerfDisableThemes = 0x08;
inline constexpr uint32_t kPerfEnableFontSmoothing = 0x80;

struct ClientSettings {
  // Where to connect, directly or through the gateway.
  TlsPeer server;
  // Whose certificate to expect: `server`, unless that is a local proxy or tunnel.
  TlsPeer destination;
  // Empty for no gateway. It may end in ":port".
  std::string gatewayHost;

  std::string user;
  std::string password;
  std::string domain;
  std::string alternateShell;
  std::string workingDirectory;
  std::string clientName = "tessaravund";

  uint16_t desktopWidth = 1024;
  uint16_t desktopHeight = 768;
  RdpOffer offer;
  uint32_t keyboardLayout = 0x409;
  uint32_t performanceFlags = 0;
  SoundMode soundMode = SoundMode::Off;
  bool console = false;
  bool offerMemBlt = true;
};

// Reads TestConnect and the preferences. A connection that asks for sound on the device also sets
// gSoundQualityPref to automatic.
ClientSettings client_init();

// Splits a final ":port" off a host text. Brackets around an IPv6 address are removed.
TlsPeer rdp_host_port(std::string_view text, uint16_t defaultPort);

}  // namespace zerb
