// The one screen for every list that the agent fills, and for the device's downloaded files.
#pragma once

#include <memory>
#include <optional>

#include "agent/virtual_channel_handler.h"
#include "model/file_browser_helper.h"
#include "platform/notifications.h"
#include "platform/timer.h"
#include "screens/files/paged_list.h"
#include "ui/table_view.h"

namespace zerb {

class DownloadSection;
class FileOptionsMenu;
class ListPage;
class MediaPlayback;
class RemoteFileActions;

enum class TableType {
  ActiveWindows = 0,
  StartMenu = 1,
  RemoteFiles = 2,
  Search = 3,
  Bookmarks = 4,
  History = 5,
  LocalFiles = 6,
};

// The screen that presented a list of bookmarks or history. Either call asks it to close the list.
class JsonTableDelegate {
 public:
  virtual ~JsonTableDelegate() = default;
  virtual void handleDoDismiss() = 0;        // a row has done its work
  virtual void handleSwitcherPressed() = 0;  // the Done button
};

// Show it inside a navigation controller, onto which it pushes the lists of folders.
class jsonTableViewController : public ui::ViewController,
                                public VCListDelegate,
                                private ui::TableSource {
 public:
  // The list of the folder `path`, or else the root list of its type. A root list of local files
  // brings its own tab item, and keeps the number of downloads as its badge.
  explicit jsonTableViewController(TableType type, std::optional<std::string> path = {});
  ~jsonTableViewController() override;

  TableType tableType() const { return type_; }
  // Not owned.
  void setDelegate(JsonTableDelegate* delegate) { delegate_ = delegate; }
  // The home tab's list has no Done button, and opens connection files. Set it before showing it.
  void setIsHomeLocalFileBrowser(bool isHome) { isHomeLocalFileBrowser_ = isHome; }
  bool isHomeLocalFileBrowser() const { return isHomeLocalFileBrowser_; }

  // Forgets the rows; they are loaded again when the list next appears.
  void reset();

  void recvArray(std::vector<ListRow> rows) override;
  void updateView() override;

 private:
  QWidget* loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void willRotateToInterfaceOrientation(ui::Orientation to) override;

  int numberOfSections() override;
  int numberOfRowsInSection(int section) override;
  QString titleForHeaderInSection(int section) override;
  int heightForRow(ui::IndexPath path) override;
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override;
  void didSelectRow(ui::IndexPath path) override;
  void accessoryButtonTapped(ui::IndexPath path) override;

  // Loading.
  void loadData();
  void reloadLocalFiles();
  void doLoadMore();
  void expectReply(int code);
  void downloadsChanged();
  QString navTitle() const;
  QString emptyNote() const;

  // Searching.
  void searchFieldReturned();
  void doFileSearch(const QString& text, const QString& folder);

  // Acting on a row.
  void choosePage(const ListRow& row);
  void chooseRemoteItem(const ListRow& row);
  void chooseLocalItem(const ListRow& row, bool opensConnections);
  void performLocalOption(FileOption option, const ListRow& row);
  void offerOtherApplications(const QString& path);
  void pushFolder(const std::string& path);
  void returnToSession();

  const TableType type_;
  const std::optional<std::string> currPath_;
  JsonTableDelegate* delegate_ = nullptr;
  bool isHomeLocalFileBrowser_ = false;

  PagedList list_;
  bool dataLoaded_ = false;
  bool awaitingReply_ = false;
  bool spinning_ = false;  // while awaiting a reply, until the list is left
  platform::Timer loadMoreTimer_;
  QString localFileFilter_;
  QString searchString_;
  QString searchPath_;
  platform::Observation searchObservation_;

  ListPage* page_ = nullptr;
  std::unique_ptr<FileOptionsMenu> options_;
  std::unique_ptr<RemoteFileActions> remoteActions_;
  std::unique_ptr<MediaPlayback> media_;
  std::unique_ptr<DownloadSection> downloads_;  // local files only
};

}  // namespace zerb
