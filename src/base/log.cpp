#include "base/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/text.h"

namespace zerb {
namespace {

std::mutex gLogMutex;
std::function<void(LogLevel, std::string_view)> gLogSink;

LogLevel levelFromEnvironment() {
  const char* name = std::getenv("TESSARAVUND_LOG");
  if (!name) return LogLevel::Warning;
  if (equalsIgnoreCase(name, "debug")) return LogLevel::Debug;
  return equalsIgnoreCase(name, "info") ? LogLevel::Info : LogLevel::Warning;
}

[[gnu::format(printf, 2, 0)]] void write(LogLevel level, const char* format, va_list arguments) {
  static const LogLevel shown = levelFromEnvironment();
  const std::lock_guard lock(gLogMutex);
  if (gLogSink)
    gLogSink(level, stringVPrintf(format, arguments));
  else if (level >= shown)
    std::fprintf(stderr, "tessaravund: %s\n", stringVPrintf(format, arguments).c_str());
}

}  // namespace

void logDebug(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  write(LogLevel::Debug, format, arguments);
  va_end(arguments);
}

void logInfo(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  write(LogLevel::Info, format, arguments);
  va_end(arguments);
}

void logWarning(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  write(LogLevel::Warning, format, arguments);
  va_end(arguments);
}

void setLogSink(std::function<void(LogLevel, std::string_view)> sink) {
  const std::lock_guard lock(gLogMutex);
  gLogSink = std::move(sink);
}

}  // namespace zerb
