#include "rdp/auth/kerberos.h"

#include <algorithm>

#include "base/socket.h"
#include "base/text.h"
#include "desktop/error_log.h"

namespace zerb::krb {
namespace {

constexpr Duration kKdcTimeout = 10s;
constexpr size_t kMaxKdcReply = 128 * 1024;
constexpr uint32_t kPreauthenticationRequired = 25;

KdcLocator gKdcLocator;

bool CheckIsIP(const std::string& host) {
  const auto isGroup = [](std::string_view group) {
    return group.size() <= 3 && parseNumber<unsigned>(group).has_value();
  };
  const std::vector<std::string_view> groups = split(host, '.');
  return groups.size() == 4 && std::ranges::all_of(groups, isGroup);
}

void krb_printf_errcode(uint32_t code) {
  struct Meaning {
    uint32_t code;
    const char* text;
  };
  static constexpr Meaning kMeanings[] = {
      {3, "Requested protocol version number not supported"},
      {6, "Client not found in Kerberos database"},
      {7, "Server not found in Kerberos database"},
      {23, "Password has expired, change password to reset"},
      {24, "Pre-authentication information was invalid"},
      {37, "Time is not matched"},
      {68, "Wrong realm or domain"},
  };
  const auto* found = std::ranges::find(kMeanings, code, &Meaning::code);
  client_ui_printf("KRB: %s. Error code:%d\n",
                   found == std::end(kMeanings) ? "Other error" : found->text,
                   static_cast<int>(code));
}

// Sends one request and reads its reply, each behind its length.
IoStatus exchange(int socket, ByteSpan request, Bytes& reply, const StopSignal* stop) {
  const Deadline deadline(kKdcTimeout);
  const Bytes framed =
      ByteWriter().u32be(static_cast<uint32_t>(request.size())).bytes(request).take();
  std::array<uint8_t, 4> prefix;
  IoStatus status = sendAll(socket, framed, deadline, stop);
  if (status == IoStatus::Ok) status = recvExact(socket, prefix, deadline, stop);
  if (status != IoStatus::Ok) return status;
  const size_t length = ByteReader(prefix).u32be();
  if (length > kMaxKdcReply) return IoStatus::Failed;
  reply.resize(length);
  return recvExact(socket, reply, deadline, stop);
}

}  // namespace

void setKdcLocator(KdcLocator locator) {
  gKdcLocator = std::move(locator);
}

std::optional<KdcAddress> client_get_KDC_ip(const std::string& service) {
  return gKdcLocator ? gKdcLocator(service) : std::nullopt;
}

std::unique_ptr<KerberosMechanism> krb_init(const nla::Logon& logon) {
  if (logon.user.empty() || logon.password.empty() || logon.domain.empty() || logon.host.empty() ||
      CheckIsIP(logon.host)) {
    return nullptr;
  }
  const size_t dot = logon.host.find('.');
  const std::string hostDomain = dot == std::string::npos ? "" : logon.host.substr(dot + 1);
  const std::optional<KdcAddress> kdc = client_get_KDC_ip("_kerberos._tcp." + hostDomain);
  if (!kdc) return nullptr;
  ConnectResult connection = tcpConnect(kdc->host, kdc->port, kKdcTimeout, logon.stop);
  if (!connection) return nullptr;
  return std::make_unique<KerberosMechanism>(logon, *kdc, std::move(connection.socket));
}

KerberosMechanism::KerberosMechanism(nla::Logon logon, KdcAddress kdc, UniqueFd kdcSocket)
    : logon_(std::move(logon)), kdc_(std::move(kdc)), kdcSocket_(std::move(kdcSocket)) {}

Bytes KerberosMechanism::next_msg() {
  switch (state_) {
    case State::Initial:
      if (!krb_inner_auth()) return {};
      state_ = State::AwaitingTgt;
      return krb_extra_msg_auth(logon_.host);
    case State::HaveTgt: return presentServiceTicket();
    case State::HaveApReply:
      state_ = State::Complete;
      return krb_extra_msg(sessionKey_, sequence_++);
    default: return {};
  }
}

bool KerberosMechanism::parse(ByteSpan token) {
  if (state_ == State::AwaitingApReply) return takeApReply(token);
  const std::optional<ByteSpan> ticket = parseTgtReplyToken(token);
  if (state_ != State::AwaitingTgt || !ticket) return false;
  serverTicket_ = toBytes(*ticket);
  state_ = State::HaveTgt;
  return true;
}

Bytes KerberosMechanism::encrypt_msg(ByteSpan data) {
  if (!is_last_msg()) return {};
  return frameToken(KRB_GSS_WRAP(sessionKey_, sequence_++, data));
}

std::optional<Bytes> KerberosMechanism::decrypt_msg(ByteSpan sealed) {
  if (!is_last_msg()) return std::nullopt;
  std::optional<Bytes> data = KRB_GSS_UNWRAP(sessionKey_, unframeToken(sealed).rest());
  if (data) client_ui_printf("KRB:Kerberos authentication OK!\n");
  return data;
}

// Obtains the ticket-granting ticket, and makes sure that the centre knows the server.
bool KerberosMechanism::krb_inner_auth() {
  const Key passwordKey = krb_String2Key(logon_.password);
  uint32_t nonce = krb_nonce();
  const Bytes first = askKdc(asRequest(logon_.user, logon_.domain, nonce, std::nullopt));
  const std::optional<KdcReply> demand = krb_kdc_rep_parser(first);
  const bool wantsProof = demand && demand->errorCode == kPreauthenticationRequired;
  if (!wantsProof && !credentialFrom(first, MessageType::AsReply, passwordKey, nonce)) return false;

  nonce = krb_nonce();
  const Bytes second = askKdc(asRequest(logon_.user, logon_.domain, nonce, passwordKey));
  std::optional<Credential> granted =
      credentialFrom(second, MessageType::AsReply, passwordKey, nonce);
  if (!granted) return false;
  ticketGranting_ = std::move(*granted);
  return requestServiceTicket({}).has_value();
}

Bytes KerberosMechanism::presentServiceTicket() {
  const std::optional<Credential> service = requestServiceTicket(serverTicket_);
  if (!service) return {};
  authenticator_ = {.time = krbGetTime(), .sequence = krb_nonce()};
  fillRandom(authenticator_.subkey);
  sessionKey_ = service->sessionKey;
  sequence_ = authenticator_.sequence;
  state_ = State::AwaitingApReply;
  return krb_ap_req(*service, authenticator_);
}

// The server proves that it could open the ticket by returning our authenticator's time.
bool KerberosMechanism::takeApReply(ByteSpan token) {
  const std::optional<ByteSpan> sealed = parseApReplyToken(token);
  if (!sealed) return false;
  const std::optional<Bytes> plain = rc4_hmac_decrypt(sessionKey_, KeyUsage::ApReply, *sealed);
  const std::optional<ApReplyPart> part = plain ? rep_parser_ap_rep_enc_part(*plain) : std::nullopt;
  if (!part || part->time != authenticator_.time || part->microseconds != kMicroseconds) {
    return false;
  }
  sessionKey_ = part->subkey.value_or(authenticator_.subkey);
  state_ = State::HaveApReply;
  return true;
}

std::optional<Credential> KerberosMechanism::requestServiceTicket(ByteSpan serverTicket) {
  const uint32_t nonce = krb_nonce();
  const Bytes reply = askKdc(tgsRequest(ticketGranting_, logon_.host, nonce, serverTicket));
  return credentialFrom(reply, MessageType::TgsReply, ticketGranting_.sessionKey, nonce);
}

std::optional<Credential> KerberosMechanism::credentialFrom(ByteSpan reply, MessageType expected,
                                                            const Key& key, uint32_t nonce) {
  const std::optional<KdcReply> parsed = krb_kdc_rep_parser(reply);
  if (parsed && parsed->type == MessageType::Error) {
    kdcError_ = parsed->errorCode;
    krb_printf_errcode(kdcError_);
  }
  if (!parsed || parsed->type != expected) return std::nullopt;
  const std::optional<Bytes> plain = rc4_hmac_decrypt(key, KeyUsage::KdcReply, parsed->sealedPart);
  const std::optional<KdcReplyPart> part = plain ? rep_parser_enc_part(*plain) : std::nullopt;
  if (!part || part->nonce != nonce) return std::nullopt;
  return Credential{logon_.user, parsed->ticketRealm, toBytes(parsed->ticket), part->sessionKey};
}

// The reply, or nothing.
Bytes KerberosMechanism::askKdc(ByteSpan request) {
  Bytes reply;
  IoStatus status = exchange(kdcSocket_.get(), request, reply, logon_.stop);
  if (status == IoStatus::Closed) {
    // A centre is free to hang up after each reply.
    kdcSocket_ = tcpConnect(kdc_.host, kdc_.port, kKdcTimeout, logon_.stop).socket;
    if (kdcSocket_) status = exchange(kdcSocket_.get(), request, reply, logon_.stop);
  }
  return status == IoStatus::Ok ? reply : Bytes();
}

}  // namespace zerb::krb
