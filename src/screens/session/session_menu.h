// The session screen's action sheets: the menu behind the gear button and what it leads to.
#pragma once

#include <QPointer>

#include "screens/files/json_table_view_controller.h"
#include "ui/alert.h"
#include "ui/bar_items.h"

namespace zerb {

class MainZerbRDPViewController;

class SessionMenu : public QObject, private JsonTableDelegate {
 public:
  explicit SessionMenu(MainZerbRDPViewController& screen) : screen_(screen) {}

  // Shows the session menu, with the commands that apply now.
  void createActionSheet1();
  // Shows the choice of what the next touch does.
  void createActionSheet2();
  // Closes those two; a confirmation stays.
  void dismissAllActionSheets();
  // Leaves the screen in a way that has the computer list bring it back.
  void popUpJSONTable();

 private:
  struct Entry {
    QString title;
    ui::Action action;
    bool destructive = false;
  };

  std::vector<Entry> entries();
  void showAgentList(TableType type, const QString& counter);
  void handleDoDismiss() override;
  void handleSwitcherPressed() override { handleDoDismiss(); }
  void showFileBrowser();
  bool checkAgentVersion();
  void cameraButtonHit();
  void setMirroring(bool on);
  void showHelp();
  void disconnectOrAsk();

  MainZerbRDPViewController& screen_;
  QPointer<ui::ActionSheet> sheet_;
};

}  // namespace zerb
