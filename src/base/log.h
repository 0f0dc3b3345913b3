// Diagnostics for developers, written to standard error. Only warnings show unless the environment
// has TESSARAVUND_LOG=info or TESSARAVUND_LOG=debug. No secret may be passed to these.
#pragma once

#include <functional>
#include <string_view>

namespace zerb {

enum class LogLevel { Debug, Info, Warning };

[[gnu::format(printf, 1, 2)]] void logDebug(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void logInfo(const char* format, ...);
// For what is really wrong with this machine or program; a peer's failure is told on screen.
[[gnu::format(printf, 1, 2)]] void logWarning(const char* format, ...);

// Sends the lines of every level to `sink`, one at a time, in place of standard error. An empty
// sink restores the default. The sink must not log.
void setLogSink(std::function<void(LogLevel, std::string_view)> sink);

}  // namespace zerb
