#include "p2p/session/p2p_session.h"

#include "base/base64.h"
#include "base/log.h"

namespace zerb::p2p {
namespace {

constexpr QName QN_SHARE_CHANNEL{NS_ORVANE_P2P, "channel"};
constexpr QName QN_SHARE_CHANNEL_ESTABLISH{NS_ORVANE_P2P, "established"};
constexpr QName QN_SHARE_SESSIONERROR{NS_ORVANE_P2P, "session-error"};
constexpr QName QN_SHARE_COMPLETE{NS_ORVANE_P2P, "complete"};

constexpr std::string_view CONTENT_NAME = "main";
// A session has one channel only.
constexpr std::string_view kChannelName = "private-1";
// From this number on, a peer is ready as soon as the stream opens.
constexpr int kSessionProtocol = 101;
// Longer than any caller waits.
constexpr Duration kConnectLimit = 40s;

}  // namespace

P2PSession::P2PSession(MessageLoop& loop, Session& session)
    : loop_(loop), session_(session), connectLimit_(loop, [this] { terminate(); }) {
  session_.SignalState.connect(this, &P2PSession::OnSessionState);
  session_.SignalInfoMessage.connect(this, &P2PSession::OnSessionInfoMessage);
  connectLimit_.fireWithin(kConnectLimit);
}

void P2PSession::StartConnection(const Jid& peer, P2PSessionDescription offer) {
  if (offer.secure) crypto_ = std::make_shared<CryptoInstance>();
  session_.Initiate(peer, GetLocalSessionDescr(std::move(offer)));
}

Content P2PSession::GetLocalSessionDescr(P2PSessionDescription description) const {
  description.sessionProtocol = kSessionProtocol;
  if (crypto_) description.privateKey = base64Encode(crypto_->GetEncryptionKey());
  const std::optional<Content>& remote = session_.remote_description();
  return {remote ? remote->name : std::string(CONTENT_NAME), WriteContent(description)};
}

std::optional<P2PSessionDescription> P2PSession::GetRemoteSessionDescr() const {
  const std::optional<Content>& remote = session_.remote_description();
  return remote ? ParseContent(remote->description) : std::nullopt;
}

// False when the two sides could not understand each other's bytes.
bool P2PSession::takePeerTerms(const P2PSessionDescription& peer) {
  peerProtocol_ = peer.sessionProtocol;
  if (peer.secure != (crypto_ != nullptr)) return false;
  return !crypto_ || crypto_->SetDecryptionKey(peer.decodedKey());
}

void P2PSession::failAsIncompatible() {
  sessionError_ = kIncompatiblePeerText;
  SendSessionErrorMessage(kIncompatiblePeerText);
  SetState(P2PState::Terminated);
}

void P2PSession::SendSessionErrorMessage(std::string_view text) {
  session_.SendInfoMessage(XmlElement(QN_SHARE_SESSIONERROR).SetAttr("name", text));
}

void P2PSession::GetConnectedStream() {
  const std::optional<P2PSessionDescription> offer = GetRemoteSessionDescr();
  if (offer && offer->secure) crypto_ = std::make_shared<CryptoInstance>();
  if (!offer || !takePeerTerms(*offer)) return failAsIncompatible();
  session_.SignalReadyToAccept.connect(this, &P2PSession::Accept);
  session_.SendInfoMessage(XmlElement(QN_SHARE_CHANNEL).SetAttr("name", kChannelName));
  CreateChannel();
}

void P2PSession::Accept() {
  const P2PSessionDescription offer = GetRemoteSessionDescr().value();
  session_.Accept(GetLocalSessionDescr({.secure = offer.secure, .compression = offer.compression}));
}

void P2PSession::onAnswer() {
  SetState(P2PState::Accepted);
  const std::optional<P2PSessionDescription> answer = GetRemoteSessionDescr();
  if (!answer || !takePeerTerms(*answer)) return failAsIncompatible();
  CreateChannel();
}

void P2PSession::CreateChannel() {
  readBuffer_.resize(PseudoTcp::kReceiveBufferSize);
  channel_ = std::make_unique<PseudoTcpChannel>(loop_, session_.CreateChannel(), is_sender());
  channel_->SignalEvent.connect(this, &P2PSession::OnStreamEvent);
}

void P2PSession::OnSessionState(Session::State state) {
  logInfo(" P2PSession::OnSessionState =%d", static_cast<int>(state));
  if (IsComplete()) return;
  switch (state) {
    case Session::State::SentInitiate:
    case Session::State::ReceivedInitiate: return SetState(P2PState::Initiated);
    case Session::State::ReceivedAccept: return onAnswer();
    case Session::State::ReceivedReject:
      logInfo(" P2PSession::OnSessionState: STATE_RECEIVEDREJECT");
      return SetState(P2PState::Rejected);
    case Session::State::ReceivedTerminate:
      logInfo(" P2PSession::OnSessionState: STATE_RECEIVEDTERMINATE");
      return terminate();
    default: return;
  }
}

void P2PSession::OnSessionInfoMessage(const XmlElement& element) {
  if (element.Name() == QN_SHARE_CHANNEL) {
    if (is_sender() && element.HasAttr("name")) peerEstablished_ = localEstablished_ = false;
  } else if (element.Name() == QN_SHARE_COMPLETE) {
    if (is_sender()) terminate();
  } else if (element.Name() == QN_SHARE_CHANNEL_ESTABLISH) {
    peerEstablished_ = true;
    connectWhenReady();
  } else if (element.Name() == QN_SHARE_SESSIONERROR) {
    sessionError_ = element.Attr("name");
  }
}

void P2PSession::connectWhenReady() {
  if (!localEstablished_ || (peerProtocol_ < kSessionProtocol && !peerEstablished_)) return;
  connectLimit_.stop();
  SetState(P2PState::Connected);
  readAvailable();
}

void P2PSession::OnStreamEvent(int events) {
  if (events & SE_OPEN) {
    session_.SendInfoMessage(XmlElement(QN_SHARE_CHANNEL_ESTABLISH));
    localEstablished_ = true;
    connectWhenReady();
  }
  if (events & SE_READ) readAvailable();
  if (events & SE_WRITE) SignalWritable();
  if (events & SE_CLOSE) terminate();
}

// The stream announces more only after a read has found nothing.
void P2PSession::readAvailable() {
  while (!readingPaused_ && readOnce()) continue;
}

// Whether there was anything to deliver.
bool P2PSession::readOnce() {
  if (state_ != P2PState::Connected) return false;
  const size_t count = channel_->Read(readBuffer_).count;
  if (count > 0) SignalDataReceived(std::span(readBuffer_).first(count));
  return count > 0;
}

void P2PSession::resumeReading() {
  readingPaused_ = false;
  readAvailable();
}

StreamProgress P2PSession::write(ByteSpan data) {
  return state_ == P2PState::Connected ? channel_->WriteAll(data) : StreamProgress();
}

bool P2PSession::closeStream() {
  if (state_ != P2PState::Connected) return false;
  channel_->Close();
  return true;
}

void P2PSession::terminate() {
  while (readOnce()) continue;
  SetState(P2PState::Terminated);
}

void P2PSession::SetState(P2PState state) {
  if (state == state_ || IsComplete()) return;
  state_ = state;
  SignalP2PState(state);
}

}  // namespace zerb::p2p
