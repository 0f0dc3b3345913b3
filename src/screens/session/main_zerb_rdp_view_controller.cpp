#include "screens/session/main_zerb_rdp_view_controller.h"

#include <QGuiApplication>

#include "agent/virtual_channel_handler.h"
#include "desktop/connection_flags.h"
#include "model/counters.h"
#include "model/current_host.h"
#include "model/device_queries.h"
#include "model/notification_names.h"
#include "model/raw_file_downloader.h"
#include "model/settings_access.h"
#include "platform/idle.h"
#include "platform/reachability.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/common/app_delegate.h"
#include "screens/session/address_bar.h"
#include "screens/session/nla_prompt_view_controller.h"
#include "screens/session/preflight.h"
#include "screens/session/protocol_session.h"
#include "screens/session/remote_view.h"
#include "screens/session/session_chrome.h"
#include "screens/session/session_menu.h"
#include "screens/session/session_preferences.h"
#include "screens/settings/app_rater.h"
#include "ui/navigation_controller.h"
#include "ui/progress_hud.h"
#include "ui/window.h"

namespace zerb {
namespace {

using ConnectionManagerHelper::showAlert;

constexpr auto kBrowserStartDelay = 3s;
constexpr auto kNetworkCheckDelay = 20s;
constexpr auto kProgressMinShowTime = 1500ms;
// An agent that has not answered by then is taken to be missing.
constexpr auto kAgentPatience = 7500ms;
// A protocol thread that was told to end and is still there after this is stuck.
constexpr auto kEndPatience = 5s;
// The value of "loginWithBrowser" until the session has shown an application.
constexpr int kNoApplicationYet = -1;

// Asks a question whose second button agrees.
ui::Alert* confirm(const QString& messageKey, QObject* owner, ui::Action agreed) {
  auto* alert = new ui::Alert(ConnectionManagerHelper::getApplicationName(), localized(messageKey),
                              {localized("LABEL_FOR_CANCEL"), localized("LABEL_FOR_OK")}, owner);
  alert->onClicked([agreed](int button) {
    if (button == 1) agreed();
  });
  alert->show();
  return alert;
}

}  // namespace

MainZerbRDPViewController::MainZerbRDPViewController()
    : session_(std::make_unique<ProtocolSession>(ProtocolSession::Observer{
          .needsCredentials = [this](bool failed) { popNlaCredDialog(failed); },
          .ended = [this](bool killed) { sessionDidEnd(killed); },
      })),
      menu_(std::make_unique<SessionMenu>(*this)),
      switchProgress_(new ui::ProgressHud(this)) {
  setTitle(localized("SESSION_TITLE"));
  setHidesBottomBarWhenPushed(true);
  setAvoidsKeyboard(false);
  // Escape must not pop the screen from under a running session.
  navigationItem()->setHidesBackButton(true);

  switchProgress_->setLabelText(localized("LOADING_TEXT"));
  switchProgress_->setLogo(ui::Image::named("zerb-logo-white.png"));
  switchProgress_->setCancelTitle(localized("LABEL_FOR_CANCEL"));
  switchProgress_->setMinShowTime(kProgressMinShowTime);
  connect(switchProgress_, &ui::ProgressHud::cancelPressed, this, [this] { exitView(); });
  connect(switchProgress_, &ui::ProgressHud::hidden, this, [this] { chrome().captureKeyboard(); });

  screenConnected_ = platform::observeNotification(
      notification::kScreenConnected, [this](const QVariant&) { screenConnectedNotification(); });
  screenDisconnected_ =
      platform::observeNotification(notification::kScreenDisconnected,
                                    [this](const QVariant&) { screenDisconnectedNotification(); });
}

MainZerbRDPViewController::~MainZerbRDPViewController() {
  shutDown();
  switchProgress_->disconnect(this);
  VirtualChannelHandler::sharedInstance().setSessionScreen(nullptr);
}

QWidget* MainZerbRDPViewController::loadView() {
  chrome_ = new SessionChrome;
  connect(chrome_, &SessionChrome::menuRequested, this, [this] { menu_->createActionSheet1(); });
  return chrome_;
}

RemoteView* MainZerbRDPViewController::gRV() const {
  return gRV_;
}

SessionChrome& MainZerbRDPViewController::chrome() {
  view();
  return *chrome_;
}

// Appearing and disappearing.

void MainZerbRDPViewController::viewWillAppear(bool) {
  gReturningFromMainHelpFlag = false;
  if (navigationController()) navigationController()->setNavigationBarHidden(true);
  chrome().prepareToAppear();
  setFullScreen(ConnectionManagerHelper::isFullScreen());
  checkAndDelayThenStartView();
}

void MainZerbRDPViewController::viewDidAppear(bool) {
  if (gRV_) platform::setIdleTimerDisabled(true);
  chrome().captureKeyboard();
}

void MainZerbRDPViewController::viewWillDisappear(bool) {
  preflight_.reset();
  chrome().prepareToDisappear();
  appDelegate().pauseRDPSound();
}

void MainZerbRDPViewController::viewDidDisappear(bool) {
  platform::setIdleTimerDisabled(false);
}

void MainZerbRDPViewController::willRotateToInterfaceOrientation(ui::Orientation) {
  chrome().closeKeyboards();
  menu_->dismissAllActionSheets();
}

// Only undoes what it did itself: a window that the user made full screen stays so.
void MainZerbRDPViewController::setFullScreen(bool fullScreen) {
  ui::Window* window = ui::Window::current();
  const bool hasScreenToFill = window && QGuiApplication::platformName() != "offscreen";
  if (!hasScreenToFill || (fullScreen ? window->isFullScreen() : !madeFullScreen_)) return;
  madeFullScreen_ = fullScreen;
  window->setWindowState(window->windowState().setFlag(Qt::WindowFullScreen, fullScreen));
}

// Starting a session.

void MainZerbRDPViewController::checkAndDelayThenStartView() {
  // A session that runs, or whose end the user has yet to acknowledge, is left alone.
  if (gHostAddress.isEmpty() || gRV_) return;
  preflight_ = std::make_unique<Preflight>(gHostAddress, [this](bool networkOK) {
    if (networkOK) return whenSessionHasEnded([this] { preStartRemoteView(); });
    showAlert(localized("NO_CONNECTION_ALERT_STR_4"));
    exitView();
  });
}

void MainZerbRDPViewController::preStartRemoteView() {
  if (!isOnScreen() || gConnectedFlag) return;
  if (gHostAddress.isEmpty()) {
    showAlert(localized("NO_HOST_NAME_FOUND_ERROR"));
    return exitView();
  }
  platform::setIdleTimerDisabled(true);
  startRemoteView(gDeskAppShowing == kBrowserApplication);
  networkCheckTimer_.start(kNetworkCheckDelay, [this] { delayedNetworkCheck(); });
  refreshToolBar();
}

void MainZerbRDPViewController::startRemoteView(bool withBrowser) {
  gConnectedToNetwork = 1;
  ClearAgentVersionInfo(gAgentVersion);
  loadSessionPreferences();
  appDelegate().initSoundDriver();
  rememberLastHost();
  logBrowserState(kNoApplicationYet);
  gInitialNetworkConnectTime_ = Clock::now();
  chrome().addressBar().updateWebSiteTitle({});

  VirtualChannelHandler::sharedInstance().setSessionScreen(this);
  gRV_ = new RemoteView(desktopSizeFor(gUserSelectedResolution, chrome().sessionArea()),
                        withBrowser ? kBrowserApplication : kDesktopApplication);
  connect(gRV_, &RemoteView::firstPictureReady, this, &MainZerbRDPViewController::stopSpinner);
  chrome().setRemoteView(gRV_);
  // Before the session's thread starts: the indicator fades in from a picture of the window, which
  // must not yet hold the desktop, or that shows undimmed while the indicator takes the keys.
  startSpinner();
  switchProgress_->show();
  session_->startRDPThread(gRV_->screenSize());
  if (withBrowser)
    browserStartTimer_.start(kBrowserStartDelay, [this] { immediateBrowserStart(); });
}

void MainZerbRDPViewController::immediateBrowserStart() {
  gRV_->toggleServerApplication(kBrowserApplication);
  VC_refreshPage();
  refreshToolBar();
}

void MainZerbRDPViewController::delayedNetworkCheck() {
  if (gSocketOpenFlag) return;
  gConnectedToNetwork = int(platform::networkStatusForHost(gHostAddress));
  if (gConnectedToNetwork != 0 || !spinnerSpinning_) return;
  exitView();
  showAlert(localized("NO_CONNECTION_ALERT_STR_1"));
}

void MainZerbRDPViewController::startSpinner() {
  spinnerSpinning_ = true;
}

void MainZerbRDPViewController::stopSpinner() {
  spinnerSpinning_ = false;
  networkCheckTimer_.stop();
  switchProgress_->hide();
  if (const auto prompt = std::exchange(nlaPopup_, nullptr)) {
    prompt->dismissModalViewController(false);
  }
}

void MainZerbRDPViewController::popNlaCredDialog(bool previousAttemptFailed) {
  if (nlaPopup_) {
    return previousAttemptFailed ? nlaPopup_->showConnectionFailure() : nlaPopup_->awaitAnswer();
  }
  nlaPopup_ = std::make_shared<NLAPromptViewController>();
  connect(nlaPopup_.get(), &NLAPromptViewController::submitted, this,
          [](const NlaCredentials& answer) {
            handleOKNlaCred(answer.user, answer.password, answer.domain);
          });
  // Leaving answers the waiting thread, or ends the attempt that it is making.
  connect(nlaPopup_.get(), &NLAPromptViewController::cancelled, this, [this] { exitView(); });
  auto sheet = std::make_shared<ui::NavigationController>(nlaPopup_);
  sheet->setModalPresentationStyle(ui::ModalStyle::FormSheet);
  switchProgress_->hideAtOnce();
  presentModalViewController(sheet);
}

// Ending a session.

void MainZerbRDPViewController::doDisconnect() {
  gDisconnectIsOKFlag = true;
  exitView();
  logBrowserState(kDesktopApplication);
}

void MainZerbRDPViewController::view_disconnect() {
  setExternalScreenIsActive(false);
  networkCheckTimer_.stop();
  if (chrome_) chrome_->prepareToDisappear();
  if (gConnectedFlag) gServerVCResponse = 0;
  session_->disconnect();
}

void MainZerbRDPViewController::exitView() {
  view_disconnect();
  stopSpinner();
  switchProgress_->hideAtOnce();
  menu_->dismissAllActionSheets();
  if (confirmation_) confirmation_->dismiss(false);
  if (endAlert_) endAlert_->dismiss(false);
  if (chrome_) chrome_->setRemoteView(nullptr);
  gDeskAppShowing = kDesktopApplication;
  setFullScreen(false);

  if (modalViewController()) dismissModalViewController(false);
  if (ui::NavigationController* stack = navigationController()) {
    stack->setNavigationBarHidden(false);
    stack->popToRootViewController(false);
  } else if (isOnScreen()) {
    dismissModalViewController(false);
  }
  // Last, as uncovering the screen on the way out arms a new start.
  preflight_.reset();
  browserStartTimer_.stop();
}

void MainZerbRDPViewController::whenSessionHasEnded(std::function<void()> then) {
  if (!gConnectedFlag || !gKilledConnectionFlag) return then();
  afterSessionEnd_ = std::move(then);
  stuckTimer_.start(kEndPatience, [this] {
    afterSessionEnd_ = nullptr;
    if (isOnScreen()) exitView();
    showAlert(localized("Error_Message_Stuck_Connection"));
  });
}

void MainZerbRDPViewController::shutDown() {
  preflight_.reset();
  session_->disconnectAndWait();
}

void MainZerbRDPViewController::sessionDidEnd(bool killed) {
  if (gRV_ && gRV_->userLogOff()) gDisconnectIsOKFlag = true;
  const bool expected = gDisconnectIsOKFlag;
  // The file lists do nothing while the remote browser is taken to be in front.
  if (gServerVCResponse == kBrowserApplication) gServerVCResponse = kDesktopApplication;
  appDelegate().setActiveTabBar(TabBarMode::Home);
  appDelegate().resetTabItems();
  if (expected) AppRater::successfulConnection();
  if (gRV_ && (killed || expected)) {
    exitView();
  } else if (gRV_) {
    noNetworkWarning(sessionEndText(spinnerSpinning_));
  }
  VCRawFileDownloader::sharedInstance().sessionDidEnd();
  stuckTimer_.stop();
  if (const auto then = std::exchange(afterSessionEnd_, nullptr)) then();
}

void MainZerbRDPViewController::noNetworkWarning(const QString& text) {
  platform::setIdleTimerDisabled(false);
  stopSpinner();
  switchProgress_->hideAtOnce();
  menu_->dismissAllActionSheets();
  if (confirmation_) confirmation_->dismiss(false);
  endAlert_ = new ui::Alert(ConnectionManagerHelper::getApplicationName(), text,
                            {localized("LABEL_FOR_OK")}, this);
  endAlert_->onClicked([this](int) { exitView(); });
  endAlert_->show();
}

void MainZerbRDPViewController::showLogOutAlert() {
  confirmation_ = confirm("LOG_OUT_TEXT_PROMPT", gRV_, [this] {
    if (gRV_) gRV_->setUserLogOff(true);
    VC_requestServerLogOff();
  });
}

void MainZerbRDPViewController::showDisconnectAlert() {
  if (confirmation_) confirmation_->dismiss(false);
  confirmation_ = confirm("CONFIRM_DISCONNECT_WHILE_DOWNLOADING", this, [this] {
    VCRawFileDownloader::sharedInstance().pauseDownloading();
    VCRawFileDownloader::sharedInstance().cancelAllDownloading();
    doDisconnect();
  });
}

// The agent and its browser.

void MainZerbRDPViewController::switchApplication(int application) {
  if (!gRV_ || !gRV_->zerbServerAgentDetected()) return explainMissingAgent();
  const bool browser = application == kBrowserApplication;
  if (browser) Counters::increment("application.stats.thinbrowser");
  switchProgress_->show();
  logBrowserState(application);
  gRV_->toggleServerApplication(application);
  if (browser) VC_refreshPage();
  // Its minimum time on screen covers the switch.
  switchProgress_->hide();
}

void MainZerbRDPViewController::explainMissingAgent() {
  const bool overdue = Clock::now() - gInitialNetworkConnectTime_ > kAgentPatience;
  showAlert(localized(
      overdue ? "DESKTOP_AGENT_NOT_INSTALLED_MESSAGE" : "WAIT_FOR_OR_INSTALL_AGENT_MESSAGE",
      {"Tessaravund"}));
}

void MainZerbRDPViewController::logBrowserState(int application) {
  ConnectionManagerHelper::setSettingsItem(QString::number(application), setting::kLoginWithBrowser,
                                           false);
}

QString MainZerbRDPViewController::searchBarText() const {
  return chrome_ ? chrome_->addressBar().text() : QString();
}

void MainZerbRDPViewController::refreshToolBar() {
  chrome().refreshToolBar();
}

void MainZerbRDPViewController::updateURL0(const std::string& url) {
  chrome().addressBar().updateURL(QString::fromStdString(url));
}

void MainZerbRDPViewController::updateWebSiteTitle(const std::string& title) {
  chrome().addressBar().updateWebSiteTitle(QString::fromStdString(title));
}

// The external screen.

void MainZerbRDPViewController::setExternalScreenAvailable(bool available) {
  setExternalScreenIsActive(false);
  externalScreenIsAvailable_ = available;
  menu_->dismissAllActionSheets();
}

void MainZerbRDPViewController::setExternalScreenIsActive(bool active) {
  if (!externalScreenIsAvailable_) return;
  externalScreenIsActive_ = active;
  if (gRV_) gRV_->setMirrored(active);
  appDelegate().setMirroring(active);
}

}  // namespace zerb
