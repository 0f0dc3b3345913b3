#include "model/storage_problem.h"

#include <QSet>

#include "model/notification_names.h"
#include "platform/defaults.h"
#include "platform/main_thread.h"
#include "platform/notifications.h"
#include "platform/profile.h"
#include "platform/strings.h"

namespace zerb {
namespace {

QString messageFor(StorageProblem problem) {
  switch (problem) {
    case StorageProblem::SettingsUnreadable:
      return localized("STORAGE_SETTINGS_UNREADABLE", {platform::defaults::filePath()});
    case StorageProblem::SettingsNotSaved:
      return localized("STORAGE_SETTINGS_NOT_SAVED", {platform::defaults::filePath()});
    case StorageProblem::KeychainUnreadable:
      return localized("STORAGE_KEYCHAIN_UNREADABLE", {platform::dataFolder()});
    case StorageProblem::KeychainNotSaved: return localized("STORAGE_KEYCHAIN_NOT_SAVED");
    case StorageProblem::KeychainNotErased: return localized("STORAGE_KEYCHAIN_NOT_ERASED");
    case StorageProblem::SessionPasswordNotSaved:
      return localized("STORAGE_SESSION_PASSWORD_NOT_SAVED");
  }
  return {};
}

}  // namespace

void reportStorageProblem(StorageProblem problem) {
  const bool isToldOnce =
      problem != StorageProblem::KeychainNotSaved && problem != StorageProblem::KeychainNotErased;
  platform::postToMainThread([message = messageFor(problem), isToldOnce] {
    static QSet<QString> told;
    if (isToldOnce && told.contains(message)) return;
    told.insert(message);
    platform::postNotification(notification::kStorageProblem, message);
  });
}

}  // namespace zerb
