// Whether to trust a TLS server: the system's trust store and the host name first, then a
// certificate pinned for that host and port, and failing both, a question to the user.
//
// The application installs the pin store and the asker once at start-up. Everything here is
// process-wide and may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/clock.h"
#include "crypto/certificate.h"

namespace zerb {

// The server that the user asked for: behind a local proxy or tunnel, the real destination and not
// the loopback address. The host carries no port suffix.
struct TlsPeer {
  std::string host;
  uint16_t port = 0;

  auto operator<=>(const TlsPeer&) const = default;
};

// Remembers the certificates that the user has accepted. Hosts arrive in lower case.
class PinStore {
 public:
  virtual ~PinStore() = default;

  // The fingerprint pinned for `peer`, or an empty text. Called on the connection's thread.
  virtual std::string pinnedFingerprint(const TlsPeer& peer) = 0;

  // Replaces the pin of `peer`. Called on the thread that answers the question.
  virtual void pin(const TlsPeer& peer, const std::string& fingerprint) = 0;
};

// What the user needs to know to decide. Subject and issuer are the server's words: plain text
// only.
struct UntrustedCertificate {
  TlsPeer peer;
  CertificateProblem problem = CertificateProblem::Other;
  std::string subject;
  std::string issuer;
  std::string fingerprint;
  std::string previousFingerprint;  // Not empty when another certificate was pinned before.

  bool hasChanged() const { return !previousFingerprint.empty(); }
};

// One "trust this certificate?", shared between the connection and the user interface.
class TrustQuestion {
 public:
  enum class State { Open, Accepted, Refused, Withdrawn };

  // `onAnswer` runs inside answer() and never after withdraw() has returned. It should only wake
  // the connection's thread, and must not call back into the question.
  TrustQuestion(UntrustedCertificate certificate, std::function<void()> onAnswer);
  ~TrustQuestion();

  const UntrustedCertificate& certificate() const { return certificate_; }
  State state() const;

  // Accepting pins the certificate. Does nothing unless the question is open.
  void answer(bool accept);

  // For the user interface, to take the question down when its connection ends first. `callback`
  // runs on the thread that withdraws, or at once when that has already happened.
  void whenWithdrawn(std::function<void()> callback);

  // For the connection: no answer is wanted any more.
  void withdraw();

 private:
  const UntrustedCertificate certificate_;
  mutable std::mutex mutex_;
  State state_ = State::Open;
  std::function<void()> onAnswer_;
  std::function<void()> onWithdrawn_;
};

namespace trust {

// Puts a question to the user. Called on the connection's thread; it must not wait for the answer.
using Asker = std::function<void(std::shared_ptr<TrustQuestion>)>;

// With no asker, a certificate that would need a question is refused.
void setAsker(Asker asker);

// Null selects a new, empty store in memory, which is also the initial one.
void setPinStore(std::shared_ptr<PinStore> store);

// Judges a server's chain (DER, its own certificate first). Null means trusted; otherwise the
// result is the question, which has gone to the asker or is already refused.
std::shared_ptr<TrustQuestion> evaluate(const TlsPeer& peer, const std::vector<Bytes>& chain,
                                        std::function<void()> onAnswer);

// Whether any question is open.
bool isAsking();

// The total time for which some question has been open, for time-outs to leave out.
Duration timeSpentAsking();

// A time-out that stands still while the user is being asked about a certificate.
class PausingDeadline {
 public:
  explicit PausingDeadline(Duration limit);

  // How long to wait before asking again; zero once the time is up.
  Duration remaining() const;
  bool expired() const { return remaining() == Duration::zero(); }

 private:
  TimePoint end_;
  Duration askedBefore_;
};

}  // namespace trust
}  // namespace zerb
