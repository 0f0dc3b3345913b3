// The way from a chosen computer, or a connection file, to the session screen: it asks for what
// the entry lacks, and goes through the local proxy or the broker where the entry needs one.
#pragma once

#include <QObject>
#include <QPointer>

#include "model/connection_login_info.h"
#include "model/user_connection_entry.h"
#include "platform/url_loader.h"
#include "ui/alert.h"
#include "ui/overlay.h"

namespace zerb {

class BrokerConversation;
class CustomProgressIndicator;

class SessionLauncher : public QObject {
  Q_OBJECT

 public:
  explicit SessionLauncher(QObject* owner);
  ~SessionLauncher() override;

  void startConnectionProcess(const EntryPtr& entry);

  // Takes the path or URL of a connection file, and adds nothing to any list.
  void launchFromWeb(const QString& reference);

  // Logs out of the broker if the last session came from one and has ended as expected.
  void logOutOfBrokerIfDone();

 signals:
  // A connection file has been read, and its session is about to start.
  void fileAccepted();

 private:
  void handleConnectionLogin(const UserConnectionEntry& entry, const QString& password);
  void startBrokerTransaction(const UserConnectionEntry& entry, const QString& password);
  void addRemoveVMwareViewSplashScreen(bool show);
  void queueHandOver(const ConnectionLoginInfo& info);

  BrokerConversation* broker_;
  QString brokerKeyboardLanguage_;
  bool brokerCleanUpIsNeeded_ = false;
  QPointer<ui::Overlay> splashScreen_;
  QPointer<ui::Alert> passwordPrompt_;
  platform::UrlLoader fileLoader_;
  CustomProgressIndicator* fileProgress_;
};

}  // namespace zerb
