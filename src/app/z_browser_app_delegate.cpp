/*
 * Starts the program, routes the files handed to it and passes life-cycle events to the objects it
 * owns. Construction loads the preferences, makes the services and screens, chooses the first set
 * of tabs and only then gives the window its root. A connection file, given at launch or by a
 * later instance, goes through the import if its path is absolute, and then to the computer list,
 * which starts or refuses it.
 */
#include "app/z_browser_app_delegate.h"

#include "agent/agent_state.h"
#include "app/external_screen.h"
#include "app/peer_to_peer_service.h"
#include "app/tab_modes.h"
#include "desktop/connect_settings.h"
#include "model/application_defaults.h"
#include "model/connection_import.h"
#include "model/connection_store.h"
#include "model/current_host.h"
#include "model/device_queries.h"
#include "model/discovered_computers.h"
#include "model/passcode.h"
#include "model/raw_file_downloader.h"
#include "model/settings_access.h"
#include "model/vdm_controller.h"
#include "platform/device.h"
#include "platform/idle.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/connections/computer_list_view_controller.h"
#include "screens/help/help_table_view_controller.h"
#include "screens/help/intro_view_controller.h"
#include "screens/session/main_zerb_rdp_view_controller.h"
#include "screens/session/session_hooks.h"
#include "screens/session/session_state.h"
#include "ui/tab_bar_controller.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;

// Goes by the ending alone: "work.RDP" passes, while an empty reference, as when no file was
// given, does not.
bool isConnectionFile(const QString& reference) {
  return reference.endsWith(".rdp", Qt::CaseInsensitive);
}

}  // namespace

zBrowserAppDelegate::zBrowserAppDelegate(const QString& launchReference)
    : window_(std::make_unique<ui::Window>()) {
  // Registered before doMainInit makes the screens, so code that they run can already find the
  // delegate. Until tabs_ is set, tabBarControl and gTopNav answer null.
  setAppDelegate(this);
  window_->setWindowTitle(getApplicationName());
  window_->setWindowIcon(ui::Image::named("app-icon").icon());
  loadPreferences();
  doMainInit();

  const bool opensFile = isConnectionFile(launchReference);
  // The intro needs all three: an iPad, no file to open and a new user. A new user who starts with
  // "work.rdp" goes straight to the home tabs.
  const bool introduces = isDeviceIPad() && !opensFile && computerList_->isNewUser();
  setActiveTabBar(introduces ? TabBarMode::Intro : TabBarMode::Home);
  // Before the list first appears, so that it puts no welcome in the session's way.
  if (opensFile) openConnectionFile(launchReference);
  // Comes last, so that the bar already has its tabs when the window takes it.
  window_->setRootViewController(tabs_->tabBarControl());
}

zBrowserAppDelegate::~zBrowserAppDelegate() {
  // The session ends while all that it may use still exists, and the window goes while the
  // delegate is still registered. The other members are destroyed after this body, in reverse
  // order of declaration.
  sessionScreen_->shutDown();
  window_.reset();
  setAppDelegate(nullptr);
}

void zBrowserAppDelegate::loadPreferences() {
  checkForLaunchAfterDelete();  // it recognises a new installation by the missing defaults
  initializeDefaults();
  // Copied into globals only after initializeDefaults has run.
  gTapSoundEnabled = getSettingsBool(setting::kSoundEffects);
  gSoundQualityPref = getSettingsInt(setting::kSoundQuality);
  checkVersion();
  clearCurrentHost();
  takeUpLastSession();
}

void zBrowserAppDelegate::doMainInit() {
  peerToPeer_ = std::make_unique<PeerToPeerService>();
  vdmController_ = std::make_unique<VDMController>();
  // Set before the session screen is made, so the hook is in place for whatever that screen does.
  gSessionHooks.makeHelpTable = [](ui::Action done) {
    return std::make_shared<HelpTableViewController>(std::move(done));
  };
  sessionScreen_ = std::make_shared<MainZerbRDPViewController>();
  computerList_ = std::make_shared<ComputerListViewController>();
  // Shares computerList_, so a launch sent to the list acts on the one in the computers tab.
  tabs_ = std::make_unique<TabModes>(computerList_);
  initSoundDriver();
  // Keep this after all other set-up, because the return would skip whatever follows.
  // externalScreen_ then stays null, and the two mirroring calls do nothing.
  if (!platform::isExternalScreenAllowed()) return;
  externalScreen_ = std::make_unique<ExternalScreen>(*window_, [this](bool attached) {
    if (attached)
      sessionScreen_->screenConnectedNotification();
    else
      sessionScreen_->screenDisconnectedNotification();
  });
}

