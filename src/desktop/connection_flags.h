// The state of the one session, as the main thread and the protocol thread both see it.
#pragma once

#include <atomic>

namespace zerb {

// From the start of a session until its protocol thread has ended. Written by the remote view.
inline std::atomic<bool> gConnectedFlag = false;

// The user is ending the session. It is set before `rdp_disconnect` or `vnc_disconnect` is called
// and stays set until the protocol thread has ended. A client that looks at it once it can be
// disconnected therefore cannot miss a disconnect that came earlier.
inline std::atomic<bool> gKilledConnectionFlag = false;

// The end of the session is expected or orderly, so it shows no message.
inline std::atomic<bool> gDisconnectIsOKFlag = false;

// The session has a connected socket. Written by the protocol clients.
inline std::atomic<bool> gSocketOpenFlag = false;

// The device's network: 0 not reachable, 1 a wired or wireless link, 2 cellular data.
inline std::atomic<int> gConnectedToNetwork = 1;

// Asks the RDP session loop to have the server send the whole screen again; the loop clears it.
inline std::atomic<bool> gRequestRDPToRefreshFlag = false;

}  // namespace zerb
