// A screen that shows a plain text.
#pragma once

#include "ui/view_controller.h"

namespace zerb {

class textAreaViewController : public ui::ViewController {
 public:
  textAreaViewController(const QString& title, QString text);

 private:
  QWidget* loadView() override;

  const QString text_;
};

}  // namespace zerb
