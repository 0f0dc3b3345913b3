// The tablet's page for the chat account: signs in and out in place.
#pragma once

#include "platform/notifications.h"
#include "ui/view_controller.h"

namespace zerb {

class AccountForm;

class AccountViewController : public ui::ViewController {
 private:
  QWidget* loadView() override;
  void viewWillAppear(bool) override { refreshContents(); }

  void refreshContents();
  void signInOut();
  void handleStatusInfo(int status);

  AccountForm* form_ = nullptr;
  bool loginInitiated_ = false;  // the next outcome is this page's to report
  platform::Observation signOnStatus_;
};

}  // namespace zerb
