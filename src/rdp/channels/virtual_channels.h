// All virtual channels of one connection attempt, as the connection core sees them.
#pragma once

#include <memory>

#include "rdp/channel_layer.h"
#include "rdp/channels/channel_hooks.h"
#include "rdp/channels/channel_switches.h"
#include "rdp/channels/send_queue.h"
#include "rdp/graphics/bulk.h"

namespace zerb {

// Registers the channels that gChannelSwitches and the session's sound mode call for. `bulk` and
// `hooks` must outlive the result. Chunks that are still queued at its end are dropped.
std::unique_ptr<ChannelLayer> vchannel_init(
    const ClientSettings& settings, BulkContext& bulk, channels::ChunkSender send,
    channels::ChannelHooks& hooks = channels::ChannelHooks::none());

}  // namespace zerb
