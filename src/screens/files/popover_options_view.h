// A list of options that floats inside a host view, at its right edge, for a host that cannot open
// a popover of the window.
#pragma once

#include <functional>
#include <optional>

#include "model/file_browser_helper.h"
#include "ui/table_view.h"

namespace zerb {

class PopoverOptionsView : public QWidget, private ui::TableSource {
 public:
  // No option when the user tapped beside the list.
  using Handler = std::function<void(std::optional<FileOption> option)>;

  // Belongs to `host`, and starts hidden.
  explicit PopoverOptionsView(QWidget* host);

  void setDelegate(Handler handler) { handler_ = std::move(handler); }
  void setKeyArray(std::vector<FileOption> keys) { keys_ = std::move(keys); }
  void setValueArray(QStringList labels) { labels_ = std::move(labels); }

  // Shows the list with its frame's top at `y`, or as much higher as it needs to fit.
  void showAtYLoc(int y, bool animated);
  void fadeOut();

 private:
  int numberOfRowsInSection(int section) override;
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override;
  void didSelectRow(ui::IndexPath path) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void finish(std::optional<FileOption> option);

  ui::TableView* table_;
  Handler handler_;
  std::vector<FileOption> keys_;
  QStringList labels_;
};

}  // namespace zerb
