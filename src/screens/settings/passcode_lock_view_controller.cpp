#include "screens/settings/passcode_lock_view_controller.h"

#include "model/passcode.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/settings/form_page.h"
#include "screens/settings/passcode_lists.h"
#include "ui/navigation_controller.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;
using Mode = PasscodeLockViewController::Mode;

const char* promptKey(Mode mode) {
  switch (mode) {
    case Mode::EnterOld: return "PASSCODE_ENTER_OLD_PASSCODE";
    case Mode::EnterNew: return "PASSCODE_ENTER_NEW_PASSCODE";
    case Mode::ConfirmNew: return "PASSCODE_CONFIRM_NEW_PASSCODE";
    case Mode::Unlock: break;
  }
  return "PASSCODE_ENTER_PASSCODE";
}

}  // namespace

PasscodeLockViewController::PasscodeLockViewController(Mode mode, ui::ViewController* popTo,
                                                       QString firstNewPasscode)
    : mode_(mode), popTo_(popTo), firstNewPasscode_(std::move(firstNewPasscode)) {
  setTitle(localized("PASSCODE_SETTING_PAGE_TITLE"));
  navigationItem()->setLeftBarButtonItem(
      new ui::BarButtonItem(localized("LABEL_FOR_CANCEL"), this, [this] { popToRootLevel(); }));
  navigationItem()->setRightBarButtonItem(
      new ui::BarButtonItem(localized("NEXT"), this, [this] { rightBarButtonClicked(); }));
}

QWidget* PasscodeLockViewController::loadView() {
  field_ = new ui::TextField(localized(promptKey(mode_)));
  field_->setSecure(true);
  field_->setLeadingImage(ui::Image::symbol("lock"));
  auto* submit = new ui::Button(localized("SUBMIT_TEXT"));
  connect(field_, &QLineEdit::returnPressed, submit, &QAbstractButton::click);
  connect(submit, &QAbstractButton::clicked, this, [this] { rightBarButtonClicked(); });

  auto* page = new FormPage;
  page->add(field_);
  page->add(submit);
  return page;
}

void PasscodeLockViewController::viewDidAppear(bool) {
  field_->setFocus();
}

void PasscodeLockViewController::rightBarButtonClicked() {
  const QString entry = field_->text();
  field_->setText({});  // unlike clear(), this cannot be undone
  if (const char* objection = objectionTo(entry))
    showAlert({}, localized(objection));
  else
    accept(entry);
}

const char* PasscodeLockViewController::objectionTo(const QString& entry) const {
  switch (mode_) {
    case Mode::EnterNew: return isPasscodeValid(entry) ? nullptr : "PASSCODE_INVALID_FORMAT";
    case Mode::ConfirmNew:
      return entry == firstNewPasscode_ ? nullptr : "PASSCODE_CONFIRM_NOT_MATCH";
    case Mode::EnterOld:
    case Mode::Unlock: break;
  }
  return !entry.isEmpty() && entry == getPasscode() ? nullptr : "PASSCODE_INCORRECT_PASSCODE";
}

void PasscodeLockViewController::accept(const QString& entry) {
  ui::ViewControllerPtr next;
  switch (mode_) {
    case Mode::Unlock: next = std::make_shared<PasscodeSettingTableViewController>(); break;
    case Mode::EnterOld:
      next = std::make_shared<PasscodeLockViewController>(Mode::EnterNew, popTo_);
      break;
    case Mode::EnterNew:
      next = std::make_shared<PasscodeLockViewController>(Mode::ConfirmNew, popTo_, entry);
      break;
    case Mode::ConfirmNew:
      if (savePasscode(entry)) popToRootLevel();
      return;
  }
  navigationController()->pushViewController(next);
}

void PasscodeLockViewController::popToRootLevel() {
  if (popTo_)
    navigationController()->popToViewController(popTo_);
  else
    navigationController()->popToRootViewController();
}

}  // namespace zerb
