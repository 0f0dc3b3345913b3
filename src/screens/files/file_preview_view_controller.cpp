#include "screens/files/file_preview_view_controller.h"

#include <QFileInfo>

#include "platform/strings.h"
#include "screens/files/document_view.h"
#include "screens/files/file_actions.h"
#include "ui/navigation_controller.h"

namespace zerb {

FilePreviewViewController::FilePreviewViewController(const QString& path, bool inHomeList)
    : fileToPreview_(path), inHomeList_(inHomeList) {
  setTitle(QFileInfo(path).fileName());
  navigationItem()->setTitleElideMode(Qt::ElideMiddle);
  navigationItem()->setRightBarButtonItem(
      new ui::BarButtonItem(localized("FILE_BROWSER_OPTIONS"), this, [this] { showOptions(); }));
}

QWidget* FilePreviewViewController::loadView() {
  return files::makeDocumentView(fileToPreview_);
}

void FilePreviewViewController::viewWillDisappear(bool) {
  options_.dismissPopover(false);
}

void FilePreviewViewController::willRotateToInterfaceOrientation(ui::Orientation) {
  options_.dismissPopover();
}

void FilePreviewViewController::showOptions() {
  if (options_.isPopoverVisible()) return options_.dismissPopover();
  QWidget* button = navigationItem()->rightBarButtonItem()->view();
  options_.show(FileBrowserHelper::kindOfShownFile(fileToPreview_, inHomeList_), {}, button,
                button->rect(), [this](FileOption option) {
                  files::performLocalOption(*this, option, fileToPreview_,
                                            [this](const QString& path) { fileChanged(path); });
                });
}

void FilePreviewViewController::fileChanged(const QString& newPath) {
  if (newPath.isEmpty()) {
    if (auto* stack = navigationController()) stack->popViewController();
    return;
  }
  fileToPreview_ = newPath;
  setTitle(QFileInfo(newPath).fileName());
}

}  // namespace zerb
