// Handing addresses, files and mail to the desktop's own programs (xdg-open, xdg-email). They are
// started by argument vector, never through a shell. Each call is false when nothing was started.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace zerb::platform {

// Only http, https and mailto addresses are opened.
bool openUrl(const QUrl& url);

// Opens an existing file in the program that the desktop has for its type.
bool canOpenFiles();
bool openFile(const QString& path);

struct MailDraft {
  QStringList recipients = {};
  QString subject = {};
  QString body = {};
  QStringList attachments = {};  // Paths.
};

// Opens the user's mail program on the draft.
bool canSendMail();
bool composeMail(const MailDraft& draft);

// Takes the place of starting programs, for tests; an empty one restores that. While one is set,
// every program counts as installed.
using ProgramLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
void setProgramLauncher(ProgramLauncher launcher);

}  // namespace zerb::platform
