/*
 * Builds the help table once, as sections of rows that each carry their own action, and answers
 * the table's questions from that list. A chosen row runs its action, which mostly makes a viewer
 * for a picture or a web page. Without a split view delegate the viewer is pushed on the
 * navigation stack; with one it is handed over for the detail pane, and the table remembers which
 * row is shown there. The mail actions open a draft instead of a viewer.
 */
#include "screens/help/help_table_view_controller.h"

#include "model/device_queries.h"
#include "platform/openers.h"
#include "platform/services.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/help/text_area_view_controller.h"
#include "ui/navigation_controller.h"

namespace zerb {

using namespace ConnectionManagerHelper;

// The row actions built here capture this object, so they are valid only as long as it lives.
// done_ is set before the body runs, as addDoneButton() reads it.
HelpTableViewController::HelpTableViewController(ui::Action done)
    : TableViewController(isDeviceIPad() ? ui::TableView::Style::Plain
                                         : ui::TableView::Style::Grouped),
      done_(std::move(done)),
      sections_(makeSections()) {
  setTitle(localized("editLabelTextForMyComputerConnectionHelp"));
  tabBarItem()->setImage(ui::Image::named("info_icon.png"));
  addDoneButton(*this);
}

// The order matters beyond the looks: setSplitViewDelegate() opens the row at {0, 0}, which is the
// picture of the toolbar legends. The version row has no action and only shows a value.
std::vector<HelpTableViewController::Section> HelpTableViewController::makeSections() {
  const QString name = getApplicationName();
  return {
      {localized("HELP_PAGE_SECTION_APP_HELP"),
       {pictureRow(localized("HELP_PAGE_ROW_TEXT_TOOLBAR_LEGENDS"), "Help-Screen-Toolbar.jpg",
                   "iPad-Help-Screen-Toolbar.jpg"),
        pictureRow("Touch Pointer " + localized("HELP_PAGE_ROW_TEXT_TIPS"),
                   "HelpScreen_Pointer_01Dec09.jpg", "iPad-HelpScreen_Pointer.jpg")}},
      {localized("HELP_PAGE_SECTION_SUPPORT"),
       {pageRow(localized("HELP_PAGE_SECTION_SUPPORT_CENTER"), HelpPage::SupportCenter),
        pageRow(localized("HELP_PAGE_ROW_TEXT_LIVE_FORUM"), HelpPage::Forum)}},
      {localized("HELP_PAGE_SECTION_RECOMMEND") + ' ' + name,
       {{localized("HELP_PAGE_ROW_TEXT_TELL_FRIENDS"), [this] { sendRecommendEmail(); }}}},
      {localized("HELP_PAGE_SECTION_ABOUT"),
       {pageRow(name, HelpPage::Product),
        pageRow(localized("COPYRIGHT_NOTICE"), HelpPage::Home, "Zerb"),
        {.text = localized("LABEL_FOR_VERSION"), .value = getApplicationVersionNumber()}}},
  };
}

HelpTableViewController::Row HelpTableViewController::pictureRow(const QString& title,
                                                                 const char* phoneImage,
                                                                 const char* tabletImage) {
  const QString image = isDeviceIPad() ? tabletImage : phoneImage;
  // The lambda holds copies of the title and image name, since it runs long after the arguments
  // are gone.
  return {title, [=, this] { openViewer({.title = title, .imageName = image}); }, true};
}

HelpTableViewController::Row HelpTableViewController::pageRow(const QString& text, HelpPage page,
                                                              const QString& title) {
  const QString heading = title.isEmpty() ? text : title;
  // The address is worked out when the row is chosen, not when the table is built.
  return {text, [=, this] { openViewer({.title = heading, .url = helpPageUrl(page)}); }, true};
}

// The delegate must be stored before the first row is selected, or the viewer would be pushed over
// the table instead of going to the detail pane. The width is set before the content height is
// read, so that the height belongs to that width.
void HelpTableViewController::setSplitViewDelegate(HelpSplitViewDelegate* delegate) {
  splitViewDelegate_ = delegate;
  // In its popover the table shows every row and nothing below them.
  tableView()->resize(ui::theme::kMasterWidth, tableView()->height());
  setPreferredContentSize({ui::theme::kMasterWidth, tableView()->contentHeight()});
  didSelectRow({0, 0});
}

void HelpTableViewController::viewWillAppear(bool) {
  // Marks the row whose page is in the detail pane again. Without a delegate currentIndexPath_
  // stays empty and nothing is selected.
  if (currentIndexPath_) tableView()->selectRow(*currentIndexPath_);
}

void HelpTableViewController::viewDidAppear(bool) {
  tableView()->flashScrollIndicators();
}

int HelpTableViewController::numberOfSections() {
  return static_cast<int>(sections_.size());
}

int HelpTableViewController::numberOfRowsInSection(int section) {
  return static_cast<int>(sections_.at(section).rows.size());
}

QString HelpTableViewController::titleForHeaderInSection(int section) {
  return sections_.at(section).header;
}

std::unique_ptr<ui::TableCell> HelpTableViewController::cellForRow(ui::IndexPath path) {
  const Row& row = sections_.at(path.section).rows.at(path.row);
  auto cell = std::make_unique<ui::TableCell>(ui::TableCell::Style::Value, row.text, row.value);
  cell->setDetailTextColor(ui::theme::kAccent);
  // didSelectRow() calls the action without testing it, so a row without one must not be
  // selectable.
  cell->setSelectable(row.open != nullptr);
  // The disclosure mark promises a pushed screen, so it is left out in a split view and on rows
  // that open no viewer.
  if (row.opensViewer && !splitViewDelegate_)
    cell->setAccessory(ui::TableCell::Accessory::Disclosure);
  return cell;
}

void HelpTableViewController::didSelectRow(ui::IndexPath path) {
  // When screens are pushed, the highlight is removed at once and the same row can be chosen
  // again. In a split view the row stays marked, and choosing the current one again returns early,
  // so its page isn't reloaded. At first currentIndexPath_ is empty and equals no row, so the
  // first choice always gets through.
  if (!splitViewDelegate_)
    tableView()->deselectRow();
  else if (std::exchange(currentIndexPath_, path) == path)
    return;
  sections_.at(path.section).rows.at(path.row).open();
}

void HelpTableViewController::openViewer(WebViewLoadController::Content content) {
  auto viewer = std::make_shared<WebViewLoadController>(std::move(content));
  // In a split view the viewer gets no Done button here, even if done_ is set.
  if (splitViewDelegate_) return splitViewDelegate_->showDetailWithViewController(viewer);
  addDoneButton(*viewer);
  navigationController()->pushViewController(viewer);
}

void HelpTableViewController::addDoneButton(ui::ViewController& screen) {
  // An empty action means that no button is wanted.
  if (!done_) return;
  screen.navigationItem()->setRightBarButtonItem(
      new ui::BarButtonItem(ui::BarButtonItem::System::Done, &screen, done_));
}

void HelpTableViewController::sendRecommendEmail() {
  const QString name = getApplicationName();
  const QString storePage = platform::serviceUrl(platform::service::kReviewPage).toString();
  const platform::MailDraft draft{.subject = localized("Mail_Subject", {name}),
                                  .body = localized("Mail_Body", {name, storePage}).trimmed()};
  // The alert appears both when no mail can be sent from here and when the draft could not be
  // opened.
  if (platform::canSendMail() && platform::composeMail(draft)) return;
  (new ui::Alert(localized("NO_EMAIL_SETUP"), localized("NO_EMAIL_SETUP_MSG"),
                 {localized("LABEL_FOR_ACCEPT")}, this))
      ->show();
}

void HelpTableViewController::ZerbLogoButtonTouched() {
  showAlert(getCopyrightTextForZerbButton());
}

// Unlike the recommendation, this ignores the result of composeMail(), so the user sees no alert
// if it fails. Subject and body are filled from the same two values, name first and version
// second.
void HelpTableViewController::sendFeedbackEmail() {
  const QStringList program = {getApplicationName(), getApplicationVersionNumber()};
  platform::composeMail({.subject = localized("FEEDBACK_MAIL_SUBJECT", program),
                         .body = localized("FEEDBACK_MAIL_BODY", program)});
}

// This is pushed on the navigation stack even when a split view delegate is set.
void HelpTableViewController::loadErrorLogTextView() {
  navigationController()->pushViewController(
      std::make_shared<textAreaViewController>("Error Logs", "Error Log: \r\n"));
}

}  // namespace zerb
