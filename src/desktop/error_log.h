// The error log: what went wrong in the session, in words for the user, who sees it when the
// session ends. Safe to use from any thread. Never give it a secret.
#pragma once

#include <atomic>
#include <string>

namespace zerb {

// The log stays shorter than this; the oldest text goes first.
inline constexpr size_t kErrorLogCapacity = 4096;

// Something has been logged since the log was cleared.
inline std::atomic<bool> gRDP_Err_Flag = false;

// Puts the formatted text before the log and sets gRDP_Err_Flag. Returns the formatted length.
// Text from a peer goes in as an argument, never as the format.
[[gnu::format(printf, 1, 2)]] int client_err_printf(const char* format, ...);

// The status hook. It shows nothing and returns 0.
[[gnu::format(printf, 1, 2)]] inline int client_ui_printf(const char*, ...) {
  return 0;
}

// The log, newest message first.
std::string gRDP_Err_String();

// Empties the log and clears the flag.
void clearErrorLog();

}  // namespace zerb
