// The download queue as a section of a local files list: a row for each item, the first with its
// progress, and their options.
#pragma once

#include <QPointer>
#include <memory>

#include "model/file_browser_helper.h"
#include "model/raw_file_downloader.h"
#include "screens/files/file_options_menu.h"
#include "ui/controls.h"
#include "ui/table_cell.h"

namespace zerb {

// "2 min", "59 sec"; "1023 KB", "1.50 MB".
QString normalizeTime(int seconds);
QString normalizeSize(qint64 bytes);

class DownloadSection : private VCRawFileDownloadDelegate {
 public:
  // `changed` is called whenever the queue or the folder may look different.
  explicit DownloadSection(std::function<void()> changed);

  int rowCount() const;
  int heightOfRow(int row) const;
  std::unique_ptr<ui::TableCell> makeCell(int row);
  void showOptions(int row, FileOptionsMenu& menu, QWidget* anchor, const QRect& rect);

 private:
  void downloadQueueSizeChange(int size) override;
  void downloadStatusUpdate(const QString& remotePath, float ratio) override;
  void downloadFailedOnItem(const QString& remotePath) override;
  void downloadListRefreshed() override;
  void updateDownloadProgress();

  std::function<void()> changed_;
  // Of the first row. They change in place, since a new cell would lose a tap that is under way.
  QPointer<ui::TableCell> activeCell_;
  QPointer<ui::ProgressBar> progressBar_;
};

}  // namespace zerb
