// Small operations on text that several screens share.
#pragma once

#include <QString>

namespace zerb {

// Percent-encodes the UTF-8 form of all but letters, digits and  _ . ! ~ * ( ) / @ $ ,
QString URLEncodeString(const QString& text);

// What follows the last slash, trailing ones aside. A lone slash stays a slash.
QString myLastPathComponent(const QString& path);

// Whether the device layer has at least this version, compared number by number.
bool isMinOSVersion(const QString& version);

}  // namespace zerb