void zBrowserAppDelegate::takeOver(const QString& launchReference) {
  // Clears only the minimized bit, so a maximized window comes back maximized.
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->raise();
  window_->activateWindow();
  if (!launchReference.isEmpty()) handleOpenURL(launchReference);
}

void zBrowserAppDelegate::handleOpenURL(const QString& reference) {
  // A session in progress comes first: the alert appears for any reference, even one that is no
  // connection file. Without a session, such a reference is dropped silently.
  if (sessionScreen_->gRV()) {
    showAlert(localized("REMOTE_SESSION_IN_PROGRESS_TITLE"),
              localized("REMOTE_SESSION_IN_PROGRESS"));
  } else if (isConnectionFile(reference)) {
    openConnectionFile(reference);
  }
}

// Only files below Documents are ever opened, so one from elsewhere is copied there first. One that
// is not copied gets the alert that the session start would give its computer, or else the list
// refuses its path and tells the user.
void zBrowserAppDelegate::openConnectionFile(const QString& reference) {
  // Only an absolute path is imported; a reference such as "work.rdp" goes to the list unchanged.
  if (!reference.startsWith('/')) return launchFromWeb(reference);
  const ImportedFile file = importConnectionFile(reference);
  // The objection is tested before the path, so a file that was objected to never reaches
  // launchFromWeb.
  if (!file.objection.isEmpty()) {
    computerList_->refuseLaunch(file.objection);
  } else {
    launchFromWeb(file.path.isEmpty() ? reference : file.path);
  }
}

void zBrowserAppDelegate::launchFromWeb(const QString& reference) {
  computerList_->launchFromWeb(reference);
}

ui::TabBarController* zBrowserAppDelegate::tabBarControl() {
  return tabs_ ? tabs_->tabBarControl().get() : nullptr;
}

ui::NavigationController* zBrowserAppDelegate::gTopNav() {
  return tabs_ ? tabs_->navController() : nullptr;
}

BrokerFrontEnd* zBrowserAppDelegate::brokerFrontEnd() {
  return vdmController_.get();
}

ui::ViewControllerPtr zBrowserAppDelegate::makeIntroViewController() {
  // This intro closes through the computer list, unlike the one in the tab bar, which closes
  // through TabModes.
  return std::make_shared<IntroViewController>([this] { computerList_->dismissSetupUI(); });
}

void zBrowserAppDelegate::setActiveTabBar(TabBarMode mode) {
  tabs_->setActiveTabBar(mode);
}

void zBrowserAppDelegate::resetTabItems() {
  tabs_->resetTabItems();
}

void zBrowserAppDelegate::dismissSetupUI() {
  tabs_->dismissSetupUI();
}

void zBrowserAppDelegate::setMirroring(bool on) {
  if (externalScreen_) externalScreen_->setMirroring(on);
}

void zBrowserAppDelegate::setMirroredImage(const QImage& image) {
  if (externalScreen_) externalScreen_->setMirroredImage(image);
}

void zBrowserAppDelegate::applicationDidBecomeActive() {
  peerToPeer_->applicationDidBecomeActive();
}

void zBrowserAppDelegate::applicationDidEnterBackground() {
  discoveredComputers().saveConnections();
  willEnterBackground();
}

void zBrowserAppDelegate::applicationWillTerminate() {
  peerToPeer_->applicationWillTerminate();
  // Ending the session clears what the agent reported.
  storeTerminationState(gServerVCResponse, sessionScreen_->searchBarText());
  sessionScreen_->shutDown();
  sound_.cleanupSoundOutput();
  VCRawFileDownloader::sharedInstance().cancelAllDownloading();  // leaves no partial file
  // Saved here as well, since this path does not run applicationDidEnterBackground.
  discoveredComputers().saveConnections();
  platform::setIdleTimerDisabled(false);
}

}  // namespace zerb
