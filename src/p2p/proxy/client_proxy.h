// The local proxy, through which the RDP and VNC clients reach the user's computers over the
// peer-to-peer path without knowing of it. It signs in to the chat account, listens on 127.0.0.1,
// and bridges each client that connects there to the current destination.
//
// The library has one client at a time, so there is one proxy at a time. Any thread may call it,
// and only the sends, the connectivity check and the destructor wait.
#pragma once

#include <memory>
#include <mutex>

#include "p2p/proxy/proxy_types.h"

namespace zerb {

class ClientProxy {
 public:
  static constexpr uint16_t kFirstPort = 1234;
  static constexpr uint16_t kLastPort = 1333;

  ClientProxy();
  // Shuts down, and waits for the sign-out and for every thread.
  ~ClientProxy();

  // Starts listening and signing in, unless that is under way or done. The outcome is reported as
  // ControlId::SignOn; without an answer in 30 s it is kSignOnNoInternet, and without a free port
  // kSignOnFailed. So is a later loss of the chat server. After any failure the proxy has stopped.
  void orvaneproxy_initialize(connectionState_t state);
  // Starts closing the listener and every connection, and signing out. None of that is reported,
  // and a new start may follow at once.
  void orvaneproxy_shutdown();

  // Known by the time of the first report.
  uint16_t listeningPort() const;

  // For the clients that connect from now on. They are turned away unless it is a device of the
  // signed-in account, because opening a channel tells it the account's password. A change of
  // destination closes the channels.
  void setDestination(const OrvaneConnInfo& destination);

  bool isVCZerbbConnected() const;
  bool isVCVidbstConnected() const;
  // 0 when sent; -1 when that failed or the channel is not open.
  int orvaneVCSendZerbb(ByteSpan data);
  int orvaneVCSendVidbst(ByteSpan data);

  // Whether the chat server answers within seconds. If it does not, the proxy stops.
  static bool checkOrvaneConnectivity();

 private:
  class SignIn;
  struct Runner;

  std::shared_ptr<SignIn> current() const;
  OrvaneConnInfo destination() const;

  mutable std::mutex mutex_;
  OrvaneConnInfo destination_;
  std::shared_ptr<SignIn> signIn_;
  std::unique_ptr<Runner> runner_;
};

}  // namespace zerb
