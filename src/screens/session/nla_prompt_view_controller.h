// Asks for a user name, a password and a domain when the server has refused the last ones.
#pragma once

#include "desktop/credential_hand_over.h"
#include "ui/controls.h"
#include "ui/view_controller.h"

namespace zerb {

// Present it inside a navigation controller.
class NLAPromptViewController : public ui::ViewController {
  Q_OBJECT

 public:
  NLAPromptViewController();

  // Makes the form ready for another answer.
  void awaitAnswer();
  // The same, after clearing it and saying that the last answer was refused.
  void showConnectionFailure();

 signals:
  // The prompt stays, with its spinner turning, while the answer is tried.
  void submitted(const zerb::NlaCredentials& credentials);
  void cancelled();

 private:
  QWidget* loadView() override;
  void viewDidAppear(bool animated) override;
  void submitPressed();
  void cancelPressed();
  void clearFields();

  ui::TextField* username_ = nullptr;
  ui::TextField* password_ = nullptr;
  ui::TextField* domain_ = nullptr;
  ui::Button* submitButton_ = nullptr;
  ui::Spinner* activityIndicator_ = nullptr;
};

}  // namespace zerb
