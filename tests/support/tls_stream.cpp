/*
 * Speaks the server's side of TLS over the socket of a `Peer`. Decrypted bytes gather in
 * `received_`, and `taken_` marks how many of them were already handed out as views. The used part
 * is dropped when `receiveMore` next runs, which is what ends the life of those views.
 */
#include "support/tls_stream.h"

#include <openssl/ssl.h>
#include <poll.h>

#include <csignal>
#include <utility>

namespace zerb::test {
namespace {

// OpenSSL writes to its socket without MSG_NOSIGNAL.
void blockBrokenPipeSignal() {
  // A signal mask belongs to one thread, so this runs once in each thread that calls it. `write`
  // calls it again because it may run on another thread than the constructor.
  thread_local const int blocked = [] {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    return pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  }();
  static_cast<void>(blocked);
}

}  // namespace

TlsStream::TlsStream(Peer& peer, const Certificate& certificate) : ssl_(nullptr, SSL_free) {
  blockBrokenPipeSignal();
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate_chain_file(context, certificate.certFile.c_str());
  SSL_CTX_use_PrivateKey_file(context, certificate.keyFile.c_str(), SSL_FILETYPE_PEM);
  ssl_.reset(SSL_new(context));
  // The connection holds its own reference to the context, so this gives up just the local one.
  SSL_CTX_free(context);
  // OpenSSL does not close a descriptor set this way; `peer` keeps it and must outlive the stream.
  // Bytes that `peer` has already buffered would be lost to the handshake.
  SSL_set_fd(ssl_.get(), peer.fd());
  SSL_accept(ssl_.get());
}

std::string_view TlsStream::read(size_t count) {
  while (received_.size() - taken_ < count) {
    if (!receiveMore()) return {};
  }
  taken_ += count;
  return std::string_view(received_).substr(taken_ - count, count);
}

std::string_view TlsStream::readUntil(std::string_view end) {
  while (received_.find(end, taken_) == std::string::npos) {
    if (!receiveMore()) return {};
  }
  // `read` counts from `taken_`. With 10 bytes taken and a 4-byte `end` found at 25, it is asked
  // for 19.
  return read(received_.find(end, taken_) + end.size() - taken_);
}

bool TlsStream::write(std::string_view bytes) {
  blockBrokenPipeSignal();
  return SSL_write(ssl_.get(), bytes.data(), static_cast<int>(bytes.size())) > 0;
}

bool TlsStream::receiveMore() {
  received_.erase(0, std::exchange(taken_, 0));
  pollfd socket{SSL_get_fd(ssl_.get()), POLLIN, 0};
  if (beforeWaiting && poll(&socket, 1, 0) == 0) beforeWaiting();
  // A TLS record carries at most 16384 bytes, so one read empties it. No decrypted rest stays
  // inside OpenSSL, where the `poll` above would miss it.
  char record[16384];
  const int count = SSL_read(ssl_.get(), record, sizeof record);
  if (count > 0) received_.append(record, static_cast<size_t>(count));
  return count > 0;
}

}  // namespace zerb::test
