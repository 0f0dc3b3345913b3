#include "rdp/channels/plug_and_play_channel.h"

#include "base/log.h"

namespace zerb::channels {
namespace {

constexpr uint32_t kVersionPacket = 0x65;
constexpr uint32_t kVersionPacketSize = 20;
constexpr uint32_t kMajorVersion = 1;
constexpr uint32_t kMinorVersion = 5;
constexpr uint32_t kCapabilities = 1;

}  // namespace

PlugAndPlayChannel::PlugAndPlayChannel(Sender send, uint32_t channelId)
    : dynvc_channel(std::move(send)) {
  logDebug("PNPDR: pnpdr_init ChannelID: %u", channelId);
}

PlugAndPlayChannel::~PlugAndPlayChannel() {
  logDebug("PNPDR: pnpdr_exit");
}

int PlugAndPlayChannel::handler(ByteReader message) {
  message.skip(4);  // its size
  if (message.u32le() != kVersionPacket) return 0;
  ByteWriter& out = compose().u32le(kVersionPacketSize).u32le(kVersionPacket);
  send(out.u32le(kMajorVersion).u32le(kMinorVersion).u32le(kCapabilities));
  return 0;
}

}  // namespace zerb::channels
