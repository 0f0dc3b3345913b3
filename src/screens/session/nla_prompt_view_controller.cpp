/*
 * Builds a sheet with three text fields and a submit button, and hands the answer on through
 * signals instead of trying it itself. Submitting checks the lengths, then starts the spinner and
 * disables the button; the form stays that way until the owner calls awaitAnswer() or
 * showConnectionFailure(). The controls are made in loadView() and their pointers are null before
 * it, so both of those calls need a loaded view. Refusal and cancelling both empty the fields,
 * while awaitAnswer() alone keeps what was typed.
 */
#include "screens/session/nla_prompt_view_controller.h"

#include <QVBoxLayout>

#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "ui/scroll_view.h"

namespace zerb {
namespace {

constexpr QSize kSheetSize{420, 296};

ui::TextField* makeField(const char* titleKey) {
  auto* field = new ui::TextField(localized(titleKey));
  field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  return field;
}

}  // namespace

NLAPromptViewController::NLAPromptViewController() {
  setTitle(localized("NLA_PROMPT_TITLE"));
  setPreferredContentSize(kSheetSize);
  navigationItem()->setLeftBarButtonItem(
      new ui::BarButtonItem(ui::BarButtonItem::System::Cancel, this, [this] { cancelPressed(); }));
}

QWidget* NLAPromptViewController::loadView() {
  auto* explanation = new ui::Label(localized("NLA_PROMPT_MESSAGE"), ui::theme::TextStyle::Subhead);
  explanation->setTextColor(ui::theme::kSecondaryText);
  username_ = makeField("usernameTitleDisplay");
  password_ = makeField("NLA_PASSWORD");
  password_->setSecure(true);
  domain_ = makeField("NLA_DOMAIN");
  submitButton_ = new ui::Button(localized("SUBMIT_TEXT"));
  activityIndicator_ = new ui::Spinner(ui::Spinner::Size::Small, ui::theme::kOnNavy);
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::custom(activityIndicator_, this));

  // Return leads from the user name to the password, but submits from there, so the domain can be
  // skipped. qOverload picks the setFocus() that takes no reason.
  connect(username_, &ui::TextField::returnPressed, password_, qOverload<>(&QWidget::setFocus));
  connect(password_, &ui::TextField::returnPressed, submitButton_, &ui::Button::click);
  connect(domain_, &ui::TextField::returnPressed, submitButton_, &ui::Button::click);
  connect(submitButton_, &ui::Button::clicked, this, &NLAPromptViewController::submitPressed);

  auto* form = new ui::Panel(ui::theme::kBackground, 0);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(QMargins() + ui::theme::kMargin);
  column->setSpacing(ui::theme::kSpacing);
  for (QWidget* row : QWidgetList{explanation, username_, password_, domain_, submitButton_}) {
    column->addWidget(row);
  }
  // Takes up spare height, so that the rows stay together at the top.
  column->addStretch();
  auto* scrollView = new ui::ScrollView;
  scrollView->setWidget(form);
  return scrollView;
}

void NLAPromptViewController::viewDidAppear(bool) {
  username_->setFocus();
}

void NLAPromptViewController::awaitAnswer() {
  submitButton_->setEnabled(true);
  activityIndicator_->stopAnimating();
  username_->setFocus();
}

void NLAPromptViewController::showConnectionFailure() {
  clearFields();
  awaitAnswer();
  (new ui::Alert(localized("NLA_INVALID_CREDENTIALS_TITLE"), localized("NLA_INVALID_CREDENTIALS"),
                 {localized("LABEL_FOR_OK")}, this))
      ->show();
}

void NLAPromptViewController::submitPressed() {
  // This comes before the spinner and the button change, so a form that is turned down here can be
  // corrected and submitted again. Only the first field that is too long is named.
  for (const ui::TextField* field : {username_, password_, domain_}) {
    // The limit counts UTF-8 bytes, the form in which toStdString() hands the text over, so one
    // "é" uses up two. Text of exactly the limit passes.
    if (size_t(field->text().toUtf8().size()) <= kMaxNlaCredentialBytes) continue;
    ConnectionManagerHelper::showAlert(localized("NLA_FIELD_TOO_LONG", {field->placeholderText()}));
    return;
  }
  activityIndicator_->startAnimating();
  submitButton_->setEnabled(false);
  emit submitted({username_->text().toStdString(), password_->text().toStdString(),
                  domain_->text().toStdString()});
}

void NLAPromptViewController::cancelPressed() {
  clearFields();
  emit cancelled();
}

void NLAPromptViewController::clearFields() {
  // Unlike clear(), this leaves nothing to undo.
  for (ui::TextField* field : {username_, password_, domain_}) field->setText({});
}

}  // namespace zerb
