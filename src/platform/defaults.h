// The user defaults: the profile's persistent map from keys to property-list values. Any thread
// may use it. Every change is on disk when the call returns, so there is nothing to synchronise.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace zerb::platform::defaults {

// An invalid QVariant when the key is absent.
QVariant value(const QString& key);
bool contains(const QString& key);

// A text as it is, a boolean as "1" or "0", a number in decimal; nullopt for anything else.
std::optional<QString> text(const QString& key);

// These read texts with boolValue and intValue; an absent key is false or 0.
bool boolean(const QString& key);
int integer(const QString& key);
double number(const QString& key);

// False when the change could not be written. It then still holds until the program ends.
bool set(const QString& key, const QVariant& value);
bool remove(const QString& key);

// The file exists but could not be read. The store then starts empty, and never overwrites a file
// that has any content.
bool isUnreadable();

// Where the defaults are kept.
QString filePath();

// Forgets what is held in memory, as a restart would.
void reload();

}  // namespace zerb::platform::defaults
