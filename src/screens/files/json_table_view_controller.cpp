#include "screens/files/json_table_view_controller.h"

#include <QDir>
#include <map>

#include "model/counters.h"
#include "model/local_file_manager.h"
#include "model/notification_names.h"
#include "platform/strings.h"
#include "screens/common/app_delegate.h"
#include "screens/files/download_section.h"
#include "screens/files/file_actions.h"
#include "screens/files/file_preview_view_controller.h"
#include "screens/files/list_cells.h"
#include "screens/files/list_page.h"
#include "screens/files/media_playback.h"
#include "screens/files/remote_file_actions.h"
#include "ui/navigation_controller.h"
#include "ui/tab_bar_controller.h"

namespace zerb {
namespace {

using enum TableType;

constexpr char kDefaultSearchFolder[] = "c:\\";
constexpr char kLocalRoot[] = "/";
constexpr int kDownloadSection = 1;
constexpr auto kLoadMoreDelay = 200ms;

const std::map<TableType, int> kReplyCodes = {
    {ActiveWindows, CLIENT_GETACTIVEWINDOWS}, {StartMenu, CLIENT_GETSTARTMENU},
    {RemoteFiles, CLIENT_FILEEXPLORE},        {Search, CLIENT_FILESEARCH},
    {Bookmarks, CLIENT_GETBOOKMARK},          {History, CLIENT_GETHISTORY},
};

VirtualChannelHandler& channel() {
  return VirtualChannelHandler::sharedInstance();
}

QString textOf(const std::optional<std::string>& text) {
  return QString::fromStdString(text.value_or(""));
}

QString searchPrompt(TableType type) {
  if (type == LocalFiles) return localized("FILE_BROWSER_SEARCH");
  return type == RemoteFiles || type == Search ? localized("SEARCH_FIELD_PROMPT_TEXT") : QString();
}

}  // namespace

jsonTableViewController::jsonTableViewController(TableType type, std::optional<std::string> path)
    : type_(type),
      currPath_(type == LocalFiles ? path.value_or(kLocalRoot) : path),
      options_(std::make_unique<FileOptionsMenu>()),
      remoteActions_(std::make_unique<RemoteFileActions>(*this)),
      media_(std::make_unique<MediaPlayback>(*this)) {
  if (type == Search) {
    searchObservation_ =
        platform::observeNotification(notification::kDoFileSearch, [this](const QVariant& object) {
          const QStringList search = object.toStringList();
          doFileSearch(search.value(0), search.value(1));
        });
  }
  if (type != LocalFiles) return;
  downloads_ = std::make_unique<DownloadSection>([this] { downloadsChanged(); });
  if (!path) {
    tabBarItem()->setTitle(localized("FILE_BROWSER_LOCAL_NAV_TITLE"));
    tabBarItem()->setImage(ui::Image::named("LocalFiles.png"));
  }
  downloadsChanged();
}

jsonTableViewController::~jsonTableViewController() {
  if (isViewLoaded()) page_->table().setSource(nullptr);
}

QWidget* jsonTableViewController::loadView() {
  page_ = new ListPage(this, searchPrompt(type_));
  if (ui::TextField* field = page_->searchField()) {
    field->setText(localFileFilter_);
    connect(field, &QLineEdit::returnPressed, this, [this] { searchFieldReturned(); });
  }
  navigationItem()->setTitleElideMode(Qt::ElideLeft);
  if (!isHomeLocalFileBrowser_) {
    navigationItem()->setRightBarButtonItem(
        new ui::BarButtonItem(ui::BarButtonItem::System::Done, this, [this] {
          if (delegate_) delegate_->handleSwitcherPressed();
          appDelegate().setActiveTabBar(TabBarMode::Home);
        }));
  }
  return page_;
}

void jsonTableViewController::viewWillAppear(bool) {
  if (type_ != LocalFiles) {
    channel().setDelegateForVCType(this, kReplyCodes.at(type_));
    channel().setDelegateForVCType(this, CLIENT_GETICON);
  }
  if (!dataLoaded_ || type_ == ActiveWindows || type_ == LocalFiles) loadData();
  updateView();
}

void jsonTableViewController::viewWillDisappear(bool) {
  spinning_ = false;
  if (page_) page_->setBusy(false);
  media_->stopWaiting();
  options_->dismissPopover(false);
  remoteActions_->dismissPopover();
}

void jsonTableViewController::willRotateToInterfaceOrientation(ui::Orientation) {
  options_->dismissPopover();
  remoteActions_->dismissPopover();
}

// Loading

void jsonTableViewController::reset() {
  channel().abandonListReplies(this);
  media_->closePlayer();
  loadMoreTimer_.stop();
  list_ = {};
  dataLoaded_ = false;
  awaitingReply_ = false;
  spinning_ = false;
  searchString_.clear();
  updateView();
}

void jsonTableViewController::loadData() {
  dataLoaded_ = true;
  if (type_ == Search) return;
  if (type_ == LocalFiles) {
    const QString folder = textOf(currPath_);
    return list_.setRows(LocalFileManager::getJsonTableViewFileArray(folder, localFileFilter_),
                         LocalFileManager::getJsonTableViewHeaderDictionary(folder));
  }
  // The history that came last is shown until the agent sends it again.
  if (type_ == History) list_.setRows(channel().historyArray());
  expectReply(kReplyCodes.at(type_));
  switch (type_) {
    case ActiveWindows: return VC_requestActiveWindows();
    case StartMenu: return VC_requestStartMenu(currPath_, kFirstPage);
    case Bookmarks: return VC_requestBookmarks(currPath_.value_or(""));
    case History: return VC_requestHistory();
    default: return VC_fileExplore(currPath_, kFirstPage);
  }
}

void jsonTableViewController::reloadLocalFiles() {
  loadData();
  updateView();
}

void jsonTableViewController::expectReply(int code) {
  awaitingReply_ = true;
  spinning_ = true;
  channel().expectListReply(this, code);
}

void jsonTableViewController::doLoadMore() {
  const std::optional<std::string> path = list_.beginNextPage();
  if (!path) return;
  // The start menu, too, is continued as a list of files.
  channel().expectListReply(this, type_ == Search ? CLIENT_FILESEARCH : CLIENT_FILEEXPLORE);
  if (type_ == Search)
    VC_fileSearch("", "", kNextPage);
  else
    VC_fileExplore(path, kNextPage);
}

void jsonTableViewController::recvArray(std::vector<ListRow> rows) {
  awaitingReply_ = false;
  spinning_ = false;
  if (type_ == ActiveWindows || type_ == Bookmarks || type_ == History)
    list_.setRows(std::move(rows));
  else if (!list_.takeReply(std::move(rows)))
    files::showNotice("ERROR_ACCESS", "ERROR_ACCESS_DENIED_TEXT");
  updateView();
}

void jsonTableViewController::downloadsChanged() {
  if (currPath_ == kLocalRoot) {
    const int count = downloads_->rowCount();
    tabBarItem()->setBadgeValue(count > 0 ? QString::number(count) : QString());
  }
  if (isOnScreen()) reloadLocalFiles();
}

// Showing

void jsonTableViewController::updateView() {
  if (!isViewLoaded()) return;
  if (title().isEmpty()) navigationItem()->setTitle(navTitle());
  const bool hasResults = type_ == Search && list_.size() > 0;
  page_->setResultsHeader(
      hasResults ? localized("SEARCH_RESULTS_INFO_TEXT", {searchString_, searchPath_}) : QString());
  page_->setBusy(spinning_);
  page_->setEmptyNote(emptyNote());
  page_->table().reloadData();
}

QString jsonTableViewController::navTitle() const {
  if (type_ == LocalFiles) {
    const QString folder = textOf(currPath_);
    if (folder == kLocalRoot) return localized("FILE_BROWSER_LOCAL_NAV_TITLE");
    return isHomeLocalFileBrowser_ ? folder.section('/', -1) : folder.mid(1);
  }
  for (const QString& folder : {textOf(list_.baseFolder()), textOf(currPath_)})
    if (!folder.isEmpty()) return folder;
  return navigationController() ? navigationController()->tabBarItem()->title() : QString();
}

QString jsonTableViewController::emptyNote() const {
  if (list_.size() > 0 || awaitingReply_ || (downloads_ && downloads_->rowCount() > 0)) return {};
  if (!searchString_.isEmpty() || !localFileFilter_.isEmpty())
    return localized("FILE_BROWSER_NO_MATCHES");
  if (type_ == Search) return localized("FILE_BROWSER_SEARCH_HINT");
  return localized(type_ == LocalFiles && currPath_ == kLocalRoot ? "FILE_BROWSER_NO_DOWNLOADS"
                                                                  : "FILE_BROWSER_EMPTY_LIST");
}

int jsonTableViewController::numberOfSections() {
  return downloads_ && downloads_->rowCount() > 0 ? 2 : 1;
}

int jsonTableViewController::numberOfRowsInSection(int section) {
  return section == kDownloadSection ? downloads_->rowCount() : list_.size();
}

QString jsonTableViewController::titleForHeaderInSection(int section) {
  return section == kDownloadSection ? localized("FILE_BROWSER_DOWNLOADING") : QString();
}

int jsonTableViewController::heightForRow(ui::IndexPath path) {
  return path.section == kDownloadSection ? downloads_->heightOfRow(path.row)
                                          : files::heightOfRow(list_.at(path.row));
}

std::unique_ptr<ui::TableCell> jsonTableViewController::cellForRow(ui::IndexPath path) {
  if (path.section == kDownloadSection) return downloads_->makeCell(path.row);
  if (list_.claimNextPage(path.row)) loadMoreTimer_.start(kLoadMoreDelay, [this] { doLoadMore(); });
  const ListRow& row = list_.at(path.row);
  if (type_ == ActiveWindows) return files::makeWindowCell(row);
  if (type_ == Bookmarks || type_ == History) return files::makePageCell(row);
  return files::makeFileCell(row, type_ != StartMenu);
}

// Searching

void jsonTableViewController::searchFieldReturned() {
  const QString text = page_->searchField()->text();
  page_->searchField()->clearFocus();
  if (type_ == LocalFiles) {
    Counters::increment("application.stats.local.search");
    localFileFilter_ = text;
    return reloadLocalFiles();
  }
  if (text.isEmpty()) return;
  const QString folder = textOf(list_.baseFolder().value_or(kDefaultSearchFolder));
  if (type_ == RemoteFiles)
    platform::postNotification(notification::kDoFileSearch, QStringList{text, folder});
  else
    doFileSearch(text, folder);
}

void jsonTableViewController::doFileSearch(const QString& text, const QString& folder) {
  if (ui::TabBarController* tabs = tabBarController()) {
    const auto& stacks = tabs->viewControllers();
    const auto own = std::ranges::find(stacks, parentViewController(), &ui::ViewControllerPtr::get);
    tabs->setSelectedIndex(static_cast<int>(own - stacks.begin()));
  }
  // A list of tabs that are no longer shown must not search as well.
  if (!isOnScreen()) return;
  Counters::increment("application.stats.search");
  reset();
  dataLoaded_ = true;
  searchString_ = text;
  searchPath_ = folder;
  page_->searchField()->setText(text);
  expectReply(CLIENT_FILESEARCH);
  VC_fileSearch(folder.toStdString(), text.toStdString(), kFirstPage);
  updateView();
}

// Acting on a row. Rows are copied first, since the list may change before the action ends.

void jsonTableViewController::didSelectRow(ui::IndexPath path) {
  page_->table().deselectRow();
  if (path.section == kDownloadSection) return;
  const bool listsPages = type_ == Bookmarks || type_ == History;
  if (listsPages != (gServerVCResponse == kBrowserApplication)) return;

  const ListRow row = list_.at(path.row);
  if (listsPages) return choosePage(row);
  if (type_ == LocalFiles) return chooseLocalItem(row, isHomeLocalFileBrowser_);
  if (type_ != ActiveWindows) return chooseRemoteItem(row);
  VC_showWindow(row.windowId);
  Counters::increment("application.stats.filebrowser.activewindow");
  returnToSession();
}

void jsonTableViewController::choosePage(const ListRow& row) {
  if (row.type == ListRow::kFolder) {
    Counters::increment("application.stats.filebrowser.folder");
    pushFolder(row.url);
  } else if (row.type == ListRow::kFile || row.type == ListRow::kPage) {
    VC_sendURLChange(row.url);
    Counters::increment("application.stats.filebrowser.openfile");
    if (delegate_) delegate_->handleDoDismiss();
  }
}

void jsonTableViewController::chooseRemoteItem(const ListRow& row) {
  const std::optional<std::string> path = list_.getTag(row);
  if (!path || row.type <= 0) return;
  if (row.type == ListRow::kFolder && type_ != Search) {
    Counters::increment("application.stats.filebrowser.folder");
    return pushFolder(*path);
  }
  if (type_ == StartMenu) {
    if (row.type != ListRow::kFile) return;
    VC_requestStartMenu(path, kOpenItem);
  } else if (row.streamable) {
    return media_->requestStream(*path);
  } else {
    VC_fileExplore(path, row.type);
  }
  Counters::increment("application.stats.filebrowser.openfile");
  returnToSession();
}

void jsonTableViewController::chooseLocalItem(const ListRow& row, bool opensConnections) {
  const QString path = textOf(row.tag);
  if (row.type == ListRow::kFolder) {
    Counters::increment("application.stats.local.folder");
    pushFolder(QDir::cleanPath(textOf(currPath_) + '/' + path).toStdString());
  } else if (opensConnections && LocalFileManager::isFileConnectable(path)) {
    files::countFileEvent("application.stats.local.connect", path);
    files::openConnectionFile(*this, path);
  } else if (LocalFileManager::isFilePlayableMedia(path)) {
    files::countFileEvent("application.stats.local.multimedia", path);
    media_->playLocalFile(path);
  } else if (LocalFileManager::isFilePreviewable(path)) {
    files::countFileEvent("application.stats.local.openfile", path);
    navigationController()->pushViewController(
        std::make_shared<FilePreviewViewController>(path, isHomeLocalFileBrowser_));
  } else {
    offerOtherApplications(path);
  }
}

void jsonTableViewController::offerOtherApplications(const QString& path) {
  auto* alert = new ui::Alert(
      localized("CANNOT_OPEN_FILE_TITLE"), localized("CANNOT_OPEN_FILE_MESG"),
      {localized("LABEL_FOR_CANCEL"), localized("FILE_BROWSER_OPTION_OPEN_IN")}, this);
  alert->onClicked([this, path](int button) {
    if (button == 1) files::performLocalOption(*this, FileOption::OpenWith, path, {});
  });
  alert->show();
}

void jsonTableViewController::pushFolder(const std::string& path) {
  auto folder =
      std::make_shared<jsonTableViewController>(type_ == History ? Bookmarks : type_, path);
  folder->delegate_ = delegate_;
  folder->isHomeLocalFileBrowser_ = isHomeLocalFileBrowser_;
  folder->localFileFilter_ = localFileFilter_;
  navigationController()->pushViewController(std::move(folder));
}

void jsonTableViewController::returnToSession() {
  if (delegate_) delegate_->handleDoDismiss();
  appDelegate().setActiveTabBar(TabBarMode::Home);
}

void jsonTableViewController::accessoryButtonTapped(ui::IndexPath path) {
  ui::TableView& table = page_->table();
  QRect button = table.rectForRow(path).translated(table.pos());
  button.setLeft(button.right() - ui::theme::kTouchTarget);
  if (path.section == kDownloadSection)
    return downloads_->showOptions(path.row, *options_, page_, button);

  const ListRow row = list_.at(path.row);
  const QString name = textOf(row.name.text);
  if (type_ == LocalFiles) {
    options_->show(FileBrowserHelper::kindOfListedFile(textOf(row.tag), isHomeLocalFileBrowser_),
                   name, page_, button,
                   [this, row](FileOption option) { performLocalOption(option, row); });
  } else if (const QString remotePath = textOf(list_.getTag(row)); !remotePath.isEmpty()) {
    options_->show(
        FileBrowserHelper::kindOfRemoteRow(row), name, page_, button,
        [=, this](FileOption option) { remoteActions_->perform(option, remotePath, button); });
  }
}

void jsonTableViewController::performLocalOption(FileOption option, const ListRow& row) {
  // In a list, connecting, previewing and playing all come down to choosing the row.
  if (option == FileOption::OpenConnection) {
    files::countFileEvent("application.stats.local.option.connect", textOf(row.tag));
    return chooseLocalItem(row, isHomeLocalFileBrowser_);
  }
  files::performLocalOption(*this, option, textOf(row.tag),
                            [this](const QString&) { reloadLocalFiles(); });
  if (option == FileOption::Preview || option == FileOption::Play) chooseLocalItem(row, false);
}

}  // namespace zerb
