#include "rdp/gateway/https_channel.h"

#include <algorithm>

#include "base/base64.h"
#include "base/text.h"

namespace zerb::gateway {
namespace {

constexpr uint32_t kHttpNtlmFlags = 0x20083207;
constexpr size_t kBufferSize = kMaxHttpHead + kMaxPdu;
constexpr uint64_t kMaxSkippedBody = 1024 * 1024;
constexpr int kContinue = 100;
constexpr int kOk = 200;
constexpr int kUnauthorized = 401;

Outcome requireOk(const HttpHead& answer) {
  if (answer.status == kOk) return {};
  if (answer.status == kUnauthorized) {
    return Outcome::failure("the gateway refused the user name or password");
  }
  return Outcome::failure(stringPrintf("the gateway answered with HTTP status %d", answer.status));
}

}  // namespace

Outcome Outcome::of(IoStatus status) {
  switch (status) {
    case IoStatus::Ok: return {};
    case IoStatus::Stopped: return failure("");
    case IoStatus::Closed: return failure("the gateway closed the connection");
    case IoStatus::TimedOut: return failure("the gateway did not answer");
    default: return failure("the gateway's answer is not valid");
  }
}

std::optional<Bytes> ntlmChallengeOf(const HttpHead& answer) {
  constexpr std::string_view kScheme = "NTLM ";
  for (const std::string_view offers : answer.allFields("WWW-Authenticate")) {
    for (const std::string_view offer : split(offers, ',')) {
      if (!startsWithIgnoreCase(trim(offer), kScheme)) continue;
      return base64Decode(trim(trim(offer).substr(kScheme.size())));
    }
  }
  return std::nullopt;
}

tsgw_channel::tsgw_channel(Direction direction, TlsPeer gateway, NtlmIdentity identity)
    : direction_(direction),
      gateway_(std::move(gateway)),
      ntlm_(std::move(identity)),
      buffer_(kBufferSize) {}

Outcome tsgw_channel::open(const StopSignal* stop) {
  SslConnection connection = MOCANA_SSL_CONNECTION({.peer = gateway_}, kSetupTimeout, stop);
  if (connection.outcome.error == SslError::Stopped) return Outcome::of(IoStatus::Stopped);
  if (!connection.outcome) return Outcome::failure(connection.outcome.message);
  socket_ = std::move(connection.socket);
  return https_request();
}

Outcome tsgw_channel::https_request() {
  HttpHead answer;
  const Bytes negotiate = ntlm_.ntlm_g_negotiate(kHttpNtlmFlags);
  if (Outcome asked = exchange(request("0", negotiate), answer); !asked) return asked;
  const std::optional<Bytes> challenge = ntlmChallengeOf(answer);
  if (!challenge || !ntlm_.ntlm_parse(*challenge)) {
    return Outcome::failure(
        stringPrintf("the gateway offers no NTLM logon (HTTP status %d)", answer.status));
  }
  const Bytes authenticate = ntlm_.ntlm_g_authen(kHttpNtlmFlags);
  if (authenticate.empty()) return Outcome::failure("the user name or domain is too long");

  // The request that opens the stream goes right behind the one that authenticates.
  const std::string_view streamLength = direction_ == Direction::In ? "1073741824" : "76";
  const Outcome asked = exchange(request("0", authenticate) + request(streamLength, {}), answer);
  // A gateway that refuses may hang up in the middle of saying so.
  return asked || answer.status > kOk ? requireOk(answer) : asked;
}

std::string tsgw_channel::request(std::string_view contentLength, ByteSpan ntlmMessage) const {
  std::string text = direction_ == Direction::In ? "RPC_IN_DATA" : "RPC_OUT_DATA";
  text +=
      " /rpc/rpcproxy.dll?localhost:3388 HTTP/1.1\r\n"
      "Cache-Control: no-cache\r\n"
      "Connection: Keep-Alive\r\n"
      "Pragma: ResourceTypeUuid=44e265dd-7daf-42cd-8560-3cdb6e7a2729\r\n"
      "Accept: application/rpc\r\n"
      "User-Agent: MSRPC\r\n"
      "Content-Length: ";
  text += contentLength;
  text += "\r\nHost: " + gateway_.host;
  if (!ntlmMessage.empty()) text += "\r\nAuthorization: NTLM " + base64Encode(ntlmMessage);
  return text + "\r\n\r\n";
}

Outcome tsgw_channel::exchange(const std::string& requests, HttpHead& answer) {
  const Deadline deadline(kSetupTimeout);
  answer = {};
  IoStatus status = socket_->NLA_SSL_write(asBytes(requests), deadline);
  if (status == IoStatus::Ok) status = readHead(answer, deadline);
  if (status == IoStatus::Ok) status = skipBody(answer, deadline);
  return Outcome::of(status);
}

Outcome tsgw_channel::awaitStream() {
  HttpHead answer;
  const IoStatus status = readHead(answer, kSetupTimeout);
  return status == IoStatus::Ok ? requireOk(answer) : Outcome::of(status);
}

IoStatus tsgw_channel::readHead(HttpHead& head, Deadline deadline) {
  for (;;) {
    HttpHeadResult parsed = parseHttpHead(asText(unread()));
    if (parsed.state == HttpHeadResult::State::Malformed) return IoStatus::Failed;
    if (parsed.state == HttpHeadResult::State::Incomplete) {
      if (const IoStatus status = receiveMore(deadline); status != IoStatus::Ok) return status;
      continue;
    }
    start_ += parsed.length;
    head = std::move(parsed.head);
    if (head.status != kContinue) return IoStatus::Ok;
    if (deadline.expired()) return IoStatus::TimedOut;
  }
}

IoStatus tsgw_channel::skipBody(const HttpHead& head, Deadline deadline) {
  uint64_t left = head.contentLength().value_or(0);
  if (left > kMaxSkippedBody || head.field("Transfer-Encoding")) return IoStatus::Failed;
  for (;;) {
    const size_t here = std::min<uint64_t>(left, unread().size());
    start_ += here;
    left -= here;
    if (left == 0) return IoStatus::Ok;
    if (const IoStatus status = receiveMore(deadline); status != IoStatus::Ok) return status;
  }
}

IoStatus tsgw_channel::rpc_read_pdu(Pdu& pdu, Deadline deadline) {
  for (;;) {
    const FramedPdu framed = parsePdu(unread());
    if (framed.state == FramedPdu::State::Malformed) return IoStatus::Failed;
    if (framed.state == FramedPdu::State::Complete) {
      pdu = framed.pdu;
      start_ += pdu.length;
      return IoStatus::Ok;
    }
    if (const IoStatus status = receiveMore(deadline); status != IoStatus::Ok) return status;
  }
}

// There is always room, since no incomplete head or PDU fills the buffer.
IoStatus tsgw_channel::receiveMore(Deadline deadline) {
  if (start_ > 0) copyBytes(unread(), buffer_);
  end_ -= std::exchange(start_, 0);
  const IoResult result = socket_->NLA_SSL_read(std::span(buffer_).subspan(end_), deadline);
  end_ += result.count;
  return result.status;
}

}  // namespace zerb::gateway
