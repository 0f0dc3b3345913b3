/*
 * Keeps values in the keychain as property lists, one item per key, and session passwords in a
 * separate group by host and user. Typed and untyped reads both go through load, which marks a key
 * whose item exists but cannot be used. While the mark stands, saveUserDataToDatastore refuses
 * that key, so the empty value returned by a failed read cannot overwrite the stored data. A later
 * good read or a successful clearUserData lifts the mark.
 */
#include "model/connection_store.h"

#include <QSet>
#include <mutex>

#include "base/log.h"
#include "model/current_host.h"
#include "model/fixed_tables.h"
#include "model/setting_keys.h"
#include "model/storage_problem.h"
#include "platform/defaults.h"
#include "platform/keychain.h"
#include "platform/profile.h"
#include "platform/property_list.h"

namespace zerb::ConnectionManagerHelper {
namespace {

namespace keychain = platform::keychain;

// Guards the set below, and is held only around access to it, not during keychain calls.
std::mutex gMutex;
QSet<QString> gUnreadableItems;

// The data folder is part of the identity, so a mark made under one folder does not block the same
// key under another.
QString itemIdentity(const QString& key) {
  return platform::dataFolder() + '/' + key;
}

void setUnreadable(const QString& key, bool unreadable) {
  const std::lock_guard lock(gMutex);
  gUnreadableItems.remove(itemIdentity(key));
  if (unreadable) gUnreadableItems.insert(itemIdentity(key));
}

keychain::ItemName itemFor(const QString& key) {
  return {.service = key, .account = "data"};
}

// The group lets removeGroup erase these passwords without knowing any host or user.
keychain::ItemName passwordItemFor(const QString& host, const QString& user) {
  return {.service = host, .account = user, .group = keychain::Group::SessionPassword};
}

// A value of another type than the one wanted counts as unreadable, not as empty.
QVariant load(const QString& key, std::optional<QMetaType::Type> wantedType) {
  const platform::ReadResult item = keychain::read(itemFor(key));
  std::optional<QVariant> value;
  if (item.found()) value = platform::fromPropertyList(item.data);
  if (value && wantedType && value->typeId() != *wantedType) value.reset();

  // An absent item is a normal empty start and may be saved over. A map found where a list was
  // wanted has been reset above, so it is marked and reported, and the caller gets an empty value.
  const bool unreadable = !value && item.status != platform::ReadStatus::Absent;
  setUnreadable(key, unreadable);
  if (unreadable) reportStorageProblem(StorageProblem::KeychainUnreadable);
  return value.value_or(QVariant());
}

bool reportUnless(bool succeeded, StorageProblem problem) {
  if (!succeeded) reportStorageProblem(problem);
  return succeeded;
}

}  // namespace

QVariant getUserDataFromDatastore(const QString& key) {
  return load(key, std::nullopt);
}

bool isUserDataUnreadable(const QString& key) {
  const std::lock_guard lock(gMutex);
  return gUnreadableItems.contains(itemIdentity(key));
}

bool saveUserDataToDatastore(const QVariant& value, const QString& key) {
  const std::optional<QByteArray> data = platform::toPropertyList(value);
  // The checks run left to right, so the keychain is not touched when the value cannot be encoded
  // or the key is marked. All three failures are reported as the same problem.
  return reportUnless(data && !isUserDataUnreadable(key) && keychain::store(itemFor(key), *data),
                      StorageProblem::KeychainNotSaved);
}

QVariantMap getUserConnectionData(const QString& key) {
  return load(key, QMetaType::QVariantMap).toMap();
}

bool saveUserConnectionData(const QVariantMap& dictionary, const QString& key) {
  return saveUserDataToDatastore(dictionary, key);
}

ConnectionList getManualConnectionData(const QString& key) {
  ConnectionList list = connectionsFromVariant(load(key, QMetaType::QVariantList));
  // Changes only the list in memory; storing the upgraded entries is left to the caller, as
  // ComputerList::flush does.
  upgradeConnections(list);
  return list;
}

bool saveManualConnectionData(const ConnectionList& list, const QString& key) {
  return saveUserDataToDatastore(connectionsToVariant(list), key);
}

void upgradeConnections(ConnectionList& list) {
  const QList<ResolutionItem> table = createResolutionDictionaryArray();
  for (const EntryPtr& entry : list) {
    // Entries may name their resolution instead of giving its sides. A known name is replaced by
    // the table's width and height; an unknown one stays in the entry.
    const int row = findIndexForObjectInMutableArray(table, &ResolutionItem::displayName,
                                                     (*entry)[entry_key::kResolutionName]);
    if (row >= 0) {
      entry->remove(entry_key::kResolutionName);
      entry->set(entry_key::kWidth, table[row].width);
      entry->set(entry_key::kHeight, table[row].height);
    }
    // ComputerList finds entries by identifier and refuses an empty one, so such an entry could
    // not be looked up.
    if (entry->guid().isEmpty()) entry->assignNewGuid();
  }
}

bool clearUserData(const QString& key) {
  platform::defaults::remove(key);
  const bool removed = keychain::remove(itemFor(key));
  // With the item gone there is nothing left to protect, so the key can be saved again. After a
  // failed removal an existing mark stays.
  if (removed) setUnreadable(key, false);
  return reportUnless(removed, StorageProblem::KeychainNotErased);
}

bool saveSessionPassword(const QString& host, const QString& user, const QString& password) {
  return reportUnless(keychain::store(passwordItemFor(host, user), password.toUtf8()),
                      StorageProblem::SessionPasswordNotSaved);
}

std::optional<QString> getSessionPassword(const QString& host, const QString& user) {
  const platform::ReadResult item = keychain::read(passwordItemFor(host, user));
  // Absent and unreadable look the same to the caller, and neither is reported. An empty stored
  // password comes back as an empty string, not nullopt.
  if (!item.found()) return std::nullopt;
  return QString::fromUtf8(item.data);
}

bool EraseAllUserConnections(ConnectionList& list) {
  platform::defaults::remove(setting::kLegacyPassword);
  gHostPassword.clear();
  // The list is cleared only once its stored item is gone. A false result with entries left means
  // the computers remain; with an empty list, it means that only erasing the passwords failed.
  if (!clearUserData(store_key::kSavedComputers)) return false;
  list.clear();
  return reportUnless(keychain::removeGroup(keychain::Group::SessionPassword),
                      StorageProblem::KeychainNotErased);
}

void checkForLaunchAfterDelete() {
  // Unreadable settings would also seem to lack the mark tested below, and the user's computers
  // would be erased as leftovers.
  if (platform::defaults::isUnreadable()) {
    return reportStorageProblem(StorageProblem::SettingsUnreadable);
  }
  // Every launch writes this setting, so only a new installation lacks it.
  if (platform::defaults::contains(setting::kSoundEffects)) return;
  // Where settings cannot be written, every launch would look like the first.
  if (!platform::defaults::set(setting::kSoundEffects, "YES")) {
    return reportStorageProblem(StorageProblem::SettingsNotSaved);
  }

  using namespace store_key;
  // Keychain items can outlast a deleted program, so lists found without the mark come from an
  // earlier installation. A list that cannot be read counts as empty here and does not set off the
  // erasure by itself.
  if (!getManualConnectionData(kChatCredentials).empty() ||
      !getManualConnectionData(kSavedComputers).empty()) {
    logInfo("Launching after previous delete and reinstall. Erase all connections");
    for (const char* key : {kChatCredentials, kDiscoveredComputers, kSavedComputers}) {
      clearUserData(key);
    }
  }
  // These go on a new installation even when both lists were empty, since passwords may be left
  // without any computer.
  keychain::remove(itemFor(kPasscode));
  keychain::removeGroup(keychain::Group::SessionPassword);
}

void printUserConnectionDictContents(const UserConnectionEntry& entry) {
  using namespace entry_key;
  // Only the fields in this table reach the log; a key added to entries stays out until it is
  // listed here.
  static constexpr std::pair<const char*, const char*> kFields[] = {
      {"Username", kUsername},
      {"Host IP", kHost},
      {"deviceMAC", kDeviceMac},
      {"machineName", kNickname},
      {"rdpPort", kRdpPort},
      {"vncPort", kVncPort},
      {"buddyURI", kBuddyUri},
      {"isVNC", kIsVnc},
      {"doCompression", kDoCompression},
      {"resolutionWidth", kWidth},
      {"resolutionHeight", kHeight},
      {"keyboardLayout", kKeyboardLanguage},
      {"OperatingSystem", kOperatingSystem},
  };
  for (const auto& [label, key] : kFields) logDebug("%s: %s", label, qUtf8Printable(entry[key]));
}

}  // namespace zerb::ConnectionManagerHelper
