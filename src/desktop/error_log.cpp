#include "desktop/error_log.h"

#include <mutex>

#include "base/text.h"

namespace zerb {
namespace {

std::mutex logMutex;
std::string logText;

}  // namespace

int client_err_printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string message = stringVPrintf(format, arguments);
  va_end(arguments);

  std::lock_guard lock(logMutex);
  logText = std::string(utf8Prefix(message + logText, kErrorLogCapacity - 1));
  gRDP_Err_Flag = true;
  return message.size();
}

std::string gRDP_Err_String() {
  std::lock_guard lock(logMutex);
  return logText;
}

void clearErrorLog() {
  std::lock_guard lock(logMutex);
  logText.clear();
  gRDP_Err_Flag = false;
}

}  // namespace zerb
