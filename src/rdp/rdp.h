// The RDP client, as the rest of the program sees it. One session runs at a time.
//
// It reads its settings from desktop/connect_settings.h, paints through the drawing bridge, takes
// input from the input ring, asks for credentials through desktop/credential_hand_over.h and says
// what went wrong in the error log.
#pragma once

#include "rdp/graphics/bulk.h"

namespace zerb {

inline constexpr int kRdpEnded = 0;
inline constexpr int kRdpConnectionFailed = -2;

// What to ask the server for. It may grant another depth, and an older kind of compression.
struct RdpOffer {
  // 8, 15, 16, 24 or 32. Every server grants 16, and more would be lost on an RGB555 surface.
  int colorDepth = 16;
  BulkType compression = BulkType::Rdp61;
};

// Runs a whole session on the calling thread. Returns kRdpEnded when the user or the server ended
// it in order, or the user cancelled the credential prompt; otherwise kRdpConnectionFailed, with
// the reason in the error log.
int rdp(RdpOffer offer = {});

// From any thread: makes the running rdp() return promptly, whatever it is waiting for. Does
// nothing when none runs; set gKilledConnectionFlag first to catch one that is just starting.
void rdp_disconnect();

// Whether a connection attempt or a session is under way. From any thread.
bool rdp_session_exists();

}  // namespace zerb
