#include "model/settings_access.h"

#include "model/storage_problem.h"
#include "platform/defaults.h"
#include "platform/text_values.h"

namespace zerb::ConnectionManagerHelper {

std::optional<QString> getSettingsItem(const QString& key) {
  return platform::defaults::text(key);
}
bool getSettingsBool(const QString& key) {
  return platform::defaults::boolean(key);
}
int getSettingsInt(const QString& key) {
  return platform::defaults::integer(key);
}

void setSettingsItem(const QString& value, const QString& key, bool isValueBool) {
  const QVariant stored = isValueBool ? QVariant(convertNSStringToBool(value)) : QVariant(value);
  if (platform::defaults::set(key, stored)) return;
  reportStorageProblem(platform::defaults::isUnreadable() ? StorageProblem::SettingsUnreadable
                                                          : StorageProblem::SettingsNotSaved);
}

void setSettingsBool(bool value, const QString& key) {
  setSettingsItem(convertBoolToNSString(value), key, true);
}

QString convertBoolToNSString(bool flag) {
  return flag ? "YES" : "NO";
}
bool convertNSStringToBool(const QString& text) {
  return platform::boolValue(text);
}

bool isAcceptingInvalidCertificate() {
  return getSettingsBool(setting::kAcceptInvalidCertificate);
}
bool isFullScreen() {
  return getSettingsBool(setting::kFullScreen);
}

}  // namespace zerb::ConnectionManagerHelper
