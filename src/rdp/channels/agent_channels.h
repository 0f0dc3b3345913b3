// The two private channels of an RDP session on which the remote computer's companion program
// talks: "ZERBB" for the agent's messages and "VIDBST" for video-boost frames. Everything here may
// be called from any thread, with or without a session.
#pragma once

#include <functional>

#include "base/bytes.h"

namespace zerb {

// Takes one whole channel message on the session thread. The bytes last until it returns, and it
// must check the length in their header against their size.
using ChannelReceiver = std::function<void(ByteSpan message)>;

// Without a receiver, messages are dropped. A message under way may still reach the old one.
void setZerbbReceiver(ChannelReceiver receiver);
void setVidbstReceiver(ChannelReceiver receiver);

// Each call queues one channel message, whose chunks stay together. 0 means queued, not sent;
// -1 that no session has joined the channel or that the server has long stopped taking its data.
// Never waits, so the main thread may call it.
int VC_Send_zerbb(ByteSpan bytes);
// The same, but while the channel is far behind it waits for room or the end of the session.
int VC_Send_vidbst(ByteSpan bytes);

}  // namespace zerb
