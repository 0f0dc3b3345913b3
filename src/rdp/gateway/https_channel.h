// One of the two HTTPS connections to a gateway. After an HTTP exchange authenticated with NTLM,
// the IN channel carries our PDUs as a request's body and the OUT channel the gateway's as a
// response's.
#pragma once

#include <memory>

#include "base/http_head.h"
#include "crypto/ntlm.h"
#include "crypto/ssl_socket.h"
#include "rdp/gateway/rpc_pdu.h"

namespace zerb::gateway {

// How long the gateway may take over one step of the set-up.
constexpr Duration kSetupTimeout = 30s;

// How a step of the set-up ended.
struct Outcome {
  bool ok = true;
  std::string message = {};  // Why not, for the user; empty when the user disconnected.

  static Outcome failure(std::string message) { return {false, std::move(message)}; }
  static Outcome of(IoStatus status);
  explicit operator bool() const { return ok; }
};

// The CHALLENGE in the answer to the first request; nothing when it offers none.
std::optional<Bytes> ntlmChallengeOf(const HttpHead& answer);

class tsgw_channel {
 public:
  enum class Direction { In, Out };

  tsgw_channel(Direction direction, TlsPeer gateway, NtlmIdentity identity);

  // Connects, verifies the gateway and only then authenticates. What follows needs it to succeed.
  Outcome open(const StopSignal* stop);

  // Reads the head of the response whose body is the OUT channel's PDUs.
  Outcome awaitStream();

  // The next PDU, valid until the next call. Failed also stands for a malformed one. After
  // TimedOut, what has arrived is kept and there is nothing more to read until the socket is ready.
  IoStatus rpc_read_pdu(Pdu& pdu, Deadline deadline);

  SslSocket& socket() { return *socket_; }
  NtlmContext& ntlm() { return ntlm_; }

 private:
  Outcome https_request();
  std::string request(std::string_view contentLength, ByteSpan ntlmMessage) const;
  Outcome exchange(const std::string& requests, HttpHead& answer);
  IoStatus readHead(HttpHead& head, Deadline deadline);
  IoStatus skipBody(const HttpHead& head, Deadline deadline);
  IoStatus receiveMore(Deadline deadline);
  ByteSpan unread() const { return std::span(buffer_).first(end_).subspan(start_); }

  const Direction direction_;
  const TlsPeer gateway_;
  NtlmContext ntlm_;
  std::unique_ptr<SslSocket> socket_;
  Bytes buffer_;
  size_t start_ = 0;
  size_t end_ = 0;
};

}  // namespace zerb::gateway
