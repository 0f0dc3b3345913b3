// Reading and writing settings, from any thread. A switch is stored either as "YES" or "NO" or as
// a boolean, which reads as "1" or "0"; the boolean reading treats both forms alike.
#pragma once

#include <QString>
#include <optional>

#include "model/setting_keys.h"

namespace zerb::ConnectionManagerHelper {

// The setting as text; nullopt when it is absent.
std::optional<QString> getSettingsItem(const QString& key);

// Its boolean and its integer reading; false and 0 when it is absent.
bool getSettingsBool(const QString& key);
int getSettingsInt(const QString& key);

// The value comes first. With `isValueBool` its boolean reading is stored, as a boolean. It is on
// disk when this returns; if it cannot be, the user is told, once in a run.
void setSettingsItem(const QString& value, const QString& key, bool isValueBool);
void setSettingsBool(bool value, const QString& key);

QString convertBoolToNSString(bool flag);
bool convertNSStringToBool(const QString& text);

bool isAcceptingInvalidCertificate();
bool isFullScreen();

}  // namespace zerb::ConnectionManagerHelper
