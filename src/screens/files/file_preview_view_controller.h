// Shows one file of the Documents folder, with the options that suit it.
#pragma once

#include "screens/files/file_options_menu.h"
#include "ui/view_controller.h"

namespace zerb {

// Pushed by a local files list, which reads its folder again when it comes back into sight.
class FilePreviewViewController : public ui::ViewController {
 public:
  // Only a file of the home tab's list can open a connection.
  FilePreviewViewController(const QString& path, bool inHomeList);

 private:
  QWidget* loadView() override;
  void viewWillDisappear(bool animated) override;
  void willRotateToInterfaceOrientation(ui::Orientation to) override;

  void showOptions();
  void fileChanged(const QString& newPath);

  QString fileToPreview_;
  bool inHomeList_;
  FileOptionsMenu options_;
};

}  // namespace zerb
