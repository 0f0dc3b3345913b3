/*
 * Drives one OpenSSL client connection over a pair of transport functions and answers with a
 * status wherever it would have to wait. The caller repeats handshake() until it gives Ok: that
 * finishes the TLS exchange first and the trust decision second, and read() and write() refuse
 * until both are done. Encrypted bytes pass through a custom BIO, whose callbacks also note a
 * closed transport or a fatal alert. statusOf() turns OpenSSL's errors into a status and keeps the
 * final ones in failure_.
 */
#include "crypto/tls.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <cerrno>

#include "base/text.h"

namespace zerb {
namespace {

void startOpenSsl() {
  // Its clean-up at exit would pull the ground from under a thread that is still connecting.
  ssl::require(OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr), "starting");
}

SSL_CTX* newClientContext() {
  startOpenSsl();
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  ssl::require(context && SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION), "starting TLS");
  // The chain is judged after the handshake, where a question can wait for its answer. So the
  // certificate must not change later.
  SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
  SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
  // A write may then report the part that was sent, and a repeated one may pass the same bytes
  // from another address, which OpenSSL would otherwise reject as a bad retry.
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  return context;
}

SSL_CTX* clientContext() {
  static SSL_CTX* const context = newClientContext();
  return context;
}

// Gives a host one spelling, so that the server name, the host check and the pin agree:
// "[FE80::1]" becomes "fe80::1".
std::string canonicalHost(std::string_view host) {
  if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
  return toLower(host);
}

// Only a DNS name may be sent as the server name.
bool isHostName(const std::string& host) {
  in_addr address;
  return !host.empty() && host.find_first_of(": ") == std::string::npos &&
         inet_pton(AF_INET, host.c_str(), &address) != 1;
}

// A count of 0 is taken as the peer's end of the connection. For a negative count errno must still
// be that of the socket call, so nothing may run in between. An interrupted call counts as
// blocked, and the caller simply tries again.
TlsResult socketResult(ssize_t count, TlsStatus whenBlocked) {
  if (count > 0) return {TlsStatus::Ok, static_cast<size_t>(count)};
  if (count == 0 || errno == ECONNRESET || errno == EPIPE) return {TlsStatus::Closed};
  return {errno == EAGAIN || errno == EINTR ? whenBlocked : TlsStatus::Failed};
}

Bytes toDer(const X509* certificate) {
  const int length = certificate ? i2d_X509(certificate, nullptr) : 0;
  if (length <= 0) return {};
  Bytes der(static_cast<size_t>(length));
  uint8_t* cursor = der.data();
  i2d_X509(certificate, &cursor);
  return der;
}

}  // namespace

TlsTransport socketTransport(int socket) {
  const auto read = [socket](MutableByteSpan into) {
    return socketResult(::recv(socket, into.data(), into.size(), MSG_DONTWAIT),
                        TlsStatus::WantRead);
  };
  const auto write = [socket](ByteSpan bytes) {
    // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE, which by default
    // ends the process.
    return socketResult(::send(socket, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL),
                        TlsStatus::WantWrite);
  };
  return {read, write};
}

// The functions that OpenSSL calls.
struct TlsConnection::Callbacks {
  static TlsConnection& owner(BIO* bio) { return *static_cast<TlsConnection*>(BIO_get_data(bio)); }

  static int report(BIO* bio, TlsResult result, size_t* count) {
    // SSL_get_error() uses these flags to tell a wait from a failure. One left over from an
    // earlier call would make a broken transport look merely blocked.
    BIO_clear_retry_flags(bio);
    if (result.status == TlsStatus::WantRead) BIO_set_retry_read(bio);
    if (result.status == TlsStatus::WantWrite) BIO_set_retry_write(bio);
    if (result.status == TlsStatus::Closed) owner(bio).transportClosed_ = true;
    *count = result.count;
    return result.status == TlsStatus::Ok;
  }

  static int read(BIO* bio, char* data, size_t size, size_t* count) {
    return report(bio, owner(bio).transport_.read({reinterpret_cast<uint8_t*>(data), size}), count);
  }

  static int write(BIO* bio, const char* data, size_t size, size_t* count) {
    return report(bio, owner(bio).transport_.write(asBytes({data, size})), count);
  }

  // OpenSSL flushes after writing handshake messages and cannot go on if that fails. Nothing is
  // buffered here, so a flush succeeds at once; other commands get 0.
  static long control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH; }

  static void info(const SSL* ssl, int event, int value) {
    // The level is in the high byte and the number in the low one: 0x0250 is a fatal alert (2)
    // with number 80.
    if (event == SSL_CB_READ_ALERT && value >> 8 == SSL3_AL_FATAL) {
      owner(SSL_get_rbio(ssl)).fatalAlert_ = value & 0xFF;
    }
  }

  static const BIO_METHOD* newMethod() {
    BIO_METHOD* method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "transport");
    ssl::require(method && BIO_meth_set_read_ex(method, read) &&
                     BIO_meth_set_write_ex(method, write) && BIO_meth_set_ctrl(method, control),
                 "creating the TLS transport");
    return method;
  }
};

