/*
 * Keeps the passcode in the datastore and its options among the settings, with no state of its
 * own. The switch and the passcode are stored apart, so changing one leaves the other as it is.
 */
#include "model/passcode.h"

#include "base/clock.h"
#include "model/connection_store.h"
#include "model/settings_access.h"
#include "platform/defaults.h"

namespace zerb::ConnectionManagerHelper {

constexpr int kShortestPasscode = 4;

bool isPasscodeEnabled() {
  return getSettingsInt(setting::kPasscodeEnabled) == 1;
}

void setPasscodeEnabled(bool enabled) {
  setSettingsItem(enabled ? "1" : "0", setting::kPasscodeEnabled, false);
}

int getPasscodeRequireMinute() {
  return getSettingsInt(setting::kPasscodeMinutes);
}

void setPasscodeRequireMinute(int minutes) {
  setSettingsItem(QString::number(minutes), setting::kPasscodeMinutes, false);
}

bool isPasscodeValid(const QString& passcode) {
  return passcode.size() >= kShortestPasscode;
}

bool isPasscodeSet() {
  // Judged by the stored text itself, so a passcode that cannot be read, and comes back empty,
  // counts as not set.
  return isPasscodeValid(getPasscode());
}

QString getPasscode() {
  return getUserDataFromDatastore(store_key::kPasscode).toString();
}

bool savePasscode(const QString& passcode) {
  return saveUserDataToDatastore(passcode, store_key::kPasscode);
}

void willEnterBackground() {
  // Wall time in seconds as a double, which keeps fractions of a second.
  const std::chrono::duration<double> since1970 = Clock::wallNow().time_since_epoch();
  platform::defaults::set(setting::kEnteredBackground, since1970.count());
}

}  // namespace zerb::ConnectionManagerHelper
