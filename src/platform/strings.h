// The texts that the user sees, looked up by key in one English table: all of
// resources/strings/*.strings merged. A line there reads  "KEY" = "Text";  with the escapes \n, \t,
// \" and \\; adjacent quoted pieces are joined, and // and /* */ comments are allowed. A key
// belongs in one file only. Any thread may use these functions.
#pragma once

#include <QString>
#include <QStringList>

namespace zerb::platform {

// The text for the key. A key without one gives the key itself and is noted as missing.
QString localized(const QString& key);

// The text for the key, used as a format.
QString localized(const QString& key, const QStringList& arguments);

// Fills each %@, %s, %d, %i or %u in turn with the next argument; %% is a percent sign.
QString formatText(const QString& format, const QStringList& arguments);

bool hasLocalized(const QString& key);

// The keys that were asked for in vain since the last call.
QStringList takeMissingStringKeys();

// What is wrong with the table: files that do not parse, keys with two different texts.
QStringList stringTableProblems();

}  // namespace zerb::platform

namespace zerb {
using platform::localized;
}
