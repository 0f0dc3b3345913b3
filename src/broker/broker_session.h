// One sign-in to one broker, from its configuration to the logout. The session owns its cookies,
// its credentials and its tunnel, so nothing of it can reach another broker.
//
// The operations block, and one thread at a time may use a session. Each ends at once, with
// Aborted, when its stop signal is requested.
#pragma once

#include <memory>

#include "broker/cookie_jar.h"
#include "broker/view_replies.h"
#include "broker/view_requests.h"

namespace zerb::broker {

class Tunnel;

struct BrokerSettings {
  std::string url;  // without the path
  // The tunnel uses TLS, whatever its own URL says.
  bool secure = false;
  bool acceptAnyCertificate = false;
  ViewCredentials credentials;
};

enum class ViewResult {
  Ok,
  NeedsPasscode,
  NeedsNextToken,
  Failed,       // `message` may say why
  Unreachable,  // the broker or its tunnel; `message` has the system's reason
  Untrusted,    // the certificate of the broker or of its tunnel was not accepted
  Aborted,
};

class ViewBrokerSession {
 public:
  explicit ViewBrokerSession(BrokerSettings settings);
  // Ends the tunnel, without logging out.
  ~ViewBrokerSession();

  // These three give Ok once only the password is still wanted; `domains` is then filled in. A
  // disclaimer is accepted unseen, and a refused passcode starts the sign-in again.
  ViewResult view_init(const StopSignal& stop);
  ViewResult view_securid_login(const std::string& passcode, const StopSignal& stop);
  ViewResult submitNextToken(const std::string& token, const StopSignal& stop);

  enum class Purpose { ListDesktops, Connect };
  // Submits the password and fills in `desktopNames`. To connect, it also starts the tunnel if the
  // broker wants one.
  ViewResult view_signon(Purpose purpose, const StopSignal& stop);

  // Fills in `connection` for the desktop of exactly this name.
  ViewResult view_getHostByName(const std::string& name, const StopSignal& stop);

  // Logs out and ends the tunnel.
  void view_logout(const StopSignal& stop);

  const std::vector<std::string>& domains() const { return domains_; }
  std::vector<std::string> desktopNames() const;
  const ViewDesktopConnection& connection() const { return connection_; }
  // "host:port" of the desktop when `connection` leads through the tunnel, and otherwise empty.
  std::string tunnelDestination() const;
  const std::string& message() const { return message_; }

 private:
  template <typename Reader>
  auto exchange(const std::string& request, Reader read, const StopSignal& stop);
  std::optional<XmlElement> view_xml_rcv(const std::string& request, const StopSignal& stop);
  ViewResult failure(const StopSignal& stop) const;
  void noteNoConnection(const SslOutcome& outcome);
  ViewResult follow(AuthenticationReply reply, const StopSignal& stop);
  ViewResult openTunnel(Purpose purpose, const StopSignal& stop);

  const BrokerSettings settings_;
  CookieJar cookies_;
  unsigned brokerMajorVersion_ = 0;
  bool signedIn_ = false;
  ViewResult failureKind_ = ViewResult::Failed;
  std::string message_;
  std::vector<std::string> domains_;
  std::vector<ViewDesktopRecord> desktops_;
  ViewDesktopConnection connection_;
  std::unique_ptr<Tunnel> tunnel_;
};

}  // namespace zerb::broker
