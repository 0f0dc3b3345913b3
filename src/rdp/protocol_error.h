// The one message for data from the server that makes no sense.
#pragma once

#include "desktop/error_log.h"

namespace zerb::rdpcore {

// Logs that `what` ("a bitmap") could not be read. Returns false, for the caller to pass on.
inline bool damaged(const char* what) {
  client_err_printf("The remote computer sent %s that could not be read.\n", what);
  return false;
}

}  // namespace zerb::rdpcore
