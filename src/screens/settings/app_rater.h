// Asks the user, once enough sessions have ended in order, to rate the application. Without a
// review page in services.conf it never asks.
#pragma once

namespace zerb::AppRater {

// Considers the question; the computer list calls it whenever it is shown. Main thread only.
void appLaunched();

// Counts a session that ended in order. Any thread.
void successfulConnection();

}  // namespace zerb::AppRater
