// Which virtual channels, kinds of device and dynamic plug-ins a session offers.
#pragma once

#include <cstdint>

#include "rdp/client_settings.h"

namespace zerb {

// Bits of ChannelSwitches::dynamicPlugins.
inline constexpr uint32_t kPluginAudioInput = 0x1;
inline constexpr uint32_t kPluginPlugAndPlay = 0x2;
inline constexpr uint32_t kPluginMultimedia = 0x4;

// What is off has its protocol but nothing behind it; see channel_hooks.h.
struct ChannelSwitches {
  bool EnableRdpdr = true;
  bool EnableCliprdr = true;
  bool EnableRdpsnd = true;
  bool EnableDVchannel = false;
  bool EnableKQVZerbb = true;
  bool EnableKQVVidBst = true;

  bool EnableMapSerial = false;
  bool EnableMapParallel = false;
  bool EnableMapPrinter = false;
  bool EnableMapDisk = false;
  bool EnableMapSmartcard = false;

  uint32_t dynamicPlugins = 0;
};

// Read by the session thread at the start of each attempt. Change it only while no session runs.
inline ChannelSwitches gChannelSwitches;

// The switches for a session in this mode. Playing on the device or not at all sets EnableRdpsnd
// for later sessions too; a session whose sound stays at the server takes it as it is.
inline const ChannelSwitches& get_vchannel_support(SoundMode mode) {
  if (mode != SoundMode::AtServer) gChannelSwitches.EnableRdpsnd = mode == SoundMode::OnDevice;
  return gChannelSwitches;
}

}  // namespace zerb
