// What the screens that edit one setting of a computer share: a title, Cancel and Save.
#pragma once

#include "ui/view_controller.h"

namespace zerb {

class ValueEditor : public ui::ViewController {
  Q_OBJECT

 protected:
  explicit ValueEditor(const QString& displayName);

  // Reports the value and gives true, or tells the user what is wrong with it.
  virtual bool commit() = 0;

  void saveButtonPressed();

 private:
  void leave();
};

}  // namespace zerb
