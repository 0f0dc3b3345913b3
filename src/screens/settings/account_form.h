// What every screen that signs in to the chat account shares: the form, and the alerts that tell
// how a sign-in went.
#pragma once

#include "ui/alert.h"
#include "ui/controls.h"

namespace zerb {

// The values of notification::kQuennetSignOnStatus.
inline constexpr int kSignOnEnded = 0;
inline constexpr int kSignOnSucceeded = 1;
inline constexpr int kSignOnRefused = 2;
// Stands for any failure whose cause is not known.
inline constexpr int kSignOnUnknown = -1;

// Whether the status says that the chat server was not reached.
bool isSignOnUnreachable(int status);
ui::Alert* showSignOnOutcome(int status, QObject* owner);

// Where the companion program can be had; empty without a help site.
QString companionDownloadHint();

// A card with the address, the password and one button.
class AccountForm : public ui::Panel {
  Q_OBJECT

 public:
  AccountForm();

  // Starts a sign-in with what was typed, the address in lower case. With a field empty it says so
  // and gives false.
  bool trySignIn();

  ui::TextField* emailField() const { return email_; }
  ui::TextField* passwordField() const { return password_; }
  ui::Button* button() const { return button_; }
  ui::Spinner* spinner() const { return spinner_; }

 signals:
  // The button was pressed, or Return in the password field.
  void submitted();

 private:
  ui::TextField* email_;
  ui::TextField* password_;
  ui::Button* button_;
  ui::Spinner* spinner_;
};

}  // namespace zerb
