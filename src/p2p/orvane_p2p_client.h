// One sign-in to a chat account, with the thread on which all of its work and callbacks run.
#pragma once

#include "base/thread.h"
#include "p2p/base/orvane_platform.h"
#include "p2p/connection_table.h"
#include "p2p/xmpp/xmpp_pump.h"

namespace zerb::p2p {

class PresenceOutTask;
struct Status;

// It signs in when it is made and cannot sign in again. The public functions are for any thread.
class OrvaneP2PClient {
 public:
  struct Settings {
    std::string user;
    FormatCryptString password;
    SocketAddress server;
    OrvaneOptions options;
    DeviceIdentity identity;
    // Whether a peer may ask for this local port. Empty allows any.
    std::function<bool(int port)> servesPort;
  };

  // Any may be empty.
  struct Callbacks {
    OrvaneStatusCallback onStatus;
    OrvanePresenceCallback onPresence;
    OrvaneMessageCallback onMessage;
    OrvaneReceiveCallback onData;
  };

  OrvaneP2PClient(Settings settings, Callbacks callbacks);
  // Signs out and waits for the thread. Not from a callback.
  ~OrvaneP2PClient();

  ConnectionTable& connections() { return connections_; }
  void setReceiveCallback(OrvaneReceiveCallback onData);
  // Drops the callbacks, for open connections too. One that is running is not waited for.
  void silence();

  // Whether the server answers within `limit`. If it does not, the client signs out.
  bool CheckForConnectivity(Duration limit);
  // Does not wait.
  void signOut();
  // True once the last callback has returned.
  bool waitUntilFinished(Deadline deadline);
  bool isLibraryThread() const { return loop_.isCurrent(); }

 private:
  // Why the sign-in ends.
  enum class Ending { Requested, ConnectionLost, Unauthorized, CertificateRefused, Failed };
  struct SessionMachinery;

  void LoginThreadProc();
  void runSignIn(const Jid& account);
  void OnStateChange(XmppEngine::State state);
  void OnSignon();
  void startTasks();
  void DoSignout(Ending ending);
  void reportEnding();
  void SendPresence(std::string_view text);
  void SendProbe();
  void RefreshLogin();
  void onServerAnswered();
  void OnStatusUpdate(const Status& status);
  ConnectionHooks connectionHooks();
  Callbacks callbacks() const;
  void report(int connectionId, ControlId control, const ControlDetail& detail) const;

  Settings settings_;
  MessageLoop loop_;
  ConnectionTable connections_;

  // For the library's thread.
  std::unique_ptr<XmppPump> pump_;
  std::unique_ptr<SessionMachinery> machinery_;
  PresenceOutTask* presenceOut_ = nullptr;
  std::optional<Ending> ending_;
  Timer keepAlive_;
  Timer probeLimit_;
  Timer signOutLimit_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Callbacks callbacks_;
  std::atomic<bool> silenced_ = false;
  bool bIsConnected = false;
  bool finished_ = false;
  uint64_t serverAnswers_ = 0;

  Thread thread_;
};

}  // namespace zerb::p2p
