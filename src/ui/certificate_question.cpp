/*
 * Builds the alert that asks about a server certificate and turns the button chosen into the yes
 * or no that `answer` receives. Texts from outside pass through oneLine() or formatFingerprint()
 * before they join the message.
 */
#include "ui/certificate_question.h"

#include "platform/strings.h"

namespace zerb::ui {
namespace {

// These are button indices and must match the order of the labels given to the Alert.
enum Choice { kRefuse, kTrust };

// Four lines of eight bytes, which fit a phone and are easy to compare.
QString formatFingerprint(QString digits) {
  // Sixteen digits are eight bytes: a colon goes in before digit 2, a line break before digit 16.
  constexpr int kDigitsPerLine = 16;
  digits = digits.remove(':').remove(' ').toUpper();
  QString text;
  for (qsizetype i = 0; i < digits.size(); i += 2) {
    if (i > 0) text += i % kDigitsPerLine == 0 ? '\n' : ':';
    text += digits.mid(i, 2);
  }
  return text;
}

// The peer chooses these texts; it must not be able to add lines that pose as ours.
QString oneLine(const QString& text) {
  constexpr int kLongest = 120;
  // simplified() turns line breaks and runs of white space into single spaces.
  const QString line = text.simplified();
  return line.size() > kLongest ? line.left(kLongest) + QChar(0x2026) : line;
}

}  // namespace

Alert* askToTrustCertificate(const CertificateDetails& details, QObject* owner,
                             std::function<void(bool)> answer) {
  // Brackets keep an IPv6 address apart from the port: ::1 and 443 give [::1]:443.
  const QString host = details.host.contains(':') ? '[' + details.host + ']' : details.host;
  const QString peer = oneLine(host) + ':' + QString::number(details.port);
  QStringList paragraphs{
      localized(details.changed ? "CERTIFICATE_CHANGED_MESSAGE" : "CERTIFICATE_UNKNOWN_MESSAGE",
                {peer}),
      localized("CERTIFICATE_FINGERPRINT") + '\n' + formatFingerprint(details.fingerprint)};
  QStringList facts;
  if (!details.subject.isEmpty())
    facts << localized("CERTIFICATE_SUBJECT", {oneLine(details.subject)});
  if (!details.problem.isEmpty())
    facts << localized("CERTIFICATE_PROBLEM", {oneLine(details.problem)});
  if (!facts.isEmpty()) paragraphs << facts.join('\n');

  auto* alert = new Alert(
      localized(details.changed ? "CERTIFICATE_CHANGED_TITLE" : "CERTIFICATE_UNKNOWN_TITLE"),
      paragraphs.join("\n\n"), {localized("KIT_CANCEL"), localized("CERTIFICATE_TRUST")}, owner);
  alert->setDefaultButtonIndex(kRefuse);
  if (details.changed) alert->setDestructiveButtonIndex(kTrust);
  // Any index but kTrust counts as a refusal.
  QObject::connect(alert, &Alert::dismissed, alert,
                   [answer = std::move(answer)](int index) { answer(index == kTrust); });
  alert->show();
  return alert;
}

}  // namespace zerb::ui
