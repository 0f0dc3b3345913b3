#include "rdp/gateway/tunnel.h"

#include "base/text.h"

namespace zerb::gateway {
namespace {

constexpr uint32_t kRpcNtlmFlags = 0x60080217;

// The receive pipe's return values for a connection that one side closed in the ordinary way.
constexpr uint32_t kServerClosed = 0x000000A0;
constexpr uint32_t kGracefulDisconnect = 0x000004CA;

NtlmIdentity identityOf(const GatewaySettings& settings) {
  return {settings.user, settings.password, settings.domain, settings.gatewayText, "zerb"};
}

std::string withCode(const std::string& text, std::optional<uint32_t> code) {
  return code.value_or(0) == 0 ? text : text + stringPrintf(" (error 0x%08X)", *code);
}

std::string faultText(const Pdu& fault) {
  return withCode("the gateway rejected a request", ByteReader(fault.stub).u32le());
}

}  // namespace

Arrival classifyPdu(const Pdu& pdu, uint32_t receivePipeCallId) {
  using Kind = Arrival::Kind;
  if (pdu.type == PduType::Fault) return {.kind = Kind::Ended, .message = faultText(pdu)};
  if (pdu.type != PduType::Response) return {Kind::Ignored};
  if (pdu.callId != receivePipeCallId) return {Kind::Response, pdu.length};
  if (!pdu.lastFragment || pdu.stub.size() != sizeof(uint32_t)) {
    return {Kind::Response, pdu.length, pdu.stub};
  }
  // The pipe is one long answer, and this is its return value.
  const uint32_t code = *returnValue(pdu.stub);
  if (code == 0 || code == kServerClosed || code == kGracefulDisconnect) return {Kind::Ended};
  return {.kind = Kind::Ended, .message = withCode("the gateway ended the session", code)};
}

tsgw_tunnel::tsgw_tunnel(GatewaySettings settings)
    : settings_(std::move(settings)),
      in_(tsgw_channel::Direction::In, settings_.gateway, identityOf(settings_)),
      out_(tsgw_channel::Direction::Out, settings_.gateway, identityOf(settings_)) {}

Outcome tsgw_tunnel::tsgw_open(const StopSignal* stop) {
  Outcome outcome = open_httpproxy(stop);
  if (outcome) outcome = open_rpc();
  if (outcome) outcome = bind();
  if (outcome) outcome = tsgw_createtunnel();
  if (outcome) outcome = tsgw_authorizetunnel();
  if (outcome) outcome = tsgw_createchannel();
  if (outcome) outcome = tsgw_setupreceivepipe();
  return outcome;
}

Outcome tsgw_tunnel::open_httpproxy(const StopSignal* stop) {
  const Outcome inOpened = in_.open(stop);
  return inOpened ? out_.open(stop) : inOpened;
}

// Joins the two channels into one virtual connection.
Outcome tsgw_tunnel::open_rpc() {
  writeConnB1(outgoing_, cookies_);
  ByteWriter connA1;
  writeConnA1(connA1, cookies_);
  Outcome outcome = Outcome::of(tsgw_send(kSetupTimeout));
  if (outcome) outcome = Outcome::of(out_.socket().NLA_SSL_write(connA1.span(), kSetupTimeout));
  if (outcome) outcome = out_.awaitStream();
  for (const size_t expectedSize : {kConnA3Size, kConnC2Size}) {
    Pdu pdu;
    if (outcome) outcome = Outcome::of(out_.rpc_read_pdu(pdu, kSetupTimeout));
    if (outcome && pdu.length != expectedSize) outcome = Outcome::of(IoStatus::Failed);
  }
  return outcome;
}

// The IN channel's context runs a second handshake, whose keys then sign every request.
Outcome tsgw_tunnel::bind() {
  NtlmContext& ntlm = in_.ntlm();
  writeBind(outgoing_, ntlm.ntlm_g_negotiate(kRpcNtlmFlags));
  Pdu ack;
  Outcome outcome = Outcome::of(tsgw_send(kSetupTimeout));
  if (outcome) outcome = awaitAnswer(PduType::BindAck, ack);
  if (!outcome) return outcome;
  if (!ntlm.ntlm_parse(ack.authValue)) return Outcome::of(IoStatus::Failed);
  const Bytes authenticate = ntlm.ntlm_g_authen(kRpcNtlmFlags);
  writeAuth3(outgoing_, authenticate);
  if (authenticate.empty() || outgoing_.size() > kMaxPdu) {
    return Outcome::failure("the user name or domain is too long");
  }
  return Outcome::of(tsgw_send(kSetupTimeout));
}

Outcome tsgw_tunnel::tsgw_createtunnel() {
  Pdu answer;
  if (Outcome called = call(kCreateTunnel, createTunnelStub(), answer); !called) return called;
  const std::optional<ContextHandle> handle = parseCreateTunnelAnswer(answer.stub);
  if (!handle) {
    return Outcome::failure(withCode("the gateway refused a tunnel", returnValue(answer.stub)));
  }
  tunnelHandle_ = *handle;
  return {};
}

Outcome tsgw_tunnel::tsgw_authorizetunnel() {
  Pdu answer;
  const Outcome called = call(kAuthorizeTunnel, authorizeTunnelStub(tunnelHandle_), answer);
  if (!called || parseAuthorizeTunnelAnswer(answer.stub)) return called;
  return Outcome::failure(withCode("this user may not use the gateway", returnValue(answer.stub)));
}

Outcome tsgw_tunnel::tsgw_createchannel() {
  Pdu answer;
  const Bytes stub = createChannelStub(tunnelHandle_, settings_.serverHost, settings_.serverPort);
  if (Outcome called = call(kCreateChannel, stub, answer); !called) return called;
  const std::optional<ContextHandle> handle = parseCreateChannelAnswer(answer.stub);
  if (!handle) {
    const std::string text = "the gateway will not or cannot connect to " + settings_.serverHost;
    return Outcome::failure(withCode(text, returnValue(answer.stub)));
  }
  channelHandle_ = *handle;
  return {};
}

// Its answer is not awaited: that is the stream of the server's bytes.
Outcome tsgw_tunnel::tsgw_setupreceivepipe() {
  receivePipeCallId_ = nextCallId_;
  return opnum_send(kSetupReceivePipe, channelHandle_);
}

Outcome tsgw_tunnel::opnum_send(Opnum opnum, ByteSpan stub) {
  if (!writeRequest(outgoing_, nextCallId_++, opnum, {stub}, in_.ntlm())) {
    return Outcome::failure("the computer's name is too long");
  }
  return Outcome::of(tsgw_send(kSetupTimeout));
}

Outcome tsgw_tunnel::call(Opnum opnum, ByteSpan stub, Pdu& answer) {
  const Outcome sent = opnum_send(opnum, stub);
  return sent ? awaitAnswer(PduType::Response, answer) : sent;
}

Outcome tsgw_tunnel::awaitAnswer(PduType expected, Pdu& answer) {
  const Deadline deadline(kSetupTimeout);
  do {  // The gateway may ping or acknowledge at any time.
    const IoStatus status =
        deadline.expired() ? IoStatus::TimedOut : out_.rpc_read_pdu(answer, deadline);
    if (status != IoStatus::Ok) return Outcome::of(status);
  } while (answer.type == PduType::Rts);
  if (answer.type == PduType::Fault) return Outcome::failure(faultText(answer));
  return Outcome::of(answer.type == expected ? IoStatus::Ok : IoStatus::Failed);
}

bool tsgw_tunnel::addData(ByteSpan data) {
  prefix_.clear();
  writeSendToServerPrefix(prefix_, channelHandle_, data.size());
  return data.size() <= kMaxSendData &&
         writeRequest(outgoing_, nextCallId_++, kSendToServer, {prefix_.span(), data}, in_.ntlm());
}

void tsgw_tunnel::addAck(uint32_t bytesReceived) {
  writeFlowControlAck(outgoing_, cookies_, bytesReceived);
}

IoStatus tsgw_tunnel::tsgw_send(Deadline deadline) {
  const IoStatus status = in_.socket().NLA_SSL_write(outgoing_.span(), deadline);
  outgoing_.clear();
  return status;
}

Arrival tsgw_tunnel::tsgw_rx_packet() {
  Pdu pdu;
  const IoStatus status = out_.rpc_read_pdu(pdu, 0s);
  if (status == IoStatus::Ok) return classifyPdu(pdu, receivePipeCallId_);
  if (status == IoStatus::TimedOut) return {Arrival::Kind::NotYet};
  return {.kind = Arrival::Kind::Ended, .message = Outcome::of(status).message};
}

void tsgw_tunnel::stopReceiving() {
  ::shutdown(receiveFd(), SHUT_RD);
}

void tsgw_tunnel::interrupt() {
  in_.socket().interrupt();
  out_.socket().interrupt();
}

}  // namespace zerb::gateway
