// The screen on which a passcode is typed: to open the passcode settings, or to set a new one.
#pragma once

#include "ui/controls.h"
#include "ui/view_controller.h"

namespace zerb {

class PasscodeLockViewController : public ui::ViewController {
 public:
  enum class Mode { EnterOld = 1, EnterNew = 2, ConfirmNew = 3, Unlock = 5 };

  // Cancelling and finishing return to `popTo`; when that is null, to the root of the stack.
  PasscodeLockViewController(Mode mode, ui::ViewController* popTo, QString firstNewPasscode = {});

 private:
  QWidget* loadView() override;
  void viewDidAppear(bool animated) override;

  void rightBarButtonClicked();
  // The key of the complaint about this entry; null when it is accepted.
  const char* objectionTo(const QString& entry) const;
  void accept(const QString& entry);
  void popToRootLevel();

  const Mode mode_;
  const QPointer<ui::ViewController> popTo_;
  const QString firstNewPasscode_;
  ui::TextField* field_ = nullptr;
};

}  // namespace zerb
