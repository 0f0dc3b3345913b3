// Property lists. A value is a QVariant holding a QString, a bool, an integer, a double, a
// QByteArray, or a QVariantList, QStringList or QVariantMap of such values.
#pragma once

#include <QByteArray>
#include <QVariant>
#include <optional>

namespace zerb::platform {

enum class PropertyListFormat { Binary, Xml };

// The value as a property list; nullopt when it holds anything else than the types above.
std::optional<QByteArray> toPropertyList(const QVariant& value,
                                         PropertyListFormat format = PropertyListFormat::Binary);

// The value of a property list; nullopt when the data is not one. Integers come back as
// qlonglong and lists as QVariantList.
std::optional<QVariant> fromPropertyList(const QByteArray& data,
                                         PropertyListFormat format = PropertyListFormat::Binary);

}  // namespace zerb::platform
