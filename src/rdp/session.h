// The session record: the state of one connection attempt, shared by the layers of the RDP stack.
// It belongs to the session thread, which does all sending and receiving.
#pragma once

#include <memory>
#include <optional>

#include "crypto/ssl_socket.h"
#include "rdp/channel_layer.h"
#include "rdp/client_settings.h"
#include "rdp/graphics/bulk.h"
#include "rdp/pdu.h"
#include "rdp/standard_security.h"

namespace zerb {

namespace gateway {
class tsgw_session;
}

// The bits of nla_flags, which one connection attempt hands on to the next.
inline constexpr uint32_t kNlaPrompt = 1u << 0;  // ask for credentials before the next attempt
inline constexpr uint32_t kNlaRequestTls = 1u << 1;
inline constexpr uint32_t kNlaRequestCredssp = 1u << 2;
inline constexpr uint32_t kNlaRefusedBefore = 1u << 30;
inline constexpr uint32_t kNlaLogonFailed = 1u << 31;  // the prompt is to say so

// The security protocols of the X.224 negotiation.
inline constexpr uint32_t kProtocolRdp = 0;
inline constexpr uint32_t kProtocolTls = 1;
inline constexpr uint32_t kProtocolCredssp = 2;

// How long the server may take over one step of connecting, or over taking what we send.
inline constexpr auto kRdpStepTimeout = 30s;

// How a step of connecting ended. Whoever returns Failed has told the error log why, unless the
// user is ending the session.
enum class ConnectOutcome { Connected = 0, Retry = 1, Failed = 2 };

struct rdp_session {
  rdp_session(ClientSettings settings, const StopSignal& stop);
  ~rdp_session();

  // Puts the security, MCS and X.224 headers in front of `pdu` and sends it. It is encrypted
  // whenever the session uses standard security.
  bool sendOnChannel(rdp_pdu& pdu, uint16_t channelId, uint16_t securityFlags = 0);

  // Sends `pdu` as it is. A failure is not logged: it shuts the socket down, so that the next
  // receive reports the end, after reading what the server may have said about it.
  bool rdp_pdu_send(rdp_pdu& pdu);

  // Tells the error log why a receive failed, unless the user is ending the session.
  void reportIoFailure(IoStatus status) const;

  ClientSettings settings;
  // Requested by rdp_disconnect. Every wait must end with it.
  const StopSignal& stop;

  uint32_t nla_flags = kNlaRequestTls;
  // Whether this or an earlier attempt has offered CredSSP.
  bool triedCredssp = false;
  uint32_t selectedProtocol = kProtocolRdp;

  // Null unless `socket` leads to the relay of a gateway.
  std::unique_ptr<gateway::tsgw_session> relay;
  std::unique_ptr<SslSocket> socket;
  // Null unless the session is encrypted by standard RDP security.
  std::unique_ptr<rdpcore::StandardSecurity> security;
  // The key behind that encryption, which licensing uses when the server sends no other.
  std::optional<RsaPublicKey> serverKey;

  uint16_t userChannelId = 0;
  uint16_t ioChannelId = 0;

  // For a message that is sent as soon as it is built.
  rdp_pdu sendStream;
  BulkContext bulk;

  // Null in a session without virtual channels. Last, so that it ends before what it uses.
  std::unique_ptr<ChannelLayer> channels;
};

}  // namespace zerb
