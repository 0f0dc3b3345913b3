// The help screen: legends, support pages, a recommendation by mail, and what this program is.
#pragma once

#include <optional>

#include "screens/help/help_site.h"
#include "screens/help/web_view_load_controller.h"
#include "ui/table_view.h"

namespace zerb {

class HelpSplitViewDelegate {
 public:
  virtual ~HelpSplitViewDelegate() = default;
  virtual void showDetailWithViewController(ui::ViewControllerPtr viewer) = 0;
};

// It pushes what a row opens, unless it is the master pane of a split view.
class HelpTableViewController : public ui::TableViewController {
 public:
  // With `done`, it and every page opened from it have a Done button that calls it.
  explicit HelpTableViewController(ui::Action done = {});

  // Not owned. The first row is opened there at once.
  void setSplitViewDelegate(HelpSplitViewDelegate* delegate);

  // Actions that have no row.
  void ZerbLogoButtonTouched();
  void sendFeedbackEmail();
  void loadErrorLogTextView();

 private:
  struct Row {
    QString text;
    ui::Action open = {};  // none: the row cannot be chosen
    bool opensViewer = false;
    QString value = {};
  };
  struct Section {
    QString header;
    std::vector<Row> rows;
  };

  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  int numberOfSections() override;
  int numberOfRowsInSection(int section) override;
  QString titleForHeaderInSection(int section) override;
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override;
  void didSelectRow(ui::IndexPath path) override;

  std::vector<Section> makeSections();
  Row pictureRow(const QString& title, const char* phoneImage, const char* tabletImage);
  Row pageRow(const QString& text, HelpPage page, const QString& title = {});
  void openViewer(WebViewLoadController::Content content);
  void addDoneButton(ui::ViewController& screen);
  void sendRecommendEmail();

  const ui::Action done_;
  const std::vector<Section> sections_;
  HelpSplitViewDelegate* splitViewDelegate_ = nullptr;
  std::optional<ui::IndexPath> currentIndexPath_;  // the row shown in the detail pane
};

}  // namespace zerb
