// The settings that a session starts from, and what it leaves in them.
#pragma once

namespace zerb {

// Copies the sound and performance settings to where the session reads them.
void loadSessionPreferences();

// Records the current host, so that the next launch can take an interrupted session up again.
void rememberLastHost();

}  // namespace zerb
