// A TLS client connection that never blocks, for callers with an event loop of their own.
// Callers that may block use crypto/ssl_socket.h instead.
//
// No application byte goes either way until the server's certificate is trusted (crypto/trust.h).
// One thread at a time may use a connection.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "crypto/openssl_ptr.h"
#include "crypto/trust.h"

namespace zerb {

enum class TlsStatus {
  Ok,
  WantRead,    // Call again when the transport is readable.
  WantWrite,   // Call again when the transport is writable.
  WantAnswer,  // The user is being asked; call handshake() again after TlsOptions::onAnswer.
  Closed,      // The peer closed or reset the connection.
  Untrusted,   // The certificate was refused.
  Failed,
};

struct TlsResult {
  TlsStatus status = TlsStatus::Failed;
  size_t count = 0;  // At least 1 with Ok, unless the buffer was empty.
};

// What carries the encrypted bytes. Neither function may block: each answers Ok with a count,
// WantRead or WantWrite, Closed, or Failed.
struct TlsTransport {
  std::function<TlsResult(MutableByteSpan)> read;
  std::function<TlsResult(ByteSpan)> write;
};

// The transport over a connected socket, blocking or not, which stays the caller's.
TlsTransport socketTransport(int socket);

struct TlsOptions {
  // The server name to send and verify, and what an accepted certificate is pinned for.
  TlsPeer peer;
  // Skips verification altogether. Only for brokers, and only at the user's wish.
  bool acceptAnyCertificate = false;
  // Runs on the answering thread, never after the connection is destroyed. It should only wake the
  // connection's thread.
  std::function<void()> onAnswer = {};
};

class TlsConnection {
 public:
  static constexpr int kAlertAccessDenied = 49;
  static constexpr int kAlertInternalError = 80;

  TlsConnection(TlsTransport transport, TlsOptions options);
  // Withdraws an open question. Does not touch the transport.
  ~TlsConnection();
  TlsConnection(const TlsConnection&) = delete;
  TlsConnection& operator=(const TlsConnection&) = delete;

  // Moves the handshake and the trust decision on; Ok once both are done. Closed, Untrusted and
  // Failed are final.
  TlsStatus handshake();
  bool isEstablished() const { return established_; }

  // Both give Failed until handshake() has given Ok. A write may take only some of the bytes; after
  // WantWrite, offer the same bytes again (they may have moved, and more may follow them).
  TlsResult read(MutableByteSpan buffer);
  TlsResult write(ByteSpan data);

  // Whether read() has decrypted bytes to give, which polling the transport would not show.
  bool hasPendingData() const;

  // Tells the peer that nothing more will be sent, if the transport takes it at once.
  void shutdown();

  // The server's certificate in DER; empty before the handshake.
  Bytes serverCertificate() const;

  // The number of the fatal alert that the peer sent, or 0.
  int fatalAlert() const { return fatalAlert_; }

  // Why the last call ended in Closed, Untrusted or Failed, for a log.
  const std::string& errorText() const { return errorText_; }

 private:
  struct Callbacks;

  TlsStatus statusOf(int result);
  TlsStatus decideTrust();
  std::vector<Bytes> serverChain() const;

  TlsTransport transport_;
  TlsOptions options_;
  ssl::Ptr<ssl_st> ssl_;
  std::shared_ptr<TrustQuestion> question_;
  bool established_ = false;
  bool transportClosed_ = false;
  TlsStatus failure_ = TlsStatus::Ok;  // Final once it is anything else.
  int fatalAlert_ = 0;
  std::string errorText_;
};

// Starts OpenSSL and reads the trust store, which takes a moment: call it early on a spare thread.
// Nothing depends on it, since a first use of TLS does the same or waits for it.
void MOCANA_initialize();

}  // namespace zerb
