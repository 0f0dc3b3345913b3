// The dynamic channel "PNPDR", for plug-and-play devices. It exchanges versions and offers none.
#pragma once

#include "rdp/channels/dynamic_channel.h"

namespace zerb::channels {

class PlugAndPlayChannel final : public dynvc_channel {
 public:
  PlugAndPlayChannel(Sender send, uint32_t channelId);
  ~PlugAndPlayChannel() override;

  int handler(ByteReader message) override;
};

}  // namespace zerb::channels
