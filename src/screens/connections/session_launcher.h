// The way from a chosen computer, or a connection file, to the session screen: it asks for what
// the entry lacks, and goes through the local proxy or the broker where the entry needs one.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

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

  // Takes the path or URL of a connection file, and adds nothing to any list. Once the file has
  // been read, `makeWay` clears the screen and calls its argument when the session may start; the
  // file is dropped if it never does.
  using MakeWay = std::function<void(std::function<void()> start)>;
  void launchFromWeb(const QString& reference, MakeWay makeWay);

  // Logs out of the broker if the last session came from one and has ended as expected.
  void logOutOfBrokerIfDone();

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
