// Joins the agent channel and the video-boost channel to the main thread and to the transports of
// whatever session runs.
#pragma once

namespace zerb {

// Once at launch, before any session.
void connectAgentChannels();

}  // namespace zerb
