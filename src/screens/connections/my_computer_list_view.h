// The table of saved and discovered computers, and what it shows while there are none.
#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <vector>

#include "model/computer_list.h"
#include "platform/notifications.h"
#include "ui/table_view.h"

namespace zerb {

class ConnectionPropertiesTableView;
class SessionLauncher;

// The tablet's split view, which shows the selected computer.
class ZerbSplitViewDelegate {
 public:
  virtual ~ZerbSplitViewDelegate() = default;
  // The entry is null when there is none to show.
  virtual void connectionWasSelected(const EntryPtr& entry, bool dismissPopover) = 0;
  virtual void dismissConnectionPopover() {}
};

class MyComputerListView : public QWidget, private ui::TableSource {
  Q_OBJECT

 public:
  // Both must outlive the view.
  MyComputerListView(ComputerList& computers, SessionLauncher& launcher);

  // Not owned; null on a phone.
  void setSplitViewDelegate(ZerbSplitViewDelegate* delegate) { splitViewDelegate_ = delegate; }
  ZerbSplitViewDelegate* splitViewDelegate() const { return splitViewDelegate_; }

  ui::TableView* computerListTableView() const { return table_; }

  // The list has come on screen, or its editor has closed.
  void selfViewDidAppear();
  // Shows the lists as they are now. A tablet whose selection has gone selects the first computer.
  void reloadTable();
  bool connectionListIsEmpty() const { return computers_.first() == nullptr; }

  // The selected computer is known by its identifier alone, so it follows every move; null when
  // there is none or it has gone.
  EntryPtr getDictionaryFromGUID() const { return computers_.find(connectionGUID_); }

  // These act on the selected computer, and do nothing without one.
  void startConnectionProcess();
  void handleEditConnection();

  // Presents the editor for a new computer.
  void addNewHost(ConnectionKind kind);
  // Closes the editor that the list presented, as its own button does, and then runs `then`: at
  // once when there is none, and never when the user keeps a new computer.
  void closePresentedEditor(ui::Action then);

  // The maker's logo below the list was pressed: tells the version and the ownership notice.
  void zerbLogoButton();

 signals:
  // The user wants to set up automatic discovery.
  void signInPressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int numberOfSections() override { return static_cast<int>(sections_.size()); }
  int numberOfRowsInSection(int section) override;
  QString titleForHeaderInSection(int section) override;
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override;
  void didSelectRow(ui::IndexPath path) override;
  void accessoryButtonTapped(ui::IndexPath path) override;
  bool canDeleteRow(ui::IndexPath) override { return true; }
  void commitDeleteRow(ui::IndexPath path) override;
  bool canMoveRow(ui::IndexPath) override { return true; }
  void moveRow(ui::IndexPath from, ui::IndexPath to) override;

  const UserConnectionEntry& entryAt(ui::IndexPath path) const;
  QWidget* makeEmptyDescription();
  void observeNotifications();
  // A phone shades the top of the list and what follows its last row, once the list has a size.
  void createGradientViews();
  void updateFooterGradient();
  void showSelection(bool dismissPopover);
  void pushConnectionPropertiesTableView(const EntryPtr& entry);
  void presentEditor(const std::shared_ptr<ConnectionPropertiesTableView>& editor);
  void eraseAllConnections();

  ComputerList& computers_;
  SessionLauncher& launcher_;
  // The lists as the table shows them; the discovered one may have changed since.
  std::vector<ComputerList::Section> sections_;
  QString connectionGUID_;
  ZerbSplitViewDelegate* splitViewDelegate_ = nullptr;
  QStackedLayout* pages_;
  ui::TableView* table_;
  QWidget* emptyDescription_;
  QWidget* logoBar_;
  QPointer<ConnectionPropertiesTableView> presentedEditor_;
  QPointer<QWidget> footerGradient_;
  bool hasGradients_ = false;
  std::vector<platform::Observation> observations_;
};

}  // namespace zerb
