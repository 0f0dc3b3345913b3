// The modal screen on which the user signs in to the chat account.
#pragma once

#include <optional>

#include "ui/alert.h"
#include "ui/view_controller.h"

namespace zerb {

class AccountForm;

// Whoever presents it watches the sign-on status, and dismisses it or tells it of the failure.
class GoogleSignInViewController : public ui::ViewController {
 public:
  GoogleSignInViewController();

  void badLogin(int status);

 private:
  void viewDidLoad() override;
  void btnPressed();
  void cancelBtnPressed();

  AccountForm* form_ = nullptr;
  QPointer<ui::Alert> failureAlert_;
  std::optional<int> lastLoginStatus_;
};

}  // namespace zerb
