// The stored state of the passcode lock. The passcode guards its own settings and nothing else.
#pragma once

#include <QString>

namespace zerb::ConnectionManagerHelper {

bool isPasscodeEnabled();
void setPasscodeEnabled(bool enabled);

int getPasscodeRequireMinute();
void setPasscodeRequireMinute(int minutes);

// Whether the text is long enough to be a passcode.
bool isPasscodeValid(const QString& passcode);
bool isPasscodeSet();
// Empty when there is none or it cannot be read.
QString getPasscode();
// False when it could not be stored; the user has then been told.
bool savePasscode(const QString& passcode);

// Notes the time at which the application went into the background.
void willEnterBackground();

}  // namespace zerb::ConnectionManagerHelper
