/*
 * Starts sessions from a list entry, a broker or a connection file, and brings them all to one
 * end: login details posted to the main thread for handleLoginOnMainThread. An entry passes its
 * checks and, if needed, a password prompt, and then handleConnectionLogin sends it either to the
 * broker or straight to that end. The broker answers later by signal, so what its answer still
 * needs is kept in members.
 */
#include "screens/connections/session_launcher.h"

#include <QVBoxLayout>

#include "agent/video_boost_data_handler.h"
#include "agent/virtual_channel_handler.h"
#include "desktop/connection_flags.h"
#include "model/connection_import.h"
#include "model/connection_store.h"
#include "model/counters.h"
#include "model/discovered_computers.h"
#include "model/raw_file_downloader.h"
#include "platform/main_thread.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/common/app_delegate.h"
#include "screens/common/custom_progress_indicator.h"
#include "screens/connections/broker_conversation.h"
#include "screens/connections/session_hand_over.h"

namespace zerb {

using namespace ConnectionManagerHelper;

namespace {

// An RDP computer without a user name asks for both by itself.
bool needsPasswordPrompt(const UserConnectionEntry& entry) {
  // With the password empty, an Rdp entry that has a user name prompts and one without does not;
  // the other kinds prompt either way.
  return entry[entry_key::kPassword].isEmpty() &&
         (entry.kind() != ConnectionKind::Rdp || !entry[entry_key::kUsername].isEmpty());
}

// The picture sits above the middle, where the progress box and the prompts go.
QWidget* makeSplashScreen() {
  auto* splash = new ui::Panel(ui::theme::kNavy, 0);
  auto* layout = new QVBoxLayout(splash);
  // Stretches of 1 and 5 give the picture roughly the top sixth, about 100 of 600 pixels.
  layout->addWidget(new ui::ImageView(ui::Image::named("broker_splash")), 1);
  layout->addStretch(5);
  return splash;
}

}  // namespace

SessionLauncher::SessionLauncher(QObject* owner)
    : QObject(owner),
      broker_(new BrokerConversation(this)),
      fileProgress_(new CustomProgressIndicator(this, [this] {
        fileLoader_.cancel();
        fileProgress_->show(false);
      })) {
  connect(broker_, &BrokerConversation::ended, this,
          [this] { addRemoveVMwareViewSplashScreen(false); });
  connect(broker_, &BrokerConversation::receivedLoginInfo, this, [this](ConnectionLoginInfo info) {
    // The language comes from the entry that began the transaction, which startBrokerTransaction
    // stored, and replaces whatever the login details hold.
    info.keyboardLanguage = brokerKeyboardLanguage_;
    queueHandOver(info);
  });
}

SessionLauncher::~SessionLauncher() {
  // The overlay is made without an owner, so it is deleted here. Deleting null does nothing.
  delete splashScreen_;
}

void SessionLauncher::startConnectionProcess(const EntryPtr& entry) {
  // A second start while the prompt is open is dropped before any setting, channel or counter is
  // touched.
  if (passwordPrompt_ && passwordPrompt_->isVisible()) return;
  // Set on each start, so that a manual computer turns off what a discovered one turned on.
  VCRawFileDownloader::sharedInstance().setLowBandwidth(entry->isDiscovered());
  if (entry->isDiscovered()) {
    VirtualChannelHandler::sharedInstance().resetOrvaneVirtualChannel();
    VideoBoostDataHandler::sharedInstance().resetOrvaneVirtualChannel();
    // handleConnectionLogin reads this mark to decide whether to record the entry as the current
    // destination.
    entry->set(entry_key::kIsAuto, "YES");
  }
  // Stands before the counters, so a computer that is offline does not count as a connection.
  if (entry->isOffline()) {
    showAlert(localized("CONNECTION_QUENNET_UNAVAILABLE_TITLE"),
              localized("CONNECTION_QUENNET_UNAVAILABLE"));
    return;
  }

  Counters::increment(
      entry->counterName(entry->isDiscovered() ? "connect.auto" : "connect.manual"));
  // Blanks alone count as no language. The default is written into the entry itself, so the broker
  // path, which reads the entry, finds it too.
  if ((*entry)[entry_key::kKeyboardLanguage].trimmed().isEmpty()) {
    entry->set(entry_key::kKeyboardLanguage, kDefaultKeyboardLanguage);
  }
  printUserConnectionDictContents(*entry);

  if (!needsPasswordPrompt(*entry)) {
    return handleConnectionLogin(*entry, (*entry)[entry_key::kPassword]);
  }
  // The closure shares ownership of the entry, which therefore survives being removed from the
  // list while the prompt is open.
  passwordPrompt_ = promptForPassword(
      this, [this, entry](const QString& password) { handleConnectionLogin(*entry, password); });
}

void SessionLauncher::handleConnectionLogin(const UserConnectionEntry& entry,
                                            const QString& password) {
  gConnectedToNetwork = 1;
  if (entry.flag(entry_key::kIsAuto)) {
    discoveredComputers().setCurrentDestinationConnectionInfo(entry);
  }
  if (entry.kind() == ConnectionKind::Broker) return startBrokerTransaction(entry, password);
  queueHandOver(ConnectionLoginInfo::fromEntry(entry, password));
}

void SessionLauncher::startBrokerTransaction(const UserConnectionEntry& entry,
                                             const QString& password) {
  // The domain is checked first, so an entry that lacks both values gets only the message about
  // the domain.
  if (entry[entry_key::kBrokerDomain].isEmpty()) {
    showAlert(getErrorMessage(kErrorNoBrokerDomain));
  } else if (entry[entry_key::kBrokerDesktop].isEmpty()) {
    showAlert(getErrorMessage(kErrorNoBrokerDesktop));
  } else {
    // Marks that there is something to log out of; logOutOfBrokerIfDone clears it. The language is
    // stored before the start as well, because the answer reads it.
    brokerCleanUpIsNeeded_ = true;
    brokerKeyboardLanguage_ = entry[entry_key::kKeyboardLanguage];
    addRemoveVMwareViewSplashScreen(true);
    broker_->start(entry, BrokerTransaction::DesktopConnection, password);
  }
}

void SessionLauncher::logOutOfBrokerIfDone() {
  BrokerFrontEnd* broker = appDelegate().brokerFrontEnd();
  // Turning a tablet brings the list into sight even in the middle of a transaction.
  if (broker == nullptr || broker->delegate() != nullptr || !gDisconnectIsOKFlag) return;
  // The mark is cleared as it is read, so the list can appear many times and shut the broker down
  // once. The early return above leaves the mark set, and a later appearance tries again.
  if (std::exchange(brokerCleanUpIsNeeded_, false)) broker->viewShutdown();
}

void SessionLauncher::addRemoveVMwareViewSplashScreen(bool show) {
  // The old overlay goes first whether showing or hiding, so two shows in a row leave a single
  // splash.
  delete splashScreen_;
  if (!show) return;
  splashScreen_ = new ui::Overlay(ui::Overlay::Level::Progress, makeSplashScreen(),
                                  [](const QRect& area) { return area; });
  splashScreen_->open(false);
}

void SessionLauncher::launchFromWeb(const QString& reference, MakeWay makeWay) {
  // The progress box appears only for a remote reference. The callback hides it in every case,
  // before an alert or the next step.
  fileProgress_->show(isRemoteReference(reference));
  getUrlParams(
      reference, fileLoader_,
      [this, makeWay = std::move(makeWay)](const std::optional<ConnectionLoginInfo>& info) {
        fileProgress_->show(false);
        if (!info) {
          showAlert(localized("BAD_RDP_FILE_TITLE"), localized("BAD_RDP_FILE"));
          return;
        }
        // The continuation may run after this callback has returned, so it holds its own copy of
        // the details and checks that the launcher still exists.
        makeWay([this, self = QPointer(this), info = *info] {
          if (self) queueHandOver(info);
        });
      });
}

// The event that led here finishes first; at launch, so does the launch.
void SessionLauncher::queueHandOver(const ConnectionLoginInfo& info) {
  platform::postToMainThread(this, [info] { handleLoginOnMainThread(info); });
}

}  // namespace zerb
