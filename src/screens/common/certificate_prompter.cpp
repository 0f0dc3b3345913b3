/*
 * Connects certificate trust to the user interface by installing a pin store and an asker for as
 * long as the prompter lives. A question is posted to the main thread, shown as an alert and
 * answered by its buttons. If it is withdrawn first, the alert is dismissed, again by way of the
 * main thread.
 */
#include "screens/common/certificate_prompter.h"

#include "platform/defaults.h"
#include "platform/strings.h"
#include "ui/certificate_question.h"

namespace zerb {
namespace {

// Keeps one fingerprint for each host and port, under a key such as "pinned_certificate pc:3389".
// Pinning again replaces it, and an empty text means that none is stored.
class DefaultsPinStore : public PinStore {
 public:
  std::string pinnedFingerprint(const TlsPeer& peer) override {
    return platform::defaults::text(keyOf(peer)).value_or(QString()).toStdString();
  }

  void pin(const TlsPeer& peer, const std::string& fingerprint) override {
    platform::defaults::set(keyOf(peer), QString::fromStdString(fingerprint));
  }

 private:
  static QString keyOf(const TlsPeer& peer) {
    return QString::fromStdString("pinned_certificate " + peer.host + ':' +
                                  std::to_string(peer.port));
  }
};

QString problemText(CertificateProblem problem) {
  switch (problem) {
    case CertificateProblem::UnknownIssuer: return localized("CERTIFICATE_UNKNOWN_ISSUER");
    case CertificateProblem::WrongName: return localized("CERTIFICATE_WRONG_NAME");
    case CertificateProblem::OutOfDate: return localized("CERTIFICATE_OUT_OF_DATE");
    default: return localized("CERTIFICATE_INVALID");
  }
}

}  // namespace

CertificatePrompter::CertificatePrompter() {
  trust::setPinStore(std::make_shared<DefaultsPinStore>());
  trust::setAsker([this, line = line_.handle()](std::shared_ptr<TrustQuestion> question) {
    line.post([this, question] { ask(question); });
  });
}

CertificatePrompter::~CertificatePrompter() {
  // The asker goes first, so that no new question arrives once the pin store is gone.
  trust::setAsker(nullptr);
  trust::setPinStore(nullptr);
}

void CertificatePrompter::ask(const std::shared_ptr<TrustQuestion>& question) {
  // The question may have been settled while it waited for the main thread.
  if (question->state() != TrustQuestion::State::Open) return;
  const UntrustedCertificate& certificate = question->certificate();
  // The alert can be destroyed before a withdrawal is handled, and the QPointer then turns null.
  // Destruction after a button press answers a second time, so this relies on the first answer
  // counting.
  const QPointer<ui::Alert> alert =
      ui::askToTrustCertificate({.host = QString::fromStdString(certificate.peer.host),
                                 .port = certificate.peer.port,
                                 .fingerprint = QString::fromStdString(certificate.fingerprint),
                                 .subject = QString::fromStdString(certificate.subject),
                                 .problem = problemText(certificate.problem),
                                 .changed = certificate.hasChanged()},
                                this, [question](bool trusted) { question->answer(trusted); });
  // An alert that goes down with its window must not leave the connection waiting.
  connect(alert, &QObject::destroyed, [question] { question->answer(false); });
  question->whenWithdrawn([line = line_.handle(), alert] {
    line.post([alert] {
      if (alert) alert->dismiss();
    });
  });
}

}  // namespace zerb
