/*
 * Presents the shared downloader's queue as table rows and passes the user's choices back to it.
 * The queue itself is not copied: each row is read from the downloader when its cell is made. As a
 * delegate, the section answers a change of the queue by calling `changed_`, while a progress
 * report only updates the first row's cell in place. The first row is the current download, and
 * the others wait.
 */
#include "screens/files/download_section.h"

#include <QBoxLayout>
#include <limits>

#include "model/local_file_manager.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/files/file_actions.h"
#include "screens/files/list_cells.h"

namespace zerb {
namespace {

constexpr int kActiveRowHeight = 80;
constexpr int kBarBottomMargin = 5;
constexpr qint64 kKilo = 1024;
// From here on the bar is shown empty: the file is as good as done, and its row about to go.
constexpr float kBarEmptiedFrom = 0.99F;

VCRawFileDownloader& downloader() {
  return VCRawFileDownloader::sharedInstance();
}

QString getDownloadFileDetail() {
  const QString received = normalizeSize(downloader().getCurrentDownloadSize());
  const QString total = normalizeSize(downloader().getCurrentTotlaSize());
  const int secondsLeft = downloader().getCurrentFinishEstimate();
  // Tested first, so a paused download shows its sizes even if nothing has arrived yet.
  if (downloader().isDownloadPaused())
    return localized("FILE_BROWSER_DOWNLOAD_PAUSED", {received, total});
  // The largest int means that there is no estimate; as a time it would read as some 35 million
  // minutes.
  if (downloader().lastCompleteRatio() <= 0 || secondsLeft == std::numeric_limits<int>::max())
    return localized("FILE_BROWSER_DOWNLOAD_WAITING");
  return platform::formatText("%@ left ( %@ / %@ )", {normalizeTime(secondsLeft), received, total});
}

void performOption(FileOption option, const VCRawFileDownloader::Item& item) {
  const auto count = [&](const QString& action) {
    files::countFileEvent("application.stats.local.option.download." + action, item.remotePath);
  };
  if (option == FileOption::Pause) {
    count("pause");
    downloader().pauseDownloading();
  } else if (option == FileOption::Continue) {
    count("resume");
    downloader().continueDownloading();
  } else {
    count("remove");
    // The position is looked up only now, by id, because the queue may have moved on while the
    // menu was open. Whatever is neither Pause nor Continue ends here as a removal.
    downloader().cancelDownloadingAtIndex(downloader().indexOfItem(item.id));
  }
}

}  // namespace

QString normalizeTime(int seconds) {
  // Minutes are rounded down: 60 and 119 seconds both give "1 min".
  return seconds > 59 ? QString::asprintf("%i min", seconds / 60)
                      : QString::asprintf("%i sec", seconds);
}

QString normalizeSize(qint64 bytes) {
  // Whole kilobytes are taken first: 500 bytes give "0 KB", and 1,572,864 bytes give 1536
  // kilobytes, hence "1.50 MB".
  const qint64 kilobytes = bytes / kKilo;
  return kilobytes < kKilo ? QString::asprintf("%lli KB", kilobytes)
                           : QString::asprintf("%.2f MB", static_cast<double>(kilobytes) / kKilo);
}

DownloadSection::DownloadSection(std::function<void()> changed) : changed_(std::move(changed)) {
  downloader().addDelegate(this);
}

int DownloadSection::rowCount() const {
  return downloader().downloadCount();
}

int DownloadSection::heightOfRow(int row) const {
  return row == 0 ? kActiveRowHeight : 0;
}

std::unique_ptr<ui::TableCell> DownloadSection::makeCell(int row) {
  auto cell = std::make_unique<ui::TableCell>(ui::TableCell::Style::Subtitle);
  cell->setSelectable(false);
  // The queue may have shrunk since the table counted its rows; a blank cell then avoids reading
  // past the end.
  if (row >= rowCount()) return cell;
  cell->setText(
      LocalFileManager::remoteFileName(downloader().getDownloadingItems()[row].remotePath));
  cell->setImage(files::fileKindImage(cell->text()));
  cell->setAccessory(ui::TableCell::Accessory::DetailButton);
  if (row > 0) return cell;

  // The newest first row takes over the progress updates. Both pointers turn null when their
  // widgets are deleted, so nothing has to be reset when the table drops the cell.
  activeCell_ = cell.get();
  progressBar_ = new ui::ProgressBar;
  // The bar lies on top of the cell, and taps on it have to reach the row.
  progressBar_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QVBoxLayout(cell.get());
  layout->setContentsMargins(ui::theme::kMargin, 0, ui::theme::kMargin, kBarBottomMargin);
  layout->addWidget(progressBar_, 0, Qt::AlignBottom);
  // Fills the new cell at once, without waiting for the next progress report.
  updateDownloadProgress();
  return cell;
}

void DownloadSection::showOptions(int row, FileOptionsMenu& menu, QWidget* anchor,
                                  const QRect& rect) {
  if (row >= rowCount()) return;
  // A copy, since the handler below runs after the user has chosen, when the queue may hold other
  // items.
  const VCRawFileDownloader::Item item = downloader().getDownloadingItems()[row];
  const FileKind headKind =
      downloader().isDownloadPaused() ? FileKind::PausedDownload : FileKind::ActiveDownload;
  menu.show(row == 0 ? headKind : FileKind::WaitingDownload,
            LocalFileManager::remoteFileName(item.remotePath), anchor, rect,
            [item](FileOption option) { performOption(option, item); });
}

void DownloadSection::updateDownloadProgress() {
  // Reports can come before the first row is made or after it is gone, and are then dropped.
  if (!activeCell_ || !progressBar_) return;
  const float ratio = downloader().lastCompleteRatio();
  // A ratio of 0.98 is shown as it is, and 0.995 as an empty bar.
  progressBar_->setProgress(ratio >= kBarEmptiedFrom ? 0 : ratio);
  activeCell_->setDetailText(getDownloadFileDetail());
}

// A finished file has its name by the time the queue shrinks, so this covers completion too.
void DownloadSection::downloadQueueSizeChange(int) {
  changed_();
}

void DownloadSection::downloadStatusUpdate(const QString&, float) {
  updateDownloadProgress();
}

void DownloadSection::downloadListRefreshed() {
  changed_();
}

// Only tells the user; the rows are refreshed through the queue and list callbacks.
void DownloadSection::downloadFailedOnItem(const QString& remotePath) {
  const QString name = LocalFileManager::remoteFileName(remotePath);
  ConnectionManagerHelper::showAlert(localized("FILE_BROWSER_DOWNLOAD_FAILED_TITLE"),
                                     localized("FILE_BROWSER_DOWNLOAD_FAILED", {name}));
}

}  // namespace zerb
