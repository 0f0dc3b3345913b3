/*
 * Checks that scrolling a table does not get dearer with the number of its rows. A list that makes
 * its cells on demand fills a window, and each timed step moves the scroll bar and runs the events
 * that follow.
 */
#include <QApplication>
#include <QScrollBar>

#include "figure.h"
#include "ui/table_view.h"
#include "ui/window.h"

namespace {

using namespace zerb;

class FileList : public ui::TableViewController {
 public:
  explicit FileList(int rows) : rows_(rows) {}

  int numberOfRowsInSection(int) override { return rows_; }
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override {
    auto cell = std::make_unique<ui::TableCell>(
        ui::TableCell::Style::Subtitle, QString("Quarterly report %1.pdf").arg(path.row), "240 KB");
    cell->setImage(ui::Image::symbol("file-earmark", 28));
    cell->setAccessory(ui::TableCell::Accessory::DetailButton);
    return cell;
  }

 private:
  int rows_;
};

// One frame of a fast scroll: new rows are made and the whole window is painted.
double secondsPerFrame(int rows) {
  ui::Window window;
  const auto list = std::make_shared<FileList>(rows);
  window.setRootViewController(list);
  window.resize(1366, 768);
  window.show();
  QScrollBar* bar = list->tableView()->verticalScrollBar();
  return bench::secondsPerCall([bar] {
    // Starts over near the top when the end is passed: with a maximum of 1000, 980 goes to 40. The
    // rows must overfill the window, as a maximum of 0 cannot divide.
    bar->setValue((bar->value() + 60) % bar->maximum());
    QApplication::processEvents();
    // processEvents() does not deliver deferred deletions here, so objects given to deleteLater()
    // would pile up from frame to frame.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const QApplication application(argc, argv);
  const double longList = secondsPerFrame(10'000);
  bench::reportAtMost("table-scroll-10000-rows/100-rows", longList / secondsPerFrame(100), 1.5);
  // The share of a 60 Hz frame that one step takes: 8 ms gives 0.48.
  bench::reportAtMost("table-scroll-10000-rows/frame-at-60Hz", longList * 60, 1);
}
