// The Kerberos mechanism: user-to-user authentication with RC4-HMAC keys.
//
// It starts only when a key distribution centre is known for the server's domain. The program has
// no way to find one, so it stays dormant unless setKdcLocator names one.
#pragma once

#include <functional>
#include <memory>

#include "rdp/auth/kerberos_messages.h"
#include "rdp/auth/mechanism.h"

namespace zerb::krb {

struct KdcAddress {
  std::string host;
  uint16_t port = 88;
};

using KdcLocator = std::function<std::optional<KdcAddress>(const std::string& service)>;

// Replaces the lookup, while no session runs. An empty locator finds nothing.
void setKdcLocator(KdcLocator locator);

// The centre behind a service name such as "_kerberos._tcp.example.org".
std::optional<KdcAddress> client_get_KDC_ip(const std::string& service);

class KerberosMechanism : public nla::Mechanism {
 public:
  KerberosMechanism(nla::Logon logon, KdcAddress kdc, UniqueFd kdcSocket);

  Bytes next_msg() override;
  bool parse(ByteSpan token) override;
  bool is_last_msg() const override { return state_ == State::Complete; }
  Bytes encrypt_msg(ByteSpan data) override;
  std::optional<Bytes> decrypt_msg(ByteSpan sealed) override;

  // The code of the error with which the centre ended the authentication, or 0.
  uint32_t kdcError() const { return kdcError_; }

 private:
  enum class State { Initial, AwaitingTgt, HaveTgt, AwaitingApReply, HaveApReply, Complete };

  bool krb_inner_auth();
  Bytes presentServiceTicket();
  bool takeApReply(ByteSpan token);
  std::optional<Credential> requestServiceTicket(ByteSpan serverTicket);
  std::optional<Credential> credentialFrom(ByteSpan reply, MessageType expected, const Key& key,
                                           uint32_t nonce);
  Bytes askKdc(ByteSpan request);

  const nla::Logon logon_;
  const KdcAddress kdc_;
  UniqueFd kdcSocket_;
  State state_ = State::Initial;
  uint32_t kdcError_ = 0;
  Credential ticketGranting_;
  Bytes serverTicket_;
  Authenticator authenticator_;
  Key sessionKey_{};  // The service ticket's at first, then the subkey.
  uint32_t sequence_ = 0;
};

// Null when a text of the logon is empty, the host is an IPv4 address, or no centre can be reached.
std::unique_ptr<KerberosMechanism> krb_init(const nla::Logon& logon);

}  // namespace zerb::krb
