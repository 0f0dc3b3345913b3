#include "screens/settings/google_sign_in_view_controller.h"

#include "model/device_queries.h"
#include "model/discovered_computers.h"
#include "platform/strings.h"
#include "screens/settings/account_form.h"
#include "screens/settings/form_page.h"
#include "ui/bars.h"

namespace zerb {

GoogleSignInViewController::GoogleSignInViewController() {
  setTitle(localized("QUENNET_SIGN_IN_TITLE"));
  setModalPresentationStyle(ui::ModalStyle::FormSheet);
  navigationItem()->setLeftBarButtonItem(new ui::BarButtonItem(
      ui::BarButtonItem::System::Cancel, this, [this] { cancelBtnPressed(); }));
}

void GoogleSignInViewController::viewDidLoad() {
  auto* bar = new ui::NavigationBar;
  bar->setTopItem(navigationItem());
  form_ = new AccountForm;
  connect(form_, &AccountForm::submitted, this, &GoogleSignInViewController::btnPressed);

  auto* page = new FormPage;
  page->addText(localized("QUENNET_SIGN_IN_TOP_INFO_LINE"), ui::theme::TextStyle::Subhead);
  page->add(form_);
  page->addNote(localized("QUENNET_SIGN_IN_BOTTOM_INFO_TEXT"));
  page->addNote(localized("QUENNET_SIGN_IN_DISCLAIMER_TEXT"));
  fillView(view(), page, bar);
}

void GoogleSignInViewController::btnPressed() {
  lastLoginStatus_.reset();
  form_->button()->setEnabled(false);
  if (!form_->trySignIn()) form_->button()->setEnabled(true);
}

void GoogleSignInViewController::cancelBtnPressed() {
  if (discoveredComputers().loginState() == LoginState::SigningIn)
    discoveredComputers().setLoginCancelled(true);
  dismissModalViewController(ConnectionManagerHelper::isDeviceIPad());
}

void GoogleSignInViewController::badLogin(int status) {
  form_->spinner()->stopAnimating();
  const bool repeated = isSignOnUnreachable(status) && lastLoginStatus_ == status;
  const bool alertShowing = failureAlert_ && failureAlert_->isVisible();
  if (!alertShowing && !repeated) failureAlert_ = showSignOnOutcome(status, this);
  if (!form_->emailField()->text().contains('@')) form_->emailField()->clear();
  form_->passwordField()->clear();
  form_->button()->setEnabled(true);
  lastLoginStatus_ = status;
}

}  // namespace zerb
