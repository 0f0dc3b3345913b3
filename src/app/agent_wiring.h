// Joins the agent channel and the video-boost channel to the main thread and to the transports of
// whatever session runs.
#pragma once

namespace zerb {

class OrvaneProxyController;

// At launch, before any session; and with null before `peerToPeer` goes.
void connectAgentChannels(OrvaneProxyController* peerToPeer);

}  // namespace zerb
