#include "screens/connections/computer_list_view_controller.h"

#include "model/connection_store.h"
#include "model/device_queries.h"
#include "model/discovered_computers.h"
#include "model/notification_names.h"
#include "model/settings_access.h"
#include "platform/main_thread.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/common/app_delegate.h"
#include "screens/common/page_layout.h"
#include "screens/connections/computer_appearance.h"
#include "screens/connections/session_hand_over.h"
#include "screens/connections/session_launcher.h"
#include "screens/connections/statistics_consent.h"
#include "screens/help/info_page_view_controller.h"
#include "screens/settings/account_form.h"
#include "screens/settings/app_rater.h"
#include "screens/settings/google_sign_in_view_controller.h"
#include "ui/navigation_controller.h"

namespace zerb {

using namespace ConnectionManagerHelper;
using PopupPage = ConnectionInfoPopupViewController::Page;

ComputerListViewController::ComputerListViewController()
    : launcher_(new SessionLauncher(this)),
      listView_(new MyComputerListView(computers_, *launcher_)),
      editButton_(new ui::BarButtonItem(
          localized("MyComputerTableViewEditButtonLabel"), this,
          [this] { setEditing(!listView_->computerListTableView()->isEditing()); })),
      addButton_(
          new ui::BarButtonItem(ui::BarButtonItem::System::Add, this, [this] { addNewHost(); })) {
  setTitle(localized("MY_COMPUTERS_NAVIGATION_TITLE"));
  tabBarItem()->setImage(ui::Image::named("Computers_icon.png"));
  navigationItem()->setRightBarButtonItem(addButton_);

  connect(listView_, &MyComputerListView::signInPressed, this,
          &ComputerListViewController::signInButtonPressed);

  using platform::observeNotification;
  signOnStatus_ =
      observeNotification(notification::kQuennetSignOnStatus,
                          [this](const QVariant& status) { handleStatusInfo(status.toInt()); });
  connectionsUpdated_ = observeNotification(
      notification::kConnectionsUpdated, [this](const QVariant&) { handleConnectionsUpdated(); });
  storageProblem_ = observeNotification(
      notification::kStorageProblem,
      [this](const QVariant& message) { showStorageProblem(message.toString()); });
  if (isDeviceIPad()) {
    passlockDismissed_ = observeNotification(notification::kPasslockDismiss,
                                             [this](const QVariant&) { homeDidAppear(); });
  }
}

// The view refers to members of this class, so it cannot wait for the base class to delete it.
ComputerListViewController::~ComputerListViewController() {
  delete listView_;
}

void ComputerListViewController::setSplitViewDelegate(ZerbSplitViewDelegate* delegate) {
  listView_->setSplitViewDelegate(delegate);
}

bool ComputerListViewController::isNewUser() const {
  return computers_.saved().empty() && !isUserDataUnreadable(store_key::kSavedComputers) &&
         !discoveredComputers().isCredentialsAvailable();
}

void ComputerListViewController::viewDidLoad() {
  ui::NavigationBar* ownBar = nullptr;
  if (isDeviceIPad()) {
    ownBar = new ui::NavigationBar;
    ownBar->setTopItem(navigationItem());
  }
  fillView(view(), listView_, ownBar);
}

void ComputerListViewController::viewWillAppear(bool /*animated*/) {
  if (!isDeviceIPad() && navigationController() != nullptr) {
    navigationController()->setNavigationBarHidden(false);
  }
  listView_->reloadTable();
}

void ComputerListViewController::viewDidAppear(bool /*animated*/) {
  homeDidAppear();
}

void ComputerListViewController::homeDidAppear() {
  listView_->selfViewDidAppear();
  if (returnToSessionIfWanted()) return;
  if (!isDeviceIPad() && !didLaunchFromWeb_ && showSetupUIOnce_ && isNewUser()) {
    showSetupUIOnce_ = false;
    presentIntroduction();
  }
  checkUploadStats();
  // Whatever covers the list has the user's attention; the questions wait for its end.
  if (modalViewController() != nullptr) return;
  if (shouldShowInfoPage()) return showInfoPage();
  askFirstSightQuestions();
}

void ComputerListViewController::askFirstSightQuestions() {
  checkForStatsRequest(this);
  AppRater::appLaunched();
}

bool ComputerListViewController::shouldShowInfoPage() const {
  return !didLaunchFromWeb_ && !infoPageShown_ && getSettingsInt(setting::kShowInfoPage) != 0;
}

void ComputerListViewController::showInfoPage() {
  infoPageShown_ = true;
  const auto page = std::make_shared<InfoPageViewController>(
      InfoPageViewController::welcomeContent(),
      [this](std::optional<bool> showNextTime) { infoPageDismissed(showNextTime); });
  setupScreen_ = page.get();
  presentModalViewController(page);
}

void ComputerListViewController::infoPageDismissed(std::optional<bool> showNextTime) {
  if (showNextTime) setSettingsBool(*showNextTime, setting::kShowInfoPage);
  askFirstSightQuestions();
}

void ComputerListViewController::willRotateToInterfaceOrientation(ui::Orientation /*to*/) {
  closeAddPopup();
}

void ComputerListViewController::launchFromWeb(const QString& reference) {
  didLaunchFromWeb_ = true;
  launcher_->launchFromWeb(reference, [this, self = QPointer(this)](ui::Action start) {
    if (self) makeWayForLaunch(std::move(start));
  });
}

void ComputerListViewController::refuseLaunch(const QString& message) {
  didLaunchFromWeb_ = true;
  // As the session start would give it: once the event that led here is done.
  makeWayForLaunch(
      [this, message] { platform::postToMainThread(this, [message] { showAlert(message); }); });
}

// An editor closes by its own road, so that a new computer is not dropped unasked.
void ComputerListViewController::makeWayForLaunch(ui::Action then) {
  listView_->closePresentedEditor([this, self = QPointer(this), then = std::move(then)] {
    if (!self) return;
    closeAddPopup();
    dismissConnectionPopover();
    dismissSetupUI();
    appDelegate().dismissSetupUI();
    then();
  });
}

void ComputerListViewController::setEditing(bool editing) {
  using Style = ui::BarButtonItem::Style;
  listView_->computerListTableView()->setEditing(editing);
  editButton_->setTitle(localized(editing ? "DONE" : "MyComputerTableViewEditButtonLabel"));
  editButton_->setStyle(editing ? Style::Done : Style::Plain);
}

void ComputerListViewController::handleConnectionsUpdated() {
  const bool isEmpty = listView_->connectionListIsEmpty();
  if (isEmpty) setEditing(false);
  navigationItem()->setLeftBarButtonItem(isEmpty ? nullptr : editButton_);
}

void ComputerListViewController::addNewHost(QWidget* anchor) {
  isDeviceIPad() ? showAddPopup(anchor) : showKindSheet();
}

void ComputerListViewController::showKindSheet() {
  static const QList kKinds = {ConnectionKind::Rdp, ConnectionKind::Broker, ConnectionKind::Vnc};
  auto* sheet = new ui::ActionSheet(localized("CHOOSE_MANUAL_CONNECTION_TYPE"), {}, this);
  for (const ConnectionKind kind : kKinds) sheet->addButton(kindTitle(kind));
  sheet->addCancelButton(localized("LABEL_FOR_CANCEL"));
  sheet->onClicked([this](int button) {
    if (button < kKinds.size()) listView_->addNewHost(kKinds[button]);
  });
  sheet->show();
}

void ComputerListViewController::showAddPopup(QWidget* anchor) {
  if (connectionPopover_) return;
  auto firstPage = std::make_shared<ConnectionInfoPopupViewController>(
      PopupPage::ChooseType,
      [this](PopupPage page, int tag) { dismissedConnectionPopup(page, tag); });
  connectionPopover_ = new ui::Popover(std::make_shared<ui::NavigationController>(firstPage), this);
  connect(connectionPopover_, &ui::Popover::dismissedByUser, this,
          &ComputerListViewController::closeAddPopup);
  if (anchor != nullptr) {
    connectionPopover_->presentFromRect(anchor->rect(), anchor);
  } else {
    connectionPopover_->presentFromBarButtonItem(addButton_);
  }
}

void ComputerListViewController::closeAddPopup() {
  if (!connectionPopover_) return;
  connectionPopover_->dismiss(false);
  std::exchange(connectionPopover_, nullptr)->deleteLater();
}

void ComputerListViewController::dismissedConnectionPopup(PopupPage page, int tag) {
  using Popup = ConnectionInfoPopupViewController;
  closeAddPopup();
  dismissConnectionPopover();
  if (page == PopupPage::ChooseType) return signInButtonPressed();
  if (tag == Popup::kRdpTag) listView_->addNewHost(ConnectionKind::Rdp);
  if (tag == Popup::kVncTag) listView_->addNewHost(ConnectionKind::Vnc);
  if (tag == Popup::kBrokerTag) listView_->addNewHost(ConnectionKind::Broker);
}

void ComputerListViewController::dismissConnectionPopover() {
  if (auto* splitView = listView_->splitViewDelegate()) splitView->dismissConnectionPopover();
}

void ComputerListViewController::signInButtonPressed() {
  isDeviceIPad() ? appDelegate().setActiveTabBar(TabBarMode::IntroSignIn) : presentIntroduction();
}

void ComputerListViewController::presentIntroduction() {
  const ui::ViewControllerPtr introduction = appDelegate().makeIntroViewController();
  setupScreen_ = introduction.get();
  if (introduction) presentModalViewController(introduction, false);
}

void ComputerListViewController::dismissSetupUI() {
  if (setupScreen_ && modalViewController() == setupScreen_) dismissModalViewController(false);
}

void ComputerListViewController::handleStatusInfo(int status) {
  auto* signIn = dynamic_cast<GoogleSignInViewController*>(modalViewController());
  if (signIn != nullptr && status != kSignOnSucceeded) signIn->badLogin(status);
}

void ComputerListViewController::showStorageProblem(const QString& message) {
  if (storageAlert_ && storageAlert_->isVisible() && storageAlert_->message() == message) return;
  storageAlert_ = showAlert(message);
}

}  // namespace zerb