TlsConnection::TlsConnection(TlsTransport transport, TlsOptions options)
    : transport_(std::move(transport)),
      options_(std::move(options)),
      ssl_(SSL_new(clientContext())) {
  static const BIO_METHOD* const method = Callbacks::newMethod();
  BIO* bio = BIO_new(method);
  ssl::require(ssl_ && bio, "creating a TLS connection");
  BIO_set_data(bio, this);
  BIO_set_init(bio, 1);
  SSL_set_bio(ssl_.get(), bio, bio);
  SSL_set_info_callback(ssl_.get(), Callbacks::info);
  SSL_set_connect_state(ssl_.get());
  std::string& host = options_.peer.host;
  host = canonicalHost(host);
  if (isHostName(host)) {
    SSL_ctrl(ssl_.get(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, host.data());
  }
}

TlsConnection::~TlsConnection() {
  // Others may still hold the question. Once withdraw() has returned, a late answer can no longer
  // run onAnswer for a connection that is gone.
  if (question_) question_->withdraw();
}

TlsStatus TlsConnection::handshake() {
  if (failure_ != TlsStatus::Ok || established_) return failure_;
  if (!question_) {
    // SSL_get_error() also looks at this thread's error queue, where an entry left by an earlier
    // call would turn a mere wait into a failure.
    ERR_clear_error();
    if (const int result = SSL_do_handshake(ssl_.get()); result != 1) return statusOf(result);
    if (!options_.acceptAnyCertificate) {
      question_ = trust::evaluate(options_.peer, serverChain(), options_.onAnswer);
    }
  }
  return decideTrust();
}

TlsStatus TlsConnection::decideTrust() {
  using State = TrustQuestion::State;
  // Without a question, verification was skipped or evaluate() found the certificate trusted. A
  // withdrawn question counts as a refusal.
  const State state = question_ ? question_->state() : State::Accepted;
  if (state == State::Open) return TlsStatus::WantAnswer;
  established_ = state == State::Accepted;
  if (!established_) {
    failure_ = TlsStatus::Untrusted;
    errorText_ = "the certificate of " + options_.peer.host + " is not trusted";
  }
  return failure_;
}

TlsResult TlsConnection::read(MutableByteSpan buffer) {
  if (!established_) return {TlsStatus::Failed};
  if (failure_ != TlsStatus::Ok || buffer.empty()) return {failure_};
  ERR_clear_error();
  size_t count = 0;
  const int result = SSL_read_ex(ssl_.get(), buffer.data(), buffer.size(), &count);
  return result == 1 ? TlsResult{TlsStatus::Ok, count} : TlsResult{statusOf(result)};
}

TlsResult TlsConnection::write(ByteSpan data) {
  if (!established_) return {TlsStatus::Failed};
  if (failure_ != TlsStatus::Ok || data.empty()) return {failure_};
  if (transportClosed_) return {TlsStatus::Closed};
  ERR_clear_error();
  size_t count = 0;
  const int result = SSL_write_ex(ssl_.get(), data.data(), data.size(), &count);
  if (result == 1) return {TlsStatus::Ok, count};
  // What the peer sent before it went, such as its reason, can still be read.
  return {transportClosed_ ? TlsStatus::Closed : statusOf(result)};
}

bool TlsConnection::hasPendingData() const {
  return established_ && SSL_pending(ssl_.get()) > 0;
}

void TlsConnection::shutdown() {
  // OpenSSL forbids SSL_shutdown() after a fatal error. Its result is ignored, because this is a
  // single attempt that does not wait for the peer's own closing message.
  if (failure_ != TlsStatus::Ok || !established_) return;
  SSL_shutdown(ssl_.get());
  ERR_clear_error();
}

Bytes TlsConnection::serverCertificate() const {
  return toDer(SSL_get0_peer_certificate(ssl_.get()));
}

std::vector<Bytes> TlsConnection::serverChain() const {
  std::vector<Bytes> chain;
  // On the client side this list starts with the server's own certificate, as evaluate() expects.
  // If it is null, sk_X509_num() gives -1 and the loop does not run.
  const STACK_OF(X509)* sent = SSL_get_peer_cert_chain(ssl_.get());
  for (int i = 0; i < sk_X509_num(sent); ++i) chain.push_back(toDer(sk_X509_value(sent, i)));
  return chain;
}

TlsStatus TlsConnection::statusOf(int result) {
  const int error = SSL_get_error(ssl_.get(), result);
  if (error == SSL_ERROR_WANT_READ) return TlsStatus::WantRead;
  if (error == SSL_ERROR_WANT_WRITE) return TlsStatus::WantWrite;
  // When a fatal alert came before the close, the result is Failed with OpenSSL's reason, so that
  // a plain "closed" does not hide the alert.
  if (error == SSL_ERROR_ZERO_RETURN || (transportClosed_ && fatalAlert_ == 0)) {
    failure_ = TlsStatus::Closed;
    errorText_ = "the server closed the connection";
  } else {
    const char* reason = ERR_reason_error_string(ERR_peek_last_error());
    failure_ = TlsStatus::Failed;
    errorText_ = std::string("TLS failed: ") + (reason ? reason : "the connection broke");
  }
  ERR_clear_error();
  return failure_;
}

void MOCANA_initialize() {
  clientContext();
  preloadSystemTrustStore();
}

}  // namespace zerb
