// The rows of the connection editor, for each kind of entry.
#pragma once

#include <QList>
#include <QString>

#include "model/user_connection_entry.h"

namespace zerb {

struct ConnectionPropertyItem {
  enum class Type { Logo, Text, Secret, Picker, Switch };

  Type type = Type::Text;
  QString objectName = {};  // The entry key that the row shows and edits.
  QString objectDisplayName = {};
  QString itemHelpLabel = {};
  Qt::InputMethodHints keyboardType = Qt::ImhNone;
  bool required = false;
  bool disabled = false;
};

using ConnectionPropertySection = QList<ConnectionPropertyItem>;

// The ordinary settings and the advanced ones.
QList<ConnectionPropertySection> connectionItemList(const UserConnectionEntry& entry);

}  // namespace zerb
