// The file lists in tabs like the application's, with a scripted agent behind them.
#pragma once

#include <gmock/gmock.h>

#include <QScrollBar>

#include "model/raw_file_downloader.h"
#include "screens/common/app_delegate.h"
#include "screens/files/json_table_view_controller.h"
#include "support/app/file_screen_test.h"
#include "support/qt/direct_agent.h"
#include "support/qt/test_profile.h"
#include "ui/navigation_controller.h"
#include "ui/tab_bar_controller.h"
#include "ui/table_view.h"

namespace zerb::test {

// Plays the application around the list screens: it is the app delegate and can be a list's
// delegate too, so a test reads navigation, launches and dismissals from plain members. The
// constructor registers it and fills the agent with a small C: drive, whose names and contents the
// tests rely on.
class FileScreens : public WithFileSteps<ScreenTest>, public AppDelegate, public JsonTableDelegate {
 protected:
  FileScreens() {
    setAppDelegate(this);
    useForm(kTabletLandscape);
    agent_.addFile("C:\\Docs\\report.pdf", "report");
    agent_.addFile("C:\\Docs\\2024\\old report.doc", "old");
    agent_.addFile("C:\\Docs\\clip.mp4", testMovie());
    agent_.addFile("C:\\Docs\\holiday.avi", "avi");
    agent_.addFile("C:\\Private\\secret", "");
  }
  // The downloader is a shared instance that outlives the test, so it is stopped first. The window
  // closes while the agent and this delegate still exist, and the delegate pointer is cleared
  // before the object it names goes away.
  ~FileScreens() override {
    VCRawFileDownloader::sharedInstance().cancelAllDownloading();
    closeWindow();
    setAppDelegate(nullptr);
  }

  void setActiveTabBar(TabBarMode) override { ++returnsHome_; }
  void launchFromWeb(const QString& path) override { launched_ << path; }
  void handleDoDismiss() override { ++dismissals_; }
  void handleSwitcherPressed() override { ++dismissals_; }

  void showSessionTabs() {
    const std::tuple<TableType, const char*, const char*> lists[] = {
        {TableType::RemoteFiles, "Files", "Folders.png"},
        {TableType::StartMenu, "Programs", "Programs_icon.png"},
        {TableType::ActiveWindows, "Active", "Active_icon.png"},
        {TableType::Search, "Search", "Search_icon.png"},
        {TableType::LocalFiles, "Local", "LocalFiles.png"}};
    std::vector<ui::ViewControllerPtr> stacks;
    for (const auto& [type, title, image] : lists) {
      const auto list = std::make_shared<jsonTableViewController>(type);
      stacks.push_back(std::make_shared<ui::NavigationController>(list));
      stacks.back()->setTitle(title);
      stacks.back()->tabBarItem()->setImage(ui::Image::named(image));
      // Overwritten on each pass, so the last entry wins: LocalFiles must stay at the end of the
      // table for localList_ to mean the Local tab.
      localList_ = list.get();
    }
    const auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers(stacks);
    show(tabs);
  }

  void showDocsFolder() {
    showSessionTabs();
    open("C:");
    open("Docs");
    // A failed ASSERT returns from this method alone; the calling test goes on.
    ASSERT_TRUE(comes("report.pdf"));
    agent_.catchUp();
    // Finding a row may have scrolled the list; show it as the user first sees it.
    for (ui::TableView* table : window().findChildren<ui::TableView*>())
      table->verticalScrollBar()->setValue(0);
    settle();
  }

  void showHomeList() {
    const auto list = std::make_shared<jsonTableViewController>(TableType::LocalFiles);
    list->setIsHomeLocalFileBrowser(true);
    showInNavigation(list);
  }

  static QString addDocument(const QString& name, const QByteArray& content = "content") {
    const QString path = LocalFileManager::getAbsolutePath(name);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that has to return one.
    EXPECT_TRUE(platform::writeFileAtomically(path, content));
    return path;
  }

  void goBack() { window().frontViewController()->navigationController()->popViewController(); }

  TestProfile profile_;
  TestClock clock_;
  DirectAgent agent_;
  // The tabs own the list; the QPointer turns null once it is destroyed.
  QPointer<jsonTableViewController> localList_;
  int returnsHome_ = 0;
  int dismissals_ = 0;
  QStringList launched_;
};

}  // namespace zerb::test
