// The whole surface of the peer-to-peer library: sign in to a chat account, watch its presences,
// and open byte streams to the account's other devices. docs/peer-to-peer.md describes the wire.
//
// There is one signed-in client at a time. Every function may be called from any thread. Every
// callback runs on the library's one thread, with no lock held, and should return soon: while it
// runs, no connection moves.
#pragma once

#include <array>
#include <string>

#include "p2p/base/sync_event.h"
#include "p2p/orvane_types.h"

namespace zerb {

// One event for each connection id, owned by the caller.
using ConnectionEvents = std::array<SyncEvent, kMaxOrvaneConnections>;

// Configures the next sign-in. An empty `chatHost` means the account's domain. The server's
// certificate is always checked against the account's domain.
int Init_OrvaneCommLib(const std::string& chatHost, int chatPort,
                       const OrvaneOptions& options = {});

// Starts signing in as `user` (name@domain); the outcome comes as ControlId::SignOn. A client that
// still exists is first silenced and signed out, for which this waits up to 8 s. Returns 0,
// kSignOnNoInternet when the chat host does not resolve, or -1 when called from a callback; nothing
// is reported after a non-zero result. Any callback may be empty.
int orvane_initialize(const std::string& user, const std::string& password,
                      OrvaneStatusCallback onStatus, OrvanePresenceCallback onPresence,
                      OrvaneMessageCallback onMessage);

// Sets the receiver of the data of connections made from now on. It may be called as soon as
// orvane_initialize has returned 0. Returns -1 when there is no client.
int orvane_registerrecvdata(OrvaneReceiveCallback onData);

// Starts a connection to the RDP or VNC server on `port` of the companion at the full address
// `peer`. Writes the id, arms that id's entry of `events` (if given) and returns 0, or returns -1
// when signed out or out of ids. The outcome comes as ControlId::Established, Failed or Closed.
//
// The outcome may come before this returns. It never waits for the library's thread, so a caller
// can hold a lock of its own across the call to get its records ready first.
int orvane_connect(const std::string& peer, int* connectionId, int port,
                   const std::string& clientName, bool encrypt, bool compress,
                   ConnectionEvents* events = nullptr);

// The same for a named channel to the companion's agent. `user` and `password` go to the peer.
int orvane_createvirtualchannel(const std::string& peer, const std::string& channelName,
                                int* connectionId, const std::string& user,
                                const std::string& password, bool encrypt, bool compress,
                                ConnectionEvents* events = nullptr);

// Blocks until the stream has taken all of `data` (0). Returns -1 for empty data, for a connection
// that is not open or ends meanwhile, from a callback, and when the stream takes nothing for 12 s.
// Once a send has failed, so does every later one on that connection.
int orvane_send(int connectionId, ByteSpan data);

// Holds back a connection's data, and in the end its sender, until called again with false. It
// never waits, and from inside the receive callback it takes effect at once. When the peer ends
// the connection, what was held back is delivered regardless, before the end is reported.
void orvane_pausereceive(int connectionId, bool paused);

// Ends a connection, whether open or still opening, and frees its id. What orvane_send has accepted
// is delivered first. Waits up to 15 s for that, except in a callback. Always returns 0.
int orvane_disconnect(int connectionId);

// Signs out, which is reported as ControlId::SignOn with a non-zero status, and waits up to
// `waitMs` for that: 0 not at all, -1 without limit. It never waits in a callback. After a wait
// that did not time out no callback runs any more; wait before the program exits. Returns 0.
int orvane_destroy(int waitMs);

// 1 when the chat server answers within 5 s. Otherwise 0, and a signed-in client signs out. Not for
// callbacks, where it returns 0 and does nothing.
int orvane_checkconnectivity();

}  // namespace zerb
