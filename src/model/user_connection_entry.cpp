#include "model/user_connection_entry.h"

#include <QUuid>

#include "platform/device.h"
#include "platform/text_values.h"

namespace zerb {

using namespace entry_key;

UserConnectionEntry UserConnectionEntry::makeNew(ConnectionKind kind) {
  Values values{{kPort, "3389"}, {kKeyboardLanguage, kDefaultKeyboardLanguage}, {kVdm, "NO"}};
  if (kind == ConnectionKind::Vnc) {
    values.insert({{kIsVnc, "YES"}, {kPort, "5900"}, {kOperatingSystem, "Windows"}});
  } else if (kind == ConnectionKind::Broker) {
    values.insert({{kIsBroker, "YES"}, {kPort, "443"}, {kSecureConnection, "YES"}});
  }
  return UserConnectionEntry(values);
}

bool UserConnectionEntry::flag(const QString& key) const {
  return platform::boolValue(safeObjectForKey(key));
}

int UserConnectionEntry::integer(const QString& key) const {
  return platform::intValue(safeObjectForKey(key));
}

void UserConnectionEntry::assignNewGuid() {
  set(kGuid, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

ConnectionKind UserConnectionEntry::kind() const {
  if (safeObjectForKey(kIsVnc) == "YES") return ConnectionKind::Vnc;
  return flag(kIsBroker) ? ConnectionKind::Broker : ConnectionKind::Rdp;
}

QString UserConnectionEntry::clientElsewhere() const {
  const QString client = safeObjectForKey(kConnectedClient);
  return isDiscovered() && client != platform::deviceName() ? client : QString();
}

void UserConnectionEntry::setResolution(QSize size) {
  set(kWidth, QString::number(size.width()));
  set(kHeight, QString::number(size.height()));
}

bool UserConnectionEntry::hasRequiredValues() const {
  const auto has = [this](const char* key) { return !safeObjectForKey(key).isEmpty(); };
  const bool isAddressed =
      kind() == ConnectionKind::Broker ? has(kBrokerHost) && has(kUsername) : has(kHost);
  return isAddressed && has(kNickname) && has(kPort);
}

QString UserConnectionEntry::counterName(const QString& action) const {
  static constexpr const char* kPrefixes[] = {"rdp", "view", "vnc"};
  return QString(kPrefixes[static_cast<int>(kind())]) + ".connections." + action;
}

QVariantList connectionsToVariant(const ConnectionList& list) {
  QVariantList array;
  for (const EntryPtr& entry : list) {
    QVariantMap dictionary;
    for (auto item = entry->values().begin(); item != entry->values().end(); ++item) {
      dictionary.insert(item.key(), item.value());
    }
    array.append(dictionary);
  }
  return array;
}

ConnectionList connectionsFromVariant(const QVariant& array) {
  ConnectionList list;
  for (const QVariant& element : array.toList()) {
    const QVariantMap dictionary = element.toMap();
    auto entry = std::make_shared<UserConnectionEntry>();
    for (auto item = dictionary.begin(); item != dictionary.end(); ++item) {
      entry->set(item.key(), item.value().toString());
    }
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace zerb
