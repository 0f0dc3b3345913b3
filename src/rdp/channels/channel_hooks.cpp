#include "rdp/channels/channel_hooks.h"

namespace zerb::channels {
namespace {

// Offers one drive, with nothing on it.
class EmptyDisk final : public DeviceBackend {
  void enumerate(std::vector<rdpdr_device>& devices) override {
    devices.push_back({.type = DeviceType::Disk, .dosName = "A"});
  }
};

}  // namespace

ChannelHooks& ChannelHooks::none() {
  static ChannelHooks hooks;
  return hooks;
}

DeviceBackend* ChannelHooks::devio(DeviceType type) {
  static DeviceBackend idle;
  static EmptyDisk disk;
  switch (type) {
    case DeviceType::Serial:
    case DeviceType::Printer:
    case DeviceType::Smartcard: return &idle;
    case DeviceType::Disk: return &disk;
    case DeviceType::Parallel: break;
  }
  return nullptr;
}

}  // namespace zerb::channels
