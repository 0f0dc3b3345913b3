#include "model/discovered_list.h"

#include <algorithm>

#include "model/connection_store.h"
#include "p2p/proxy/client_proxy.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;
using namespace entry_key;

enum Field { kStatus, kMac, kName, kRdp, kVnc, kVersion, kCompression };

constexpr const char* kKeptKeys[] = {
    kNickname,        kUsername, kPassword, kWidth,         kHeight,          kKeyboardLanguage,
    kOperatingSystem, kDomain,   kNlaMode,  kGuid,          kDeviceMac,       kRdpPort,
    kVncPort,         kBuddyUri, kIsVnc,    kDoCompression, kCompanionVersion};

void pointAtProxy(UserConnectionEntry& entry, int port) {
  entry.set(kIsBroker, "NO");
  entry.set(kHost, "127.0.0.1");
  entry.set(kPort, QString::number(port));
  if (entry.guid().isEmpty()) entry.assignNewGuid();
}

void markOffline(UserConnectionEntry& entry) {
  entry.set(kConnectionStatus, kOfflineStatus);
  entry.set(kConnectedClient, {});
}

void clearLogin(UserConnectionEntry& entry) {
  entry.set(kUsername, {});
  entry.set(kPassword, {});
  entry.setResolution({0, 0});
}

// The status of a computer in use is "connected(client)".
QString connectedClient(const QString& status) {
  const qsizetype start = status.indexOf('(') + 1;
  if (!status.startsWith("connected") || start == 0 || start == status.size()) return {};
  return status.mid(start).chopped(1);
}

}  // namespace

void DiscoveredList::loadSavedConnections(const QString& account) {
  if (account == account_ && !isUserDataUnreadable(store_key::kDiscoveredComputers)) return;
  account_ = account;
  userConnections_ = getUserConnectionData(store_key::kDiscoveredComputers);
  entries_.clear();
  for (const EntryPtr& saved : connectionsFromVariant(userConnections_.value(account))) {
    if (saved->values().isEmpty()) continue;  // it was no dictionary
    const EntryPtr& entry = entries_.emplace_back(std::make_shared<UserConnectionEntry>());
    for (const char* key : kKeptKeys) entry->set(key, (*saved)[key]);
    pointAtProxy(*entry, ClientProxy::kFirstPort);
    markOffline(*entry);
  }
}

void DiscoveredList::saveConnections() {
  const QVariantList list = connectionsToVariant(entries_);
  if (account_.isEmpty() || list == userConnections_.value(account_).toList()) return;
  QVariantMap changed = userConnections_;
  changed.insert(account_, list);
  if (saveUserConnectionData(changed, store_key::kDiscoveredComputers)) userConnections_ = changed;
}

void DiscoveredList::deleteConnections() {
  for (const EntryPtr& entry : entries_) clearLogin(*entry);
  saveConnections();
}

void DiscoveredList::erase() {
  *this = {};
  clearUserData(store_key::kDiscoveredComputers);
}

void DiscoveredList::markAllOffline() {
  for (const EntryPtr& entry : entries_) markOffline(*entry);
}

bool DiscoveredList::applyPresence(const QString& address, const QString& text, int proxyPort) {
  QStringList fields = text.split(',');
  if (fields[kStatus] == kOfflineStatus) {
    for (const EntryPtr& entry : entries_)
      if ((*entry)[kBuddyUri] == address) markOffline(*entry);
    return true;
  }
  if (fields.size() <= kVnc || fields[kMac] == "0") return false;
  if (fields[kRdp].isEmpty() && fields[kVnc].isEmpty()) return true;  // a client like this one

  if (!fields[kRdp].isEmpty() && !fields[kVnc].isEmpty()) {
    QStringList vncTwin = fields.mid(0, kCompression);
    vncTwin[kRdp].clear();
    update(address, vncTwin, proxyPort);
    fields[kVnc].clear();
  }
  update(address, fields, proxyPort);
  return true;
}

void DiscoveredList::update(const QString& address, const QStringList& fields, int proxyPort) {
  const QString isVnc = fields[kRdp].isEmpty() ? "YES" : "NO";
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const EntryPtr& entry) {
    return (*entry)[kDeviceMac] == fields[kMac] && (*entry)[kIsVnc] == isVnc;
  });
  if (found == entries_.end()) {
    found = entries_.insert(found, std::make_shared<UserConnectionEntry>());
    clearLogin(**found);
    (*found)->set(kKeyboardLanguage, kDefaultKeyboardLanguage);
  }
  UserConnectionEntry& entry = **found;
  pointAtProxy(entry, proxyPort);
  entry.set(kNickname, fields[kName]);
  entry.set(kConnectionStatus, fields[kStatus]);
  entry.set(kConnectedClient, connectedClient(fields[kStatus]));
  entry.set(kDeviceMac, fields[kMac]);
  entry.set(kRdpPort, fields[kRdp]);
  entry.set(kVncPort, fields[kVnc]);
  entry.set(kBuddyUri, address);
  entry.set(kIsVnc, isVnc);
  entry.set(kCompanionVersion, fields.value(kVersion, "UNKNOWN"));
  entry.set(kDoCompression, fields.value(kCompression, "0"));
}

}  // namespace zerb
