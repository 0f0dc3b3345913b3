// How stored texts are read as flags and numbers. Neither reading depends on the locale.
#pragma once

#include <QStringView>

namespace zerb::platform {

// True when the first character after white space, a sign and zeros is Y, y, T, t or 1 to 9.
bool boolValue(QStringView text);

// The leading decimal integer, clamped to the range of int; 0 when there is none.
int intValue(QStringView text);

}  // namespace zerb::platform
