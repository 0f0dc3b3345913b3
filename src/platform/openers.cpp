/*
 * Hands web addresses, files and mail drafts to the desktop by starting its helper programs. The
 * public functions check their input, build an argument list and pass it to one launch step, which
 * a replacement launcher can take over. A true result means that the helper was started, not that
 * it succeeded. The replacement is a plain global without a lock, so set it while no other thread
 * uses these functions.
 */
#include "platform/openers.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace zerb::platform {
namespace {

constexpr char kOpener[] = "xdg-open";
constexpr char kMailer[] = "xdg-email";

ProgramLauncher gLauncher;

bool isInstalled(const QString& program) {
  return gLauncher || !QStandardPaths::findExecutable(program).isEmpty();
}

bool launch(const QString& program, const QStringList& arguments) {
  return gLauncher ? gLauncher(program, arguments) : QProcess::startDetached(program, arguments);
}

// The mailer is started and left to itself, so that it found no program would go unnoticed. In
// doubt the answer is yes.
bool hasMailProgram() {
  constexpr int kPatienceMs = 3000;
  if (gLauncher || !qEnvironmentVariableIsEmpty("MAILER")) return true;
  QProcess query;
  query.start("xdg-mime", {"query", "default", "x-scheme-handler/mailto"});
  // A query that cannot start, takes too long or fails counts as yes. Only a successful run that
  // prints nothing means no.
  return !query.waitForFinished(kPatienceMs) || query.exitCode() != 0 ||
         !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool openUrl(const QUrl& url) {
  static const QStringList kSchemes = {"http", "https", "mailto"};
  return url.isValid() && kSchemes.contains(url.scheme()) &&
         launch(kOpener, {url.toString(QUrl::FullyEncoded)});
}

bool canOpenFiles() {
  return isInstalled(kOpener);
}

bool openFile(const QString& path) {
  // An absolute path cannot be taken for an option or a URL.
  const QFileInfo file(path);
  return file.exists() && launch(kOpener, {file.absoluteFilePath()});
}

bool canSendMail() {
  return isInstalled(kMailer);
}

bool composeMail(const MailDraft& draft) {
  QStringList arguments = {"--utf8"};
  if (!draft.subject.isEmpty()) arguments << "--subject" << draft.subject;
  if (!draft.body.isEmpty()) arguments << "--body" << draft.body;
  for (const QString& path : draft.attachments) {
    arguments << "--attach" << QFileInfo(path).absoluteFilePath();
  }
  for (const QString& recipient : draft.recipients) {
    // The mailer would read a leading dash as an option, so the whole draft is refused.
    if (recipient.startsWith('-')) return false;
    arguments << recipient;
  }
  return hasMailProgram() && launch(kMailer, arguments);
}

void setProgramLauncher(ProgramLauncher launcher) {
  gLauncher = std::move(launcher);
}

}  // namespace zerb::platform
