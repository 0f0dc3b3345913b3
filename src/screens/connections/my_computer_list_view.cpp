/*
 * Shows the computers as a table, or a help page in its place, and turns taps into session starts,
 * edits, moves and deletions. The table reads sections_, a snapshot that reloadTable takes, so a
 * row keeps its meaning until the snapshot is renewed even if discovery changes the live list. The
 * selection is kept as an identifier and looked up at each use. Changed lists, closed editors and
 * erasures lead to reloadTable, which also tells the split view and posts that the connections
 * were updated.
 */
#include "screens/connections/my_computer_list_view.h"

#include <QPainter>
#include <QVBoxLayout>

#include "model/counters.h"
#include "model/device_queries.h"
#include "model/discovered_computers.h"
#include "model/notification_names.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/common/app_delegate.h"
#include "screens/common/builders.h"
#include "screens/common/page_layout.h"
#include "screens/connections/computer_appearance.h"
#include "screens/connections/new_connection_properties_table_view.h"
#include "screens/connections/session_hand_over.h"
#include "screens/connections/session_launcher.h"
#include "ui/gradient_view.h"
#include "ui/navigation_controller.h"
#include "ui/painting.h"

namespace zerb {

using namespace ConnectionManagerHelper;

namespace {

constexpr int kPhoneRowHeight = 52;
constexpr int kTabletRowHeight = 75;
// The share of the list's height that its shading takes.
constexpr double kShadeHeight = 0.07;

}  // namespace

MyComputerListView::MyComputerListView(ComputerList& computers, SessionLauncher& launcher)
    : computers_(computers),
      launcher_(launcher),
      pages_(new QStackedLayout),
      table_(new ui::TableView(isDeviceIPad() ? ui::TableView::Style::Plain
                                              : ui::TableView::Style::Grouped)),
      emptyDescription_(makeEmptyDescription()) {
  table_->setRowHeight(isDeviceIPad() ? kTabletRowHeight : kPhoneRowHeight);
  table_->setAccessibleName(localized("MY_COMPUTERS_NAVIGATION_TITLE"));
  table_->setSource(this);
  pages_->addWidget(table_);
  pages_->addWidget(emptyDescription_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(pages_);
  logoBar_ = createToolbarWithZerbLogoAtCenter([this] { zerbLogoButton(); });
  column->addWidget(logoBar_);
  observeNotifications();
}

void MyComputerListView::paintEvent(QPaintEvent*) {
  if (hasGradients_) QPainter(this).fillRect(rect(), ui::theme::kBackground);
}

void MyComputerListView::resizeEvent(QResizeEvent*) {
  // A phone makes its shades at the first resize that finds the table with a height. hasGradients_
  // keeps later resizes from adding another pair.
  if (!hasGradients_ && !isDeviceIPad() && table_->height() > 0) createGradientViews();
}

void MyComputerListView::createGradientViews() {
  hasGradients_ = true;
  // The frame that the table has when it shows, above the logo bar. The table's own frame is
  // stale while the list is hidden or the empty-list page stands in its place.
  const int tableHeight = height() - logoBar_->sizeHint().height();
  // Both shades share this size. A table 500 high gets shades 35 high, since 500 * 0.07 = 35.
  const QRect shade(0, 0, width(), qRound(tableHeight * kShadeHeight));
  const QColor fadedOut = ui::withAlpha(ui::theme::kBackground, 0);
  auto* top = new ui::GradientView(shade, ui::theme::kListShade, fadedOut, this);
  top->lower();
  top->show();
  footerGradient_ = new ui::GradientView(shade, ui::theme::kListShade, fadedOut);
  table_->setTableFooterView(footerGradient_);
  // The top shade lies below the table in the stacking order, and paintEvent now fills the
  // background behind both. An opaque table would cover them.
  table_->setBackgroundColor(Qt::transparent);
  updateFooterGradient();
  update();
}

void MyComputerListView::updateFooterGradient() {
  // Null on a tablet, and on a phone until the shades are made, so a reload before the first
  // layout ends here.
  if (!footerGradient_) return;
  const bool hasRows =
      !computers_.saved().empty() || !discoveredComputers().connectionArray().empty();
  footerGradient_->setHidden(!hasRows);
}

QWidget* MyComputerListView::makeEmptyDescription() {
  using ui::theme::TextStyle;
  auto* page = new ColumnPage;
  page->column().addStretch();
  if (isDeviceIPad()) {
    page->addCaption(localized("EMPTY_TABLE_DESCRIPTION_LABEL_IPAD"));
  } else {
    page->addHeading(localized("EMPTY_DESCRIPTION_SECTION_ONE_LABEL"), TextStyle::Headline);
    page->addCaption(localized("EMPTY_DESCRIPTION_SECTION_ONE_INFO_LABEL"));
    auto* setUp = createButtonWithTitle(localized("SETUP"), this, [this] { emit signInPressed(); });
    page->column().addWidget(setUp, 0, Qt::AlignHCenter);
    page->column().addSpacing(ui::theme::kMargin);
    page->addHeading(localized("EMPTY_DESCRIPTION_SECTION_TWO_LABEL"), TextStyle::Headline);
    page->addCaption(localized("EMPTY_DESCRIPTION_SECTION_TWO_INFO_LABEL"));
  }
  page->column().addStretch();
  return page;
}

void MyComputerListView::observeNotifications() {
  const auto observe = [this](const char* name, platform::NotificationHandler handler) {
    observations_.push_back(platform::observeNotification(name, std::move(handler)));
  };
  observe(notification::kQuennetConnectionsUpdated, [this](const QVariant&) { reloadTable(); });
  observe(notification::kQuennetSignOnStatus, [this](const QVariant&) { reloadTable(); });
  observe(notification::kEraseAllManualConnections,
          [this](const QVariant&) { eraseAllConnections(); });
  observe(notification::kQuennetSignInCredentials, [](const QVariant& object) {
    // The name comes first and the password second in the order that the proxy thread takes them;
    // value() gives an empty string where the list is too short, so no index can run past its end.
    const QStringList credentials = object.toStringList();
    discoveredComputers().startOrvaneProxyThread(credentials.value(0), credentials.value(1));
  });
}

void MyComputerListView::selfViewDidAppear() {
  // An editor that closes leads here too, so these steps also run when no session has taken place.
  // stopSessionSpinner then finds nothing to stop if there is no session screen, and the broker is
  // shut down only if a transaction has marked it for that.
  computers_.flush();
  stopSessionSpinner();
  launcher_.logOutOfBrokerIfDone();
  reloadTable();
}

void MyComputerListView::reloadTable() {
  // Must come before reloadData, because the table asks this object for its sections and rows and
  // gets them from the snapshot.
  sections_ = computers_.sections();
  updateFooterGradient();
  // When the selected identifier no longer finds a computer, a tablet falls back to the first one,
  // or to no identifier if the list is empty. This has to precede reloadData, since cellForRow
  // selects the row that matches the identifier.
  if (isDeviceIPad() && getDictionaryFromGUID() == nullptr) {
    connectionGUID_ = connectionListIsEmpty() ? QString() : computers_.first()->guid();
  }
  table_->reloadData();
  // A phone keeps the table for a section without rows, whose header can still tell the sign-in
  // state. A tablet needs at least one computer.
  const bool showsTable = isDeviceIPad() ? !connectionListIsEmpty() : !sections_.empty();
  pages_->setCurrentWidget(showsTable ? table_ : emptyDescription_);
  showSelection(false);
  platform::postNotification(notification::kConnectionsUpdated);
}

void MyComputerListView::showSelection(bool dismissPopover) {
  if (splitViewDelegate_ == nullptr) return;
  splitViewDelegate_->connectionWasSelected(getDictionaryFromGUID(), dismissPopover);
}

int MyComputerListView::numberOfRowsInSection(int section) {
  return static_cast<int>(sections_.at(section).entries.size());
}

QString MyComputerListView::titleForHeaderInSection(int section) {
  if (!sections_.at(section).discovered) return localized("quennetManualConnections");
  const bool signedIn = discoveredComputers().loginState() == LoginState::SignedIn;
  return localized(signedIn ? "quennetAutomaticConnectionsON" : "quennetAutomaticConnectionsOFF");
}

const UserConnectionEntry& MyComputerListView::entryAt(ui::IndexPath path) const {
  return *sections_.at(path.section).entries.at(path.row);
}

std::unique_ptr<ui::TableCell> MyComputerListView::cellForRow(ui::IndexPath path) {
  const UserConnectionEntry& entry = entryAt(path);
  auto cell = std::make_unique<ui::TableCell>(ui::TableCell::Style::Subtitle,
                                              entry[entry_key::kNickname], inUseText(entry));
  cell->setImage(listIcon(entry));
  cell->setTextFont(ui::theme::font(ui::theme::TextStyle::Headline));
  if (entry.isOffline()) cell->setTextColor(ui::theme::kDisabledText);
  if (!isDeviceIPad()) {
    cell->setAccessory(ui::TableCell::Accessory::DetailButton);
  } else if (entry.guid() == connectionGUID_) {
    table_->selectRow(path);
  }
  return cell;
}

void MyComputerListView::didSelectRow(ui::IndexPath path) {
  // Stored first, because both showSelection and startConnectionProcess look the computer up by
  // this identifier. A tablet only shows the choice, and the summary's button starts the session;
  // a phone starts it at once.
  connectionGUID_ = entryAt(path).guid();
  if (isDeviceIPad()) return showSelection(true);
  table_->deselectRow();
  startConnectionProcess();
}

void MyComputerListView::accessoryButtonTapped(ui::IndexPath path) {
  // The row may show a discovered computer that has gone since the snapshot was taken. find then
  // gives null, and no editor opens.
  pushConnectionPropertiesTableView(computers_.find(entryAt(path).guid()));
}

void MyComputerListView::commitDeleteRow(ui::IndexPath path) {
  const UserConnectionEntry& entry = entryAt(path);
  // Read before the reload, which may move a tablet's selection to another computer.
  const bool wasShown = entry.guid() == connectionGUID_;
  const bool removed = computers_.remove(entry.guid());
  // The entry is reached through sections_, which reloadTable replaces, so its counter name is
  // needed before that.
  if (removed) Counters::increment(entry.counterName("delete"));
  reloadTable();
  // reloadTable has already shown the new selection, but without closing the popover. This second
  // call closes it when the computer on show was the one deleted.
  if (removed && wasShown) showSelection(true);
}

void MyComputerListView::moveRow(ui::IndexPath from, ui::IndexPath to) {
  if (from == to) return;
  // Both rows are named by identifier, read from the order before the move. The snapshot is then
  // renewed without a reload, so that later paths match the new order.
  computers_.move(entryAt(from).guid(), entryAt(to).guid());
  sections_ = computers_.sections();
}

void MyComputerListView::startConnectionProcess() {
  if (const EntryPtr entry = getDictionaryFromGUID()) launcher_.startConnectionProcess(entry);
}

void MyComputerListView::handleEditConnection() {
  pushConnectionPropertiesTableView(getDictionaryFromGUID());
}

void MyComputerListView::pushConnectionPropertiesTableView(const EntryPtr& entry) {
  if (entry == nullptr) return;
  auto editor = std::make_shared<ConnectionPropertiesTableView>(entry);
  // The closure shares ownership of the entry, so the entry stays valid while the editor can still
  // report a change, even if the list drops it.
  connect(editor.get(), &ConnectionPropertiesTableView::entryChanged, this,
          [this, entry] { computers_.entryChanged(*entry); });
  connect(editor.get(), &ConnectionPropertiesTableView::closed, this,
          &MyComputerListView::selfViewDidAppear);
  if (isDeviceIPad()) return presentEditor(editor);
  if (ui::NavigationController* topNav = appDelegate().gTopNav())
    topNav->pushViewController(editor);
}

void MyComputerListView::addNewHost(ConnectionKind kind) {
  auto editor = std::make_shared<NewConnectionPropertiesTableView>(kind, computers_);
  // Connect then opens the computer that was just added, and not the one that was shown before.
  connect(editor.get(), &ConnectionPropertiesTableView::closed, this,
          [this, countBefore = computers_.saved().size()] {
            // The count tells Save from Cancel. With 3 computers before and 4 now, the fourth
            // becomes the selection; with 3 still, the selection stays as it was.
            if (computers_.saved().size() > countBefore) {
              connectionGUID_ = computers_.saved().back()->guid();
            }
            reloadTable();
          });
  presentEditor(editor);
}

void MyComputerListView::presentEditor(
    const std::shared_ptr<ConnectionPropertiesTableView>& editor) {
  auto stack = std::make_shared<ui::NavigationController>(editor);
  stack->setModalPresentationStyle(ui::ModalStyle::PageSheet);
  if (ui::NavigationController* topNav = appDelegate().gTopNav()) {
    topNav->presentModalViewController(stack);
    // Set only once the editor is really presented, so that closePresentedEditor can tell it from
    // other modal screens. The pointer clears itself when the editor is destroyed.
    presentedEditor_ = editor.get();
  }
}

void MyComputerListView::closePresentedEditor(ui::Action then) {
  ui::NavigationController* topNav = appDelegate().gTopNav();
  ui::ViewController* presented = topNav != nullptr ? topNav->modalViewController() : nullptr;
  // The modal screen is the navigation stack around the editor, not the editor itself, so the
  // stacks are compared. If something else is presented, or nothing, `then` runs at once and that
  // screen is left as it is.
  if (!presentedEditor_ || presented == nullptr ||
      presented != presentedEditor_->navigationController()) {
    return then();
  }
  presentedEditor_->closeAsItsButtonDoes(std::move(then));
}

void MyComputerListView::zerbLogoButton() {
  showAlert(getCopyrightTextForZerbButton());
}

void MyComputerListView::eraseAllConnections() {
  if (computers_.eraseAll()) showAlert(localized("ERASED_ALL_CONNECTION_ALERT"));
  // With no identifier, reloadTable makes a tablet select the first computer that is left, if
  // there is one.
  connectionGUID_.clear();
  reloadTable();
}

}  // namespace zerb
