// What the screens ask of the peer-to-peer controller. Without one the user is signed out and has
// no discovered computers. Main thread only; changes are announced by the Quennet notifications.
#pragma once

#include "model/user_connection_entry.h"

namespace zerb {

enum class LoginState { SignedOut = 0, SigningIn = 1, SignedIn = 2 };

class DiscoveredComputers {
 public:
  virtual ~DiscoveredComputers() = default;

  // The account's computers. The list screen edits, moves and removes them in place.
  virtual ConnectionList& connectionArray() { return none_; }
  virtual void saveConnections() {}
  // Forgets the user names, passwords and sizes that were entered for them.
  virtual void deleteConnections() {}
  // The computer to which the local proxy leads from now on.
  virtual void setCurrentDestinationConnectionInfo(const UserConnectionEntry& /*entry*/) {}

  virtual LoginState loginState() const { return LoginState::SignedOut; }
  virtual bool isCredentialsAvailable() { return false; }
  // Starts a sign-in, unless one is done, or is running with these credentials.
  virtual void startOrvaneProxyThread(const QString& /*account*/, const QString& /*password*/) {}
  // The account of the last sign-in that was started.
  virtual QString google_username() const { return {}; }
  // The user has given up on the running sign-in: it is undone when its result arrives.
  virtual void setLoginCancelled(bool /*cancelled*/) {}
  // Signs out, and forgets the credentials and the discovered computers.
  virtual void userSignedOut() {}

 private:
  ConnectionList none_;
};

DiscoveredComputers& discoveredComputers();
// Not owned; null removes it.
void setDiscoveredComputers(DiscoveredComputers* controller);

}  // namespace zerb
