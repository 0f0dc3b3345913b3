#include "platform/version.h"

namespace zerb::platform {

QString applicationVersion() {
  return TESSARAVUND_VERSION;
}

}  // namespace zerb::platform
