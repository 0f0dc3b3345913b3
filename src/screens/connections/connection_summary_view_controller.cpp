#include "screens/connections/connection_summary_view_controller.h"

#include "platform/strings.h"
#include "screens/common/builders.h"
#include "screens/common/page_layout.h"
#include "screens/connections/computer_appearance.h"

namespace zerb {
namespace {

using namespace ui::theme;

constexpr int kColumnWidth = 520;
constexpr QSize kButtonSize{240, 52};
constexpr int kOptionsRowHeight = 75;

enum PageIndex { kNoConnectionPage, kSummaryPage };

QString statusText(const UserConnectionEntry& entry) {
  QString status = inUseText(entry);
  if (status.isEmpty()) status = entry[entry_key::kConnectionStatus];
  return status.isEmpty() ? QString() : "Status: " + status;
}

ui::Button* addMainButton(ColumnPage& page, const QString& title) {
  auto* button = new ui::Button(title);
  button->setFixedSize(kButtonSize);
  page.column().addSpacing(kMargin);
  page.column().addWidget(button, 0, Qt::AlignHCenter);
  return button;
}

}  // namespace

void ConnectionSummaryViewController::setConnectionDictionary(EntryPtr entry) {
  entry_ = std::move(entry);
  if (pages_ != nullptr) refreshView();
}

void ConnectionSummaryViewController::viewDidLoad() {
  auto* bar = new ui::NavigationBar;
  bar->setTopItem(navigationItem());
  auto* content = new QWidget;
  pages_ = new QStackedLayout(content);
  pages_->insertWidget(kNoConnectionPage, makeNoConnectionView());
  pages_->insertWidget(kSummaryPage, makeSummaryView());
  fillView(view(), content, bar);
  refreshView();
}

QWidget* ConnectionSummaryViewController::makeNoConnectionView() {
  auto* page = new ColumnPage(kColumnWidth);
  page->column().addStretch(2);
  page->addPicture(ui::Image::named("no_computers"));
  page->column().addSpacing(kSpacing);
  page->addHeading(localized("SUMMARY_EMPTY_TITLE"), TextStyle::LargeTitle);
  page->addCaption(localized("SUMMARY_EMPTY_TEXT"));
  ui::Button* add = addMainButton(*page, localized("SUMMARY_ADD_COMPUTER"));
  connect(add, &ui::Button::clicked, this, [this, add] { emit addConnectionPressed(add); });
  page->column().addStretch(3);
  return page;
}

QWidget* ConnectionSummaryViewController::makeSummaryView() {
  auto* page = new ColumnPage(kColumnWidth);
  page->column().addStretch(2);
  picture_ = page->addPicture({});
  page->column().addSpacing(kSpacing);
  name_ = page->addHeading({}, TextStyle::LargeTitle);
  name_->setMinimumWidth(1);  // A long name without spaces must not widen the page.
  status_ = page->addCaption({});

  connectButton_ = addMainButton(*page, localized("FILE_BROWSER_OPTION_OPEN_CONNECTION"));
  connect(connectButton_, &ui::Button::clicked, this,
          &ConnectionSummaryViewController::launchConnectionPressed);

  options_ = new ui::TableView(ui::TableView::Style::Grouped);
  options_->setRowHeight(kOptionsRowHeight);
  options_->setSource(this);
  options_->setFixedHeight(options_->contentHeight());
  page->column().addSpacing(kMargin);
  page->column().addWidget(options_);
  page->column().addStretch(3);
  return page;
}

void ConnectionSummaryViewController::refreshView() {
  pages_->setCurrentIndex(entry_ ? kSummaryPage : kNoConnectionPage);
  navigationItem()->setTitle(entry_ ? kindTitle(entry_->kind()) : QString());
  if (!entry_) return;
  picture_->setImage(summaryPicture(*entry_));
  name_->setText((*entry_)[entry_key::kNickname]);
  status_->setText(statusText(*entry_));
  connectButton_->setEnabled(!entry_->isOffline());
}

std::unique_ptr<ui::TableCell> ConnectionSummaryViewController::cellForRow(ui::IndexPath /*path*/) {
  auto cell = std::make_unique<ui::TableCell>(ui::TableCell::Style::Default,
                                              localized("CONNECTION_SETTINGS"));
  cell->setTextFont(font(TextStyle::Headline));
  cell->setImage(ui::Image::named("ipad_icon_connection_settings.png"));
  cell->setAccessory(ui::TableCell::Accessory::Disclosure);
  return cell;
}

void ConnectionSummaryViewController::didSelectRow(ui::IndexPath /*path*/) {
  options_->deselectRow();
  emit editConnectionPressed();
}

}  // namespace zerb
