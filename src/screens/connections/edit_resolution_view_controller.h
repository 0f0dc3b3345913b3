// Edits the desktop size that a computer is asked for. A slider steps through the usual sizes, and
// two fields take any other. 0 by 0 is the automatic size.
#pragma once

#include "model/fixed_tables.h"
#include "screens/connections/value_editor.h"
#include "ui/controls.h"

namespace zerb {

class EditResolutionViewController : public ValueEditor {
  Q_OBJECT

 public:
  explicit EditResolutionViewController(QSize resolution);

 signals:
  void resolutionValid(QSize resolution);

 protected:
  void viewDidLoad() override;
  bool commit() override;

 private:
  QLayout* makeSideControl(const char* captionKey, const char* placeholderKey,
                           ui::TextField*& field);
  QSize typedResolution() const;
  void updateResolutionDisplay(int row);
  void show(const QString& width, const QString& height);

  const QList<ResolutionItem> table_;
  const QSize initial_;
  ui::Slider* slider_ = nullptr;
  ui::Label* info_ = nullptr;
  ui::TextField* width_ = nullptr;
  ui::TextField* height_ = nullptr;
};

}  // namespace zerb
