/*
 * Decides whether a server's certificate is accepted, and measures how long questions about it
 * stay open. evaluate() lets a matching pin through, then verifies the chain, and creates a
 * question only if that finds a problem; the connection reads the outcome from the question's
 * state. A question leaves Open once, by an answer or a withdrawal, and either way the shared
 * count of open questions goes down. PausingDeadline uses the time kept with that count to extend
 * its end.
 */
#include "crypto/trust.h"

#include <map>

namespace zerb {
namespace {

class MemoryPinStore : public PinStore {
 public:
  std::string pinnedFingerprint(const TlsPeer& peer) override {
    const std::lock_guard lock(mutex_);
    const auto found = pins_.find(peer);
    return found == pins_.end() ? std::string() : found->second;
  }

  void pin(const TlsPeer& peer, const std::string& fingerprint) override {
    const std::lock_guard lock(mutex_);
    pins_[peer] = fingerprint;
  }

 private:
  std::mutex mutex_;
  std::map<TlsPeer, std::string> pins_;
};

struct TrustState {
  std::mutex mutex;
  trust::Asker asker;
  std::shared_ptr<PinStore> pins = std::make_shared<MemoryPinStore>();
  // Questions may overlap, so time runs from the first opening to the last closing: one open from
  // 0 to 10 s and another from 4 to 15 s add 15 s, not 21.
  int openQuestions = 0;
  TimePoint askingSince;
  Duration askedEarlier{};
};

TrustState& shared() {
  static TrustState& state = *new TrustState;  // Outlives every connection, also at exit.
  return state;
}

// Copies the member under the lock, so that the asker and the pin store are called without it. An
// asker that answers at once would otherwise deadlock in noteQuestionClosed().
template <typename T>
T snapshot(T TrustState::*member) {
  const std::lock_guard lock(shared().mutex);
  return shared().*member;
}

void noteQuestionOpened() {
  const std::lock_guard lock(shared().mutex);
  if (shared().openQuestions++ == 0) shared().askingSince = Clock::now();
}

void noteQuestionClosed() {
  const std::lock_guard lock(shared().mutex);
  if (--shared().openQuestions == 0) shared().askedEarlier += Clock::now() - shared().askingSince;
}

}  // namespace

TrustQuestion::TrustQuestion(UntrustedCertificate certificate, std::function<void()> onAnswer)
    : certificate_(std::move(certificate)), onAnswer_(std::move(onAnswer)) {
  noteQuestionOpened();
}

TrustQuestion::~TrustQuestion() {
  withdraw();
}

TrustQuestion::State TrustQuestion::state() const {
  const std::lock_guard lock(mutex_);
  return state_;
}

void TrustQuestion::answer(bool accept) {
  // The pin comes first, because the connection may go straight on to open a second one.
  if (accept && state() == State::Open) {
    snapshot(&TrustState::pins)->pin(certificate_.peer, certificate_.fingerprint);
  }
  const std::lock_guard lock(mutex_);
  if (state_ != State::Open) return;
  state_ = accept ? State::Accepted : State::Refused;
  noteQuestionClosed();
  onWithdrawn_ = nullptr;
  // This runs under the mutex, so a withdraw() on another thread cannot return until it is done.
  // For the same reason a callback that used the question would deadlock.
  if (const auto wake = std::exchange(onAnswer_, nullptr)) wake();
}

void TrustQuestion::whenWithdrawn(std::function<void()> callback) {
  std::unique_lock lock(mutex_);
  if (state_ == State::Open) {
    onWithdrawn_ = std::move(callback);
  } else if (state_ == State::Withdrawn) {
    lock.unlock();
    callback();
  }
}

void TrustQuestion::withdraw() {
  std::unique_lock lock(mutex_);
  if (state_ != State::Open) return;
  state_ = State::Withdrawn;
  noteQuestionClosed();
  onAnswer_ = nullptr;
  const auto callback = std::exchange(onWithdrawn_, nullptr);
  lock.unlock();
  if (callback) callback();
}

namespace trust {

void setAsker(Asker asker) {
  const std::lock_guard lock(shared().mutex);
  // The swap leaves the old asker in the parameter, which is destroyed only after the lock is
  // released.
  shared().asker.swap(asker);
}

void setPinStore(std::shared_ptr<PinStore> store) {
  if (!store) store = std::make_shared<MemoryPinStore>();
  const std::lock_guard lock(shared().mutex);
  shared().pins.swap(store);
}

std::shared_ptr<TrustQuestion> evaluate(const TlsPeer& peer, const std::vector<Bytes>& chain,
                                        std::function<void()> onAnswer) {
  const ByteSpan leaf = chain.empty() ? ByteSpan() : ByteSpan(chain.front());
  const std::string fingerprint = certificateFingerprint(leaf);
  const std::string pinned = snapshot(&TrustState::pins)->pinnedFingerprint(peer);
  if (fingerprint == pinned) return nullptr;
  const CertificateProblem problem = verifyCertificateChain(chain, peer.host);
  if (problem == CertificateProblem::None) return nullptr;

  const UntrustedCertificate certificate{.peer = peer,
                                         .problem = problem,
                                         .subject = certificateSubject(leaf),
                                         .issuer = certificateIssuer(leaf),
                                         .fingerprint = fingerprint,
                                         .previousFingerprint = pinned};
  auto question = std::make_shared<TrustQuestion>(certificate, std::move(onAnswer));
  if (const Asker asker = snapshot(&TrustState::asker); asker && !leaf.empty()) {
    asker(question);
  } else {
    // This runs onAnswer before evaluate() returns, on the connection's own thread. handshake()
    // then finds the question Refused.
    question->answer(false);
  }
  return question;
}

bool isAsking() {
  return snapshot(&TrustState::openQuestions) > 0;
}

Duration timeSpentAsking() {
  const std::lock_guard lock(shared().mutex);
  if (shared().openQuestions == 0) return shared().askedEarlier;
  return shared().askedEarlier + (Clock::now() - shared().askingSince);
}

PausingDeadline::PausingDeadline(Duration limit)
    : end_(Clock::now() + limit), askedBefore_(timeSpentAsking()) {}

Duration PausingDeadline::remaining() const {
  const Duration paused = timeSpentAsking() - askedBefore_;
  // With a limit of 30 s and 20 s of asking since the start, the end lies 50 s after the start.
  // While a question is open the end moves as fast as the clock, so the result stands still.
  // Questions of other connections count too.
  return Deadline::at(end_ + paused).remaining();
}

}  // namespace trust
}  // namespace zerb
