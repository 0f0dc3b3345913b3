// The box that the list and the editor show while they wait: a logo, a spinner, a message and a
// cancel button, over a layer that keeps all input from the screen below.
#pragma once

#include <QObject>
#include <QPointer>

#include "ui/bar_items.h"
#include "ui/controls.h"
#include "ui/overlay.h"

namespace zerb {

// Hidden at first. It goes, shown or not, with its owner.
class CustomProgressIndicator : public QObject {
 public:
  // `cancel` runs when the button or Escape is pressed; hiding the box is up to it.
  CustomProgressIndicator(QObject* owner, ui::Action cancel);
  ~CustomProgressIndicator() override;

  void show(bool shown);
  bool isShown() const { return !overlay_.isNull(); }
  void setText(const QString& text);

 private:
  QWidget* makeBox();

  ui::Action cancel_;
  QString text_ = "Loading Connection...";
  QPointer<ui::Overlay> overlay_;
  QPointer<ui::Label> label_;
};

}  // namespace zerb
