// The detail pane of a tablet's home screen: the selected computer, and the way to open or edit it.
#pragma once

#include <QStackedLayout>

#include "model/user_connection_entry.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace zerb {

class ConnectionSummaryViewController : public ui::ViewController, private ui::TableSource {
  Q_OBJECT

 public:
  // Null shows that there is no computer.
  void setConnectionDictionary(EntryPtr entry);
  const EntryPtr& connectionDictionary() const { return entry_; }

 signals:
  void launchConnectionPressed();
  void editConnectionPressed();
  void addConnectionPressed(QWidget* button);

 protected:
  void viewDidLoad() override;

 private:
  int numberOfRowsInSection(int) override { return 1; }
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override;
  void didSelectRow(ui::IndexPath path) override;

  QWidget* makeNoConnectionView();
  QWidget* makeSummaryView();
  void refreshView();

  EntryPtr entry_;
  QStackedLayout* pages_ = nullptr;
  ui::ImageView* picture_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::Label* status_ = nullptr;
  ui::Button* connectButton_ = nullptr;
  ui::TableView* options_ = nullptr;
};

}  // namespace zerb
