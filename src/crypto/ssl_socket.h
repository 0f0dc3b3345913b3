// A connected socket that may carry TLS, for callers that can wait.
//
// It is plain until NLA_SSL_connect. From then on it is TLS or it is dead: after a failed or
// refused handshake nothing is sent or received. One thread may receive while any number of others
// send. Every wait ends at once when the stop signal is requested or interrupt() is called.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "base/socket.h"
#include "crypto/tls.h"

namespace zerb {

enum class SslError {
  None,
  Connect,    // There was no TCP connection.
  Untrusted,  // The certificate was refused.
  Closed,     // By the peer.
  TimedOut,
  Stopped,
  Failed,
};

struct SslOutcome {
  SslError error = SslError::None;
  std::string message = {};  // The reason in words, for the user.

  explicit operator bool() const { return error == SslError::None; }
};

class SslSocket {
 public:
  // `stop` is optional and must outlive the socket.
  explicit SslSocket(UniqueFd socket, const StopSignal* stop = nullptr);
  ~SslSocket() { SSL_CLOSE(); }
  SslSocket(const SslSocket&) = delete;
  SslSocket& operator=(const SslSocket&) = delete;

  // For polling. Ask NLA_SSL_cachedData() first, since poll does not see decrypted bytes.
  int fd() const { return socket_.get(); }
  bool isTls() const { return mode_ == Mode::Tls; }

  // Runs the handshake and the trust decision, once, before other threads use the socket. The time
  // the user takes over a question does not count against the deadline; a stop withdraws it.
  SslOutcome NLA_SSL_connect(TlsOptions options, Deadline deadline);

  // Receives at least one byte, through TLS when it is on. With a deadline of 0s it never waits and
  // TimedOut means "nothing yet", which also happens when poll saw only part of a record.
  IoResult SSL_RECV(MutableByteSpan into, Deadline deadline);
  // Fills all of `into`. After any other result than Ok some bytes may have been lost.
  IoStatus recvExact(MutableByteSpan into, Deadline deadline);
  // Sends all of `bytes`, unmixed with those of other threads. After a failure every send fails.
  IoStatus SSL_SEND(ByteSpan bytes, Deadline deadline);
  // For a sole sender with a poll loop: sends what the socket takes now, even after a stop. After
  // TimedOut, wait for POLLOUT and offer the same bytes again; more may follow them.
  IoResult sendWithoutWaiting(ByteSpan bytes);

  // As SSL_RECV and SSL_SEND, but they fail when TLS is not on.
  IoResult NLA_SSL_read(MutableByteSpan into, Deadline deadline);
  IoStatus NLA_SSL_write(ByteSpan bytes, Deadline deadline);

  // Whether decrypted bytes wait to be read.
  bool NLA_SSL_cachedData() const;
  // The server's public key (for RSA a DER RSAPublicKey); empty when TLS is not on.
  Bytes NLA_SSL_get_pubKey() const;
  // Whether the peer sent the fatal alert 80.
  bool NLA_SSL_check_expire() const { return fatalAlert() == TlsConnection::kAlertInternalError; }
  // The number of the fatal alert that the peer sent, or 0.
  int fatalAlert() const;

  // From any thread: shuts the socket down, so that every wait, poll and later call ends.
  void interrupt();

  // Ends TLS; the socket stays open but carries nothing more.
  void NLA_SSL_close();
  // Ends TLS and closes the socket. For the owner, once no other thread sends or receives.
  void SSL_CLOSE();

 private:
  enum class Mode { Plain, Tls, Dead };

  IoStatus waitFor(TlsStatus need, Deadline deadline) const;
  IoStatus waitForAnswer() const;
  IoStatus writeTls(ByteSpan bytes, Deadline deadline);
  bool stopped() const;

  UniqueFd socket_;
  const StopSignal* stop_;
  Wakeup answerOrInterrupt_;
  std::atomic<Mode> mode_ = Mode::Plain;
  std::atomic<bool> interrupted_ = false;
  std::mutex sendMutex_;  // Held for a whole message, and taken before mutex_.
  bool sendFailed_ = false;
  mutable std::mutex mutex_;  // Held for one call into TLS, never while waiting.
  std::unique_ptr<TlsConnection> tls_;
};

struct SslConnection {
  std::unique_ptr<SslSocket> socket;  // Null on failure.
  SslOutcome outcome;
};

// Connects to `options.peer` and starts TLS, both within the deadline.
SslConnection MOCANA_SSL_CONNECTION(TlsOptions options, Deadline deadline,
                                    const StopSignal* stop = nullptr);

}  // namespace zerb
