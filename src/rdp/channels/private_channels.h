// The session's side of agent_channels.h.
#pragma once

#include "rdp/channels/channel_table.h"

namespace zerb::channels {

// Each registers its channel. It is open to senders from when it is joined until the table ends.
void kqv_zerbb_init(ChannelTable& table);
void kqv_vidbst_init(ChannelTable& table);

}  // namespace zerb::channels
