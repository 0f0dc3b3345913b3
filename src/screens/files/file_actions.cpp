/*
 * Carries out what the user chose for a local file, with performLocalOption as the way in: it
 * counts the choice and hands the path to one action. Delete and rename first ask the user, so
 * their work happens after performLocalOption has returned, and they report through `changed`. The
 * other actions never call it. Failures to e-mail or to open a file elsewhere end in a notice.
 */
#include "screens/files/file_actions.h"

#include <QFileInfo>
#include <map>

#include "model/counters.h"
#include "model/local_file_manager.h"
#include "platform/openers.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/common/app_delegate.h"
#include "screens/common/text_prompt.h"
#include "screens/files/local_printing.h"
#include "ui/tab_bar_controller.h"

namespace zerb::files {
namespace {

constexpr int kConfirmButton = 1;

// The options that performLocalOption counts. It looks for the key first, because at() throws for
// a missing one.
const std::map<FileOption, const char*> kUsageNames = {
    {FileOption::Delete, "application.stats.local.option.delete"},
    {FileOption::Rename, "application.stats.local.option.rename"},
    {FileOption::Email, "application.stats.local.option.email"},
    {FileOption::Print, "application.stats.local.option.print"},
    {FileOption::OpenWith, "application.stats.local.option.openin"},
    {FileOption::Preview, "application.stats.local.option.preview"},
    {FileOption::OpenConnection, "application.stats.local.option.connect"},
    {FileOption::Play, "application.stats.local.option.play"},
};

void confirmDelete(QObject* owner, const QString& path, FileChanged changed) {
  auto* alert =
      new ui::Alert(localized("FILE_BROWSER_DELETE_FILE"),
                    localized("FILE_BROWSER_CONFIRM_DELETE", {QFileInfo(path).fileName()}),
                    {localized("LABEL_FOR_CANCEL"), localized("LABEL_FOR_OK")}, owner);
  alert->setDestructiveButtonIndex(kConfirmButton);
  // Path and callback are held by the handler itself, as the arguments are gone by the time a
  // button is pressed.
  alert->onClicked([path, changed = std::move(changed)](int button) {
    // Button 0 is Cancel, by the order of the labels above.
    if (button != kConfirmButton) return;
    LocalFileManager::deleteFileWithAbsolutePath(path);
    changed({});
  });
  alert->show();
}

void promptRename(QObject* owner, const QString& path, FileChanged changed) {
  const QFileInfo file(path);
  const TextPrompt prompt{.title = localized("FILE_BROWSER_ENTER_FILE_NAME"),
                          .placeholder = file.fileName(),
                          .text = file.fileName()};
  ShowTextPrompt(prompt, owner, [file, changed = std::move(changed)](const QString& name) {
    // `changed` is called only if the renaming worked. The new path keeps the folder:
    // "/docs/a.txt" renamed to "b.txt" is reported as "/docs/b.txt".
    if (LocalFileManager::renameFileWithAbsolutePath(file.filePath(), name))
      changed(file.path() + '/' + name);
  });
}

void openElsewhere(const QString& path) {
  if (!platform::openFile(path)) showNotice("CANNOT_OPEN_FILE_TITLE", "FILE_BROWSER_NO_OPENER");
}

}  // namespace

void countFileEvent(const QString& name, const QString& path) {
  Counters::increment(name);
  Counters::increment(name + '.' + LocalFileManager::pathExtension(path).toLower());
}

void showNotice(const QString& titleKey, const QString& messageKey) {
  ConnectionManagerHelper::showAlert(localized(titleKey), localized(messageKey));
}

void performLocalOption(ui::ViewController& screen, FileOption option, const QString& path,
                        FileChanged changed) {
  // Counts the choice and not its outcome, so a deletion that is then cancelled is counted as
  // well.
  if (kUsageNames.contains(option)) countFileEvent(kUsageNames.at(option), path);
  switch (option) {
    // Moving `changed` is fine in several cases, since just one of them runs.
    case FileOption::Delete: return confirmDelete(&screen, path, std::move(changed));
    case FileOption::Rename: return promptRename(&screen, path, std::move(changed));
    case FileOption::Email: return emailOrExplain(path);
    case FileOption::Print: LocalFileManager::printFile(path, QFileInfo(path).fileName()); return;
    case FileOption::OpenWith: return openElsewhere(path);
    case FileOption::OpenConnection: return openConnectionFile(screen, path);
    default: return;
  }
}

void emailOrExplain(const QString& path) {
  // emailFile is not tried when canEmail says no; either failure leads to the same notice.
  if (!LocalFileManager::canEmail() || !LocalFileManager::emailFile(path))
    showNotice("ERROR_ACCESS", "MAIL_ACCOUNT_NOT_SET");
}

void openConnectionFile(ui::ViewController& screen, const QString& path) {
  // Fetched before the launch, which may end this screen; `screen` is not used after it. The
  // QPointer shows whether the tab bar still exists by then.
  const QPointer<ui::TabBarController> tabs = screen.tabBarController();
  appDelegate().launchFromWeb(path);
  if (tabs) tabs->setSelectedIndex(0);
}

}  // namespace zerb::files
