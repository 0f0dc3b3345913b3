// The home screen: the first tab of a phone, the master pane of a tablet. Around the list it adds
// the bar's buttons, the choice of a new computer's kind, and the questions asked at first sight.
#pragma once

#include <QPointer>

#include "model/computer_list.h"
#include "platform/notifications.h"
#include "screens/connections/connection_info_popup_view_controller.h"
#include "screens/connections/my_computer_list_view.h"
#include "ui/alert.h"
#include "ui/popover.h"

namespace zerb {

class ComputerListViewController : public ui::ViewController {
  Q_OBJECT

 public:
  // Loads the saved computers, and from now on shows the user every storage problem.
  ComputerListViewController();
  ~ComputerListViewController() override;

  // No computer and no chat account is stored. A keychain that cannot be read may hold either.
  bool isNewUser() const;
  MyComputerListView& myComputerListView() { return *listView_; }
  void setSplitViewDelegate(ZerbSplitViewDelegate* delegate);

  // Starts a session from a connection file: a path below Documents, or a URL.
  void launchFromWeb(const QString& reference);
  // Takes the place of such a start that is refused before it begins: the same way is made for it,
  // and the alert shows `message`.
  void refuseLaunch(const QString& message);
  bool didLaunchFromWeb() const { return didLaunchFromWeb_; }

  // Starts a session to the computer that the tablet's summary shows.
  void connectFromSummary() { listView_->startConnectionProcess(); }

  // Asks for the kind of the new computer. A tablet's popup points at `anchor`, by default the add
  // button.
  void addNewHost(QWidget* anchor = nullptr);

  // What happens whenever the home screen comes into sight, even with the list in its popover.
  void homeDidAppear();

  // For the introduction.
  void signInButtonPressed();
  void dismissSetupUI();

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void willRotateToInterfaceOrientation(ui::Orientation to) override;

 private:
  // Closes what covers the list before a start from a connection file, then runs `then`.
  void makeWayForLaunch(ui::Action then);
  void setEditing(bool editing);
  void handleConnectionsUpdated();
  void showKindSheet();
  void showAddPopup(QWidget* anchor);
  void closeAddPopup();
  void dismissedConnectionPopup(ConnectionInfoPopupViewController::Page page, int tag);
  void dismissConnectionPopover();
  void presentIntroduction();
  bool shouldShowInfoPage() const;
  void showInfoPage();
  void infoPageDismissed(std::optional<bool> showNextTime);
  void askFirstSightQuestions();
  void handleStatusInfo(int status);
  void showStorageProblem(const QString& message);

  ComputerList computers_;
  SessionLauncher* launcher_;
  // Made at once, since it answers notifications before the screen has ever been shown.
  QPointer<MyComputerListView> listView_;
  ui::BarButtonItem* editButton_;
  ui::BarButtonItem* addButton_;
  QPointer<ui::Popover> connectionPopover_;
  QPointer<ui::ViewController> setupScreen_;  // the introduction or the information page
  QPointer<ui::Alert> storageAlert_;
  bool didLaunchFromWeb_ = false;
  bool infoPageShown_ = false;
  bool showSetupUIOnce_ = true;
  platform::Observation signOnStatus_;
  platform::Observation connectionsUpdated_;
  platform::Observation passlockDismissed_;
  platform::Observation storageProblem_;
};

}  // namespace zerb
