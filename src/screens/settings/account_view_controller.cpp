#include "screens/settings/account_view_controller.h"

#include "model/discovered_computers.h"
#include "model/notification_names.h"
#include "platform/strings.h"
#include "screens/settings/account_form.h"
#include "screens/settings/form_page.h"

namespace zerb {

// Stands for the password while the field is locked. It is a placeholder, so it is never sent.
constexpr char kPasswordMask[] = "*************";

QWidget* AccountViewController::loadView() {
  form_ = new AccountForm;
  connect(form_, &AccountForm::submitted, this, &AccountViewController::signInOut);
  signOnStatus_ = platform::observeNotification(
      notification::kQuennetSignOnStatus,
      [this](const QVariant& status) { handleStatusInfo(status.toInt()); });

  auto* page = new FormPage;
  page->addText(localized("AUTO_DISCOVERY_SETUP"), ui::theme::TextStyle::Title);
  page->addText(localized("WHY_USE_GOOGLE_INFO"), ui::theme::TextStyle::Subhead);
  page->add(form_);
  page->addNote(localized("QUENNET_SIGN_IN_BOTTOM_INFO_TEXT"));
  if (const QString hint = companionDownloadHint(); !hint.isEmpty()) page->addNote(hint);
  return page;
}

void AccountViewController::refreshContents() {
  DiscoveredComputers& account = discoveredComputers();
  const bool signedIn = account.loginState() == LoginState::SignedIn;
  // With credentials stored, the automatic sign-in is about to try again.
  const bool signingIn = !signedIn && (account.loginState() == LoginState::SigningIn ||
                                       account.isCredentialsAvailable());
  const bool locked = signedIn || signingIn;

  const char* title = signedIn ? "SIGN_OUT_TEXT" : signingIn ? "SIGNING_IN_TEXT" : "SIGN_IN_TEXT";
  form_->button()->setText(localized(title));
  form_->button()->setEnabled(!signingIn);
  if (!signingIn) form_->spinner()->stopAnimating();
  form_->emailField()->setEnabled(!locked);
  form_->passwordField()->setEnabled(!locked);
  form_->passwordField()->setPlaceholderText(
      locked ? kPasswordMask : localized("QUENNET_SIGN_IN_PASSWORD_HINT_TEXT"));
  if (locked) {
    form_->emailField()->setText(account.google_username());
    form_->passwordField()->clear();
  }
}

void AccountViewController::signInOut() {
  if (discoveredComputers().loginState() == LoginState::SignedOut) {
    // Also a try that was refused for an empty field: the next outcome is reported here.
    loginInitiated_ = true;
    form_->trySignIn();
  } else {
    form_->emailField()->clear();
    discoveredComputers().userSignedOut();
  }
  refreshContents();
}

void AccountViewController::handleStatusInfo(int status) {
  if (std::exchange(loginInitiated_, false)) {
    form_->spinner()->stopAnimating();
    // The pane tells apart only what the chat controller posts; the rest is of unknown cause.
    const bool known = status >= kSignOnEnded && status <= kSignOnRefused;
    showSignOnOutcome(known ? status : kSignOnUnknown, this);
  }
  refreshContents();
}

}  // namespace zerb
