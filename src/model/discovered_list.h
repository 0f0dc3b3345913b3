// The computers that a chat account's companion programs have announced, as connection entries that
// point at the local proxy. They are stored for each account. Main thread only.
#pragma once

#include "model/user_connection_entry.h"

namespace zerb {

class DiscoveredList {
 public:
  ConnectionList& entries() { return entries_; }

  // Replaces the list with the account's stored one, all offline. When it is that account's
  // already, the entries stay, since an editor may hold one of them.
  void loadSavedConnections(const QString& account);
  // Does nothing until a list has been loaded, and writes only what has changed.
  void saveConnections();
  // Forgets what the user has entered for each computer, and saves.
  void deleteConnections();
  // Empties the list, and erases the stored lists of all accounts.
  void erase();

  // `text` is "status,Ethernet address,name,RDP port,VNC port[,version[,compression]]", or just
  // "offline". False when it is neither, or is to be ignored.
  bool applyPresence(const QString& address, const QString& text, int proxyPort);
  void markAllOffline();

 private:
  void update(const QString& address, const QStringList& fields, int proxyPort);

  QString account_;
  QVariantMap userConnections_;  // as stored
  ConnectionList entries_;
};

}  // namespace zerb
