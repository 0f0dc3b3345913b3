// What the application keeps in the keychain: the lists of computers, the chat account, the
// passcode and the passwords of sessions. Values are binary property lists. What could not be read
// is never overwritten, and failures are told to the user. Any thread may use it, unless noted.
#pragma once

#include <QVariant>
#include <optional>

#include "model/user_connection_entry.h"

namespace zerb {

namespace store_key {
inline constexpr char kSavedComputers[] = "userConnectionDataMutableArrayData";
inline constexpr char kDiscoveredComputers[] = "userConnectionQuennetDataMutableArrayData1";
inline constexpr char kChatCredentials[] = "quennetCredentialsDataMutableArrayData";
inline constexpr char kPasscode[] = "keychain_passcode_key";
}  // namespace store_key

namespace ConnectionManagerHelper {

// An invalid QVariant when nothing is stored or it cannot be read.
QVariant getUserDataFromDatastore(const QString& key);

// Whether the last read of the key failed. Until one succeeds, or the key is cleared, saving under
// it is refused.
bool isUserDataUnreadable(const QString& key);

// Replaces the stored value. False, with the old value intact, when that cannot be done.
bool saveUserDataToDatastore(const QVariant& value, const QString& key);

// The same for a dictionary and for a list. A list is upgraded as it is loaded.
QVariantMap getUserConnectionData(const QString& key);
bool saveUserConnectionData(const QVariantMap& dictionary, const QString& key);
ConnectionList getManualConnectionData(const QString& key);
bool saveManualConnectionData(const ConnectionList& list, const QString& key);

// Turns the resolution names of older entries into sizes, and gives each entry an identifier.
void upgradeConnections(ConnectionList& list);

// Removes the key from the settings and from the keychain.
bool clearUserData(const QString& key);

// The password of the last session to that host as that user; kept apart from the items above.
bool saveSessionPassword(const QString& host, const QString& user, const QString& password);
std::optional<QString> getSessionPassword(const QString& host, const QString& user);

// Erases the saved computers, every session's password and gHostPassword. When the stored list
// cannot be erased, `list` is left as it is. Main thread only.
bool EraseAllUserConnections(ConnectionList& list);

// On the first launch of an installation, clears what an earlier one left in the keychain. Must run
// before the defaults are written.
void checkForLaunchAfterDelete();

// Writes the entry to the debug log, without its password.
void printUserConnectionDictContents(const UserConnectionEntry& entry);

}  // namespace ConnectionManagerHelper
}  // namespace zerb
