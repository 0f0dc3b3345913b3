// Everything peer-to-peer, for the user interface: the sign-in and its stored credentials, the
// discovered computers, the destination of the local proxy, and the agent's two channels.
//
// There is one at a time, which is discoveredComputers() while it exists. It belongs to the main
// thread, unless noted; the proxy's reports are carried there before anything is changed.
#pragma once

#include <functional>
#include <memory>

#include "model/discovered_computers.h"
#include "model/discovered_list.h"
#include "p2p/proxy/client_proxy.h"
#include "platform/main_thread.h"

namespace zerb {

class Thread;

class OrvaneProxyController : public DiscoveredComputers {
 public:
  OrvaneProxyController();
  ~OrvaneProxyController() override;

  // DiscoveredComputers.
  ConnectionList& connectionArray() override { return list_.entries(); }
  void saveConnections() override { list_.saveConnections(); }
  void deleteConnections() override { list_.deleteConnections(); }
  void setCurrentDestinationConnectionInfo(const UserConnectionEntry& entry) override;
  LoginState loginState() const override { return loginState_; }
  bool isCredentialsAvailable() override;
  // Other credentials than those of a running sign-in replace it.
  void startOrvaneProxyThread(const QString& account, const QString& password) override;
  QString google_username() const override { return account_; }
  void setLoginCancelled(bool cancelled) override { loginCancelled_ = cancelled; }
  void userSignedOut() override;

  // Starts a sign-in with the stored credentials, if there are any.
  void doLoginWithCredentials();
  // Whether an automatic sign-in may start. It may not where it would put a question again that the
  // user has declined: to trust the chat server's certificate, or to unlock the keychain.
  bool isLoginStateAvailable();
  void signOutAndPreserveConnections();

  // Asks in the background whether the chat server still answers; if not, that signs out. Does
  // nothing while an earlier check is running.
  void startOrvaneConnValidatorThread(std::function<void(bool connected)> orvaneConnectionStatus);

  // -1 once after a peer has refused or broken a connection, else 0; and what the peer said.
  int getOrvaneLastError() { return std::exchange(lastError_, 0); }
  QString getOrvaneLastErrorString() const { return lastErrorText_; }

  // Any thread. A send gives 0, or -1 when it failed or the channel is not open.
  bool isVCZerbbConnected() const { return proxy_.isVCZerbbConnected(); }
  bool isVCVidbstConnected() const { return proxy_.isVCVidbstConnected(); }
  int orvaneVCSendZerbb(ByteSpan bytes) { return proxy_.orvaneVCSendZerbb(bytes); }
  int orvaneVCSendVidbst(ByteSpan bytes) { return proxy_.orvaneVCSendVidbst(bytes); }

 private:
  connectionState_t makeConnectionState();
  void connectionStatusController(ControlId control, const ControlDetail& detail);
  void presenceStatusController(const QString& address, const QString& text);
  void handleSignOn(const ControlDetail& detail);
  void stopProxy();

  LoginState loginState_ = LoginState::SignedOut;
  bool loginCancelled_ = false;
  bool certificateRefused_ = false;
  QString account_;
  QString password_;
  int lastError_ = 0;
  QString lastErrorText_;
  DiscoveredList list_;

  // Replaced at each start and stop, so that a late report cannot be taken for the next sign-in's.
  std::unique_ptr<platform::MainThreadLine> reports_;
  std::unique_ptr<PeerChannelReceiver> agentChannel_;
  std::unique_ptr<PeerChannelReceiver> videoChannel_;
  platform::MainThreadLine validatorLine_;
  std::unique_ptr<Thread> validator_;
  ClientProxy proxy_;  // goes first: its sign-out releases the validator and the channels
};

}  // namespace zerb
