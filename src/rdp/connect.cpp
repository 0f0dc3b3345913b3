#include "rdp/connect.h"

#include "desktop/connection_flags.h"
#include "rdp/auth/security_step.h"
#include "rdp/client_info.h"
#include "rdp/gateway/relay.h"
#include "rdp/gcc.h"
#include "rdp/key_derivation.h"
#include "rdp/mcs.h"
#include "rdp/protocol_error.h"
#include "rdp/security_header.h"
#include "rdp/server_key.h"
#include "rdp/x224.h"

namespace zerb {
namespace {

using namespace rdpcore;

UniqueFd client_sock_connect(const rdp_session& session) {
  const TlsPeer& server = session.settings.server;
  ConnectResult result = tcpConnect(server.host, server.port, kRdpStepTimeout, &session.stop);
  if (!result && result.error != ConnectError::Stopped) {
    client_err_printf("Could not connect to %s, port %d: %s\n", server.host.c_str(), server.port,
                      result.message.c_str());
  }
  return std::move(result.socket);
}

UniqueFd connectThroughGateway(rdp_session& session) {
  const ClientSettings& settings = session.settings;
  session.relay = std::make_unique<gateway::tsgw_session>(gateway::GatewaySettings{
      .gateway = rdp_host_port(settings.gatewayHost, gateway::kDefaultGatewayPort),
      .gatewayText = settings.gatewayHost,
      .user = settings.user,
      .password = settings.password,
      .domain = settings.domain,
      .serverHost = settings.server.host,
      .serverPort = settings.server.port});
  return session.relay->open_tsgw(&session.stop);
}

// Reads exactly one slow-path frame. Nothing may be read ahead while TLS can still begin.
std::optional<Bytes> receiveFrame(rdp_session& session) {
  const Deadline deadline = kRdpStepTimeout;
  Bytes frame(kTpktHeaderSize);
  IoStatus status = session.socket->recvExact(frame, deadline);
  if (status == IoStatus::Ok) {
    ByteReader header(frame);
    const uint8_t version = header.u8();
    header.skip(1);
    const size_t length = header.u16be();
    if (version != kTpktVersion || length < kTpktHeaderSize) {
      client_err_printf("What answers at this address and port is not a remote desktop server.\n");
      return std::nullopt;
    }
    frame.resize(length);
    status = session.socket->recvExact(MutableByteSpan(frame).subspan(kTpktHeaderSize), deadline);
  }
  if (status == IoStatus::Ok) return frame;
  session.reportIoFailure(status);
  return std::nullopt;
}

void sendMcs(rdp_session& session) {
  x224_packer(session.sendStream);
  session.rdp_pdu_send(session.sendStream);
}

// Sends the MCS request in the send stream and returns the server's MCS answer.
std::optional<Bytes> askMcs(rdp_session& session) {
  sendMcs(session);
  const std::optional<Bytes> frame = receiveFrame(session);
  if (!frame) return std::nullopt;
  ByteReader in(*frame);
  if (readX224Header(in) == X224Type::Data && !isDisconnectUltimatum(in)) return toBytes(in.rest());
  client_err_printf("The remote computer refused the connection.\n");
  return std::nullopt;
}

// Each way out is taken once at most, so a server cannot keep us retrying.
ConnectOutcome reactToRefusal(rdp_session& session, NegotiationFailure failure) {
  using enum NegotiationFailure;
  if (failure == CredsspRequired && !session.triedCredssp) {
    session.nla_flags |= kNlaRequestTls | kNlaRequestCredssp;
    if (session.settings.password.empty()) session.nla_flags |= kNlaPrompt;
    return ConnectOutcome::Retry;
  }
  const bool hasNoTls = failure == TlsNotAllowed || failure == NoCertificate;
  if (hasNoTls && (session.nla_flags & kNlaRequestTls)) {
    session.nla_flags &= ~(kNlaRequestTls | kNlaRequestCredssp);
    return ConnectOutcome::Retry;
  }

  if (failure == CredsspRequired) {
    client_err_printf(
        "The remote computer requires network level authentication, which did not succeed. The "
        "password may have expired.\n");
  } else if (failure == ClientCertificateRequired) {
    client_err_printf("The remote computer requires a client certificate.\n");
  } else {
    client_err_printf("The remote computer accepts none of our kinds of security (code %u).\n",
                      uint32_t(failure));
  }
  return ConnectOutcome::Failed;
}

ConnectOutcome x224_connect(rdp_session& session) {
  uint32_t requested = kProtocolRdp;
  if (session.nla_flags & kNlaRequestTls) requested |= kProtocolTls;
  if (session.nla_flags & kNlaRequestCredssp) {
    requested |= kProtocolCredssp;
    session.triedCredssp = true;
  }
  writeConnectionRequest(session.sendStream, session.settings.user, requested);
  session.rdp_pdu_send(session.sendStream);

  const std::optional<Bytes> frame = receiveFrame(session);
  if (!frame) return ConnectOutcome::Failed;
  const std::optional<ConnectionConfirm> confirm = readConnectionConfirm(*frame);
  if (!confirm || (confirm->selectedProtocol & ~requested)) {
    damaged("a first answer");
    return ConnectOutcome::Failed;
  }
  if (confirm->failure) return reactToRefusal(session, *confirm->failure);
  session.selectedProtocol = confirm->selectedProtocol;
  return ConnectOutcome::Connected;
}

std::optional<ServerData> exchangeSettings(rdp_session& session) {
  std::vector<ChannelDefinition> channels;
  if (session.channels) channels = session.channels->definitions();
  mcs_write_connect_initial(
      session.sendStream,
      writeConferenceRequest(session.settings, session.selectedProtocol, channels));
  const std::optional<Bytes> answer = askMcs(session);
  if (!answer) return std::nullopt;

  const std::optional<ByteSpan> response = readConnectResponse(*answer);
  std::optional<ServerData> server = response ? readConferenceResponse(*response) : std::nullopt;
  if (!server) {
    damaged("settings");
    return std::nullopt;
  }
  server->channelIds.resize(channels.size());
  return server;
}

bool joinChannel(rdp_session& session, uint16_t channelId) {
  writeChannelJoinRequest(session.sendStream, session.userChannelId, channelId);
  const std::optional<Bytes> answer = askMcs(session);
  if (!answer) return false;
  if (readChannelJoinConfirm(*answer) == channelId) return true;
  client_err_printf("MCS channel join request failure!\n");
  return false;
}

bool mcs_layer_connect(rdp_session& session, const ServerData& server) {
  writeErectDomainRequest(session.sendStream);
  sendMcs(session);
  writeAttachUserRequest(session.sendStream);
  const std::optional<Bytes> answer = askMcs(session);
  if (!answer) return false;
  const std::optional<uint16_t> user = readAttachUserConfirm(*answer);
  if (!user) return damaged("a user number");
  session.userChannelId = *user;
  session.ioChannelId = server.ioChannelId;

  if (!joinChannel(session, *user) || !joinChannel(session, server.ioChannelId)) return false;
  for (const uint16_t channelId : server.channelIds) {
    if (channelId != 0 && !joinChannel(session, channelId)) return false;
  }
  if (session.channels) session.channels->setChannelIds(server.channelIds);
  return true;
}

// Starts standard security, if the server asks for it.
bool sec_layer_connect(rdp_session& session, const ServerData& server) {
  if (server.encryptionMethod == EncryptionMethod::None) return true;
  const Bytes random = randomBytes(kRandomSize);
  session.serverKey = readServerCertificate(server.certificate);
  session.security = StandardSecurity::create(server.encryptionMethod, random, server.serverRandom);
  const auto sealed =
      session.serverKey ? encryptForServer(*session.serverKey, random) : std::nullopt;
  if (!sealed || !session.security) return damaged("an encryption key");

  session.sendStream.pdu_init().u32le(uint32_t(sealed->size())).bytes(*sealed);
  session.sendOnChannel(session.sendStream, session.ioChannelId,
                        kSecExchangePacket | kSecTakesEncryptedLicensing);
  return true;
}

void sendClientInfo(rdp_session& session) {
  // Behind a gateway the socket is one of a local pair, and has no address.
  const std::optional<ResolvedAddress> own = localAddress(session.socket->fd());
  const bool hasAddress = own && own->storage.ss_family != AF_UNIX;
  writeClientInfo(session.sendStream.pdu_init(), session.settings,
                  hasAddress ? own->host() : "0.0.0.0");
  session.sendOnChannel(session.sendStream, session.ioChannelId, kSecInfoPacket);
}

}  // namespace

ConnectOutcome rdp_connect(rdp_session& session) {
  if (!checkClientInfo(session.settings)) return ConnectOutcome::Failed;
  const bool direct = session.settings.gatewayHost.empty();
  UniqueFd socket = direct ? client_sock_connect(session) : connectThroughGateway(session);
  if (!socket) return ConnectOutcome::Failed;
  session.socket = std::make_unique<SslSocket>(std::move(socket), &session.stop);
  gSocketOpenFlag = true;
  return runConnectionSequence(session);
}

ConnectOutcome runConnectionSequence(rdp_session& session) {
  ConnectOutcome outcome = x224_connect(session);
  if (outcome == ConnectOutcome::Connected) outcome = extern_sec_connect(session);
  if (outcome != ConnectOutcome::Connected) return outcome;

  const std::optional<ServerData> server = exchangeSettings(session);
  if (!server || !mcs_layer_connect(session, *server) || !sec_layer_connect(session, *server)) {
    return ConnectOutcome::Failed;
  }
  sendClientInfo(session);
  return ConnectOutcome::Connected;
}

}  // namespace zerb
