#include "p2p/session_info.h"

#include "p2p/base/orvane_platform.h"

namespace zerb::p2p {
namespace {

constexpr Duration kWriteReadyWait = 2s;
constexpr int kMaxFruitlessAttempts = 5;
constexpr std::string_view kNoServerText =
    "RDP/VNC server is not running. Please run diagnostics from Tessaravund companion";

int destinationPort(const P2PSessionDescription& description) {
  return leadingNumber(description.destinationPort).value_or(0);
}

}  // namespace

void SessionInfo::bind(P2PSession& session, ConnectionHooks hooks) {
  session_ = &session;
  hooks_ = std::move(hooks);
  session.SignalP2PState.connect(this, &SessionInfo::OnSessionState);
  session.SignalDataReceived.connect(this, &SessionInfo::OnOrvaneReceiveData);
  session.SignalWritable.connect([this] { writeReady_.SignalSyncEvent(); });
}

void SessionInfo::OnSessionState(P2PState state) {
  if (state == P2PState::Initiated && !session_->is_sender()) admitIncomingSession();
  if (state == P2PState::Connected) onConnected();
  if (state == P2PState::Terminated || state == P2PState::Rejected) onEnded();
}

void SessionInfo::admitIncomingSession() {
  const std::optional<P2PSessionDescription> offer = session_->GetRemoteSessionDescr();
  if (!offer) return RejectIncomingSession(kIncompatiblePeerText);
  if (offer->connectionType == kConnectionTypeDesktop &&
      !hooks_.servesPort(destinationPort(*offer)))
    return RejectIncomingSession(kNoServerText);
  session_->GetConnectedStream();
}

void SessionInfo::RejectIncomingSession(std::string_view text) {
  session_->SendSessionErrorMessage(text);
  session_->Decline();
}

void SessionInfo::onConnected() {
  const P2PSessionDescription peer = session_->GetRemoteSessionDescr().value();
  crypto_ = session_->crypto();
  if (peer.compression) {
    compressor_ = std::make_unique<Compressor>();
    decompressor_ = std::make_unique<Decompressor>();
  }
  connected_ = true;

  if (session_->is_sender()) {
    hooks_.onStatus(connectionId_, ControlId::Established, {});
  } else if (peer.connectionType == kConnectionTypeDesktop) {
    hooks_.onStatus(connectionId_, ControlId::IncomingDesktop, {.value = destinationPort(peer)});
    hooks_.sendPresence("connected(" + peer.clientName + "),");
  } else {
    hooks_.onStatus(connectionId_, ControlId::IncomingChannel, {.text = peer.clientName});
  }
  if (paused_) session_->pauseReading();
}

void SessionInfo::onEnded() {
  deliverInflated(true);
  terminateSession();
  if (const std::optional<std::string>& error = session_->GetSessionErrorString())
    hooks_.onStatus(connectionId_, ControlId::Failed, {.text = *error});
  else
    hooks_.onStatus(connectionId_, ControlId::Closed, {});
}

void SessionInfo::StopSession() {
  LOG_ORVANE("Destroying P2P Session with connection id = %d", connectionId_);
  if (!session_) return;
  connected_ = inflating_ = false;
  writeReady_.SignalSyncEvent();
  if (!session_->closeStream()) terminateSession();
}

void SessionInfo::terminateSession() {
  connected_ = false;
  session_->session().TerminateWithReason(kDisconnectReason);
}

void SessionInfo::release() {
  session_ = nullptr;
  connected_ = false;
  writeReady_.SignalSyncEvent();
  const std::lock_guard lock(releaseMutex_);
  released_ = true;
  releaseChanged_.notify_all();
}

void SessionInfo::waitForRelease(Deadline deadline) {
  std::unique_lock lock(releaseMutex_);
  waitUntil(releaseChanged_, lock, deadline, [this] { return released_; });
}

void SessionInfo::OnOrvaneReceiveData(MutableByteSpan data) {
  if (crypto_) crypto_->DecryptData(data);
  if (decompressor_) {
    // Input is left over only when the session is ending and hands over the rest despite a pause.
    deliverInflated(true);
    decompressor_->setInput(data);
    inflating_ = !corrupt_;
    deliverInflated(false);
  } else {
    hooks_.onData(connectionId_, data);
  }
  if (paused_ || inflating_) session_->pauseReading();
}

void SessionInfo::deliverInflated(bool evenIfPaused) {
  while (inflating_ && (evenIfPaused || !paused_)) {
    const std::optional<ByteSpan> piece = decompressor_->DecompressData();
    inflating_ = piece && !piece->empty();
    if (inflating_) hooks_.onData(connectionId_, *piece);
    if (piece) continue;
    // Nothing after a fault can be inflated, and a stream with a hole in it is worse than none.
    LOG_ORVANE("Decompression Error");
    corrupt_ = true;
    terminateSession();
  }
}

void SessionInfo::applyPause() {
  if (!session_) return;
  deliverInflated(false);
  if (paused_ || inflating_)
    session_->pauseReading();
  else
    session_->resumeReading();
}

bool SessionInfo::send(ByteSpan data) {
  const std::lock_guard lock(sendMutex_);
  if (!connected_ || sendFailed_) return false;
  // Both codecs have moved on by the time anything can fail, so no later send could be understood.
  sendFailed_ = true;
  std::optional<Bytes> encoded = compressor_ ? compressor_->CompressData(data) : toBytes(data);
  if (!encoded) {
    LOG_ORVANE("orvane_send: Compression failed. Retunring failure");
    return false;
  }
  if (crypto_) crypto_->EncryptData(*encoded);
  sendFailed_ = !writeAll(*encoded);
  return !sendFailed_;
}

bool SessionInfo::writeAll(ByteSpan data) {
  const size_t total = data.size();
  for (int fruitless = 0; fruitless <= kMaxFruitlessAttempts;) {
    StreamProgress attempt;
    loop_.Send([&] {
      writeReady_.ResetSyncEvent();
      if (connected_) attempt = session_->write(data);
    });
    if (attempt.result == StreamResult::Success) return true;
    if (attempt.result != StreamResult::Block) {
      LOG_ORVANE("Error data to orvane send = %zu written = %zu", data.size(), attempt.count);
      return false;
    }
    data = data.subspan(attempt.count);
    LOG_ORVANE("SR_BLOCK (%d)...Send only= %zu", connectionId_, total - data.size());
    if (attempt.count == 0) ++fruitless;
    writeReady_.WaitForSignalEvent(kWriteReadyWait);
  }
  LOG_ORVANE("SR_BLOCK...Retried for %d time. Exiting", kMaxFruitlessAttempts);
  return false;
}

}  // namespace zerb::p2p
