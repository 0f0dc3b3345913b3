// The program's version, as the build gives it.
#pragma once

#include <QString>

namespace zerb::platform {

QString applicationVersion();

}  // namespace zerb::platform
