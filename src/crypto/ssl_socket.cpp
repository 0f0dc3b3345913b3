#include "crypto/ssl_socket.h"

namespace zerb {
namespace {

bool needsTransport(TlsStatus status) {
  return status == TlsStatus::WantRead || status == TlsStatus::WantWrite;
}

IoStatus ioStatusOf(TlsStatus status) {
  if (status == TlsStatus::Ok) return IoStatus::Ok;
  return status == TlsStatus::Closed ? IoStatus::Closed : IoStatus::Failed;
}

SslOutcome outcomeOfWait(IoStatus status) {
  if (status == IoStatus::TimedOut) return {SslError::TimedOut, "the TLS handshake timed out"};
  if (status == IoStatus::Stopped) return {SslError::Stopped, "the connection was cancelled"};
  return {SslError::Failed, "the connection failed during the TLS handshake"};
}

SslError errorOf(TlsStatus status) {
  if (status == TlsStatus::Untrusted) return SslError::Untrusted;
  return status == TlsStatus::Closed ? SslError::Closed : SslError::Failed;
}

}  // namespace

SslSocket::SslSocket(UniqueFd socket, const StopSignal* stop)
    : socket_(std::move(socket)), stop_(stop) {}

SslOutcome SslSocket::NLA_SSL_connect(TlsOptions options, Deadline deadline) {
  if (mode_.exchange(Mode::Dead) != Mode::Plain) return {SslError::Failed, "TLS was started twice"};
  options.onAnswer = [this] { answerOrInterrupt_.signal(); };
  // Nobody else can see the connection yet, so the asker is called with no lock held.
  auto tls = std::make_unique<TlsConnection>(socketTransport(fd()), std::move(options));
  for (TlsStatus status; (status = tls->handshake()) != TlsStatus::Ok;) {
    IoStatus waited = IoStatus::Stopped;
    if (needsTransport(status)) {
      waited = waitFor(status, deadline);
    } else if (status == TlsStatus::WantAnswer) {
      const TimePoint asked = Clock::now();
      waited = waitForAnswer();
      deadline.extend(Clock::now() - asked);
    } else if (!stopped()) {
      return {errorOf(status), tls->errorText()};
    }
    if (waited != IoStatus::Ok) return outcomeOfWait(waited);
  }
  const std::lock_guard lock(mutex_);
  tls_ = std::move(tls);
  mode_ = Mode::Tls;
  return {};
}

IoResult SslSocket::SSL_RECV(MutableByteSpan into, Deadline deadline) {
  if (mode_ != Mode::Plain) return NLA_SSL_read(into, deadline);
  const IoResult result = recvSome(fd(), into, deadline, stop_);
  return interrupted_ ? IoResult{IoStatus::Stopped} : result;
}

IoStatus SslSocket::recvExact(MutableByteSpan into, Deadline deadline) {
  while (!into.empty()) {
    const IoResult result = SSL_RECV(into, deadline);
    if (result.status != IoStatus::Ok) return result.status;
    into = into.subspan(result.count);
  }
  return IoStatus::Ok;
}

IoStatus SslSocket::SSL_SEND(ByteSpan bytes, Deadline deadline) {
  const std::lock_guard lock(sendMutex_);
  if (sendFailed_) return IoStatus::Failed;
  const IoStatus status =
      mode_ == Mode::Plain ? sendAll(fd(), bytes, deadline, stop_) : writeTls(bytes, deadline);
  // Part of the message may be out, and the peer would misread whatever followed it.
  sendFailed_ = status != IoStatus::Ok;
  return sendFailed_ && interrupted_ ? IoStatus::Stopped : status;
}

IoResult SslSocket::sendWithoutWaiting(ByteSpan bytes) {
  if (mode_ == Mode::Plain) return sendSome(fd(), bytes, 0s);
  const std::lock_guard lock(mutex_);
  const TlsResult result = isTls() ? tls_->write(bytes) : TlsResult{};
  if (needsTransport(result.status)) return {IoStatus::TimedOut};
  return {ioStatusOf(result.status), result.count};
}

IoResult SslSocket::NLA_SSL_read(MutableByteSpan into, Deadline deadline) {
  for (;;) {
    std::unique_lock lock(mutex_);
    const TlsResult result = isTls() ? tls_->read(into) : TlsResult{};
    lock.unlock();
    if (stopped()) return {IoStatus::Stopped};
    if (!needsTransport(result.status)) return {ioStatusOf(result.status), result.count};
    if (const IoStatus waited = waitFor(result.status, deadline); waited != IoStatus::Ok) {
      return {waited};
    }
  }
}

IoStatus SslSocket::NLA_SSL_write(ByteSpan bytes, Deadline deadline) {
  return isTls() ? SSL_SEND(bytes, deadline) : IoStatus::Failed;
}

IoStatus SslSocket::writeTls(ByteSpan bytes, Deadline deadline) {
  while (!bytes.empty()) {
    std::unique_lock lock(mutex_);
    const TlsResult result = isTls() ? tls_->write(bytes) : TlsResult{};
    lock.unlock();
    const IoStatus status = needsTransport(result.status) ? waitFor(result.status, deadline)
                                                          : ioStatusOf(result.status);
    if (status != IoStatus::Ok) return status;
    bytes = bytes.subspan(result.count);
  }
  return IoStatus::Ok;
}

bool SslSocket::NLA_SSL_cachedData() const {
  const std::lock_guard lock(mutex_);
  return isTls() && tls_->hasPendingData();
}

Bytes SslSocket::NLA_SSL_get_pubKey() const {
  const std::lock_guard lock(mutex_);
  return isTls() ? certificatePublicKey(tls_->serverCertificate()) : Bytes();
}

int SslSocket::fatalAlert() const {
  const std::lock_guard lock(mutex_);
  return tls_ ? tls_->fatalAlert() : 0;
}

void SslSocket::interrupt() {
  interrupted_ = true;
  answerOrInterrupt_.signal();
  const std::lock_guard lock(mutex_);
  if (socket_) ::shutdown(fd(), SHUT_RDWR);
}

void SslSocket::NLA_SSL_close() {
  const std::lock_guard lock(mutex_);
  if (!isTls()) return;
  tls_->shutdown();
  mode_ = Mode::Dead;
}

void SslSocket::SSL_CLOSE() {
  NLA_SSL_close();
  const std::lock_guard lock(mutex_);
  mode_ = Mode::Dead;
  socket_.reset();
}

IoStatus SslSocket::waitFor(TlsStatus need, Deadline deadline) const {
  if (stopped()) return IoStatus::Stopped;
  return waitReady(fd(), need == TlsStatus::WantRead ? POLLIN : POLLOUT, deadline, stop_);
}

IoStatus SslSocket::waitForAnswer() const {
  const IoStatus status = waitReady(answerOrInterrupt_.fd(), POLLIN, Deadline::never(), stop_);
  answerOrInterrupt_.drain();
  return stopped() ? IoStatus::Stopped : status;
}

bool SslSocket::stopped() const {
  return interrupted_ || (stop_ && stop_->requested());
}

SslConnection MOCANA_SSL_CONNECTION(TlsOptions options, Deadline deadline, const StopSignal* stop) {
  ConnectResult tcp = tcpConnect(options.peer.host, options.peer.port, deadline, stop);
  if (!tcp) {
    const bool stopped = tcp.error == ConnectError::Stopped;
    return {nullptr, {stopped ? SslError::Stopped : SslError::Connect, tcp.message}};
  }
  auto socket = std::make_unique<SslSocket>(std::move(tcp.socket), stop);
  SslOutcome outcome = socket->NLA_SSL_connect(std::move(options), deadline);
  if (!outcome) socket.reset();
  return {std::move(socket), std::move(outcome)};
}

}  // namespace zerb
