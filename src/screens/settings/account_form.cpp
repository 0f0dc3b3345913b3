#include "screens/settings/account_form.h"

#include <QBoxLayout>

#include "model/discovered_computers.h"
#include "platform/services.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"

namespace zerb {
namespace {

constexpr int kSignOnBlocked = 3;
constexpr int kSignOnNoNetwork = 7;

// The key of the message; that of the title is the same with "_TITLE" appended.
QString outcomeKey(int status) {
  if (isSignOnUnreachable(status)) return "QUENNET_SIGN_IN_CONN_NOINTERNET";
  switch (status) {
    case kSignOnSucceeded: return "CONNECTION_QUENNET_SUCCESS";
    case kSignOnRefused: return "QUENNET_SIGN_IN_INVALID_CREDENTIALS";
    case kSignOnBlocked: return "QUENNET_SIGN_IN_CONN_BLOCK";
    default: return "QUENNET_SIGN_IN_CONN_UNKNOWN";
  }
}

void addField(QVBoxLayout& layout, const QString& caption, ui::TextField* field) {
  auto* label = new ui::Label(caption, ui::theme::TextStyle::Footnote);
  label->setTextColor(ui::theme::kSecondaryText);
  field->setAccessibleName(caption);
  layout.addWidget(label);
  layout.addWidget(field);
  layout.addSpacing(ui::theme::kSpacing);
}

}  // namespace

bool isSignOnUnreachable(int status) {
  return status == kSignOnEnded || status == kSignOnNoNetwork;
}

ui::Alert* showSignOnOutcome(int status, QObject* owner) {
  const QString key = outcomeKey(status);
  auto* alert =
      new ui::Alert(localized(key + "_TITLE"), localized(key), {localized("LABEL_FOR_OK")}, owner);
  alert->show();
  return alert;
}

QString companionDownloadHint() {
  const QUrl page = platform::serviceUrl(platform::service::kHelpSite, "/companion");
  if (page.isEmpty()) return {};
  return localized("DOWNLOAD_COMPANION_FROM") + ' ' + page.toDisplayString();
}

AccountForm::AccountForm()
    : email_(new ui::TextField(localized("QUENNET_SIGN_IN_EMAIL_HINT_TEXT"))),
      password_(new ui::TextField(localized("QUENNET_SIGN_IN_PASSWORD_HINT_TEXT"))),
      button_(new ui::Button(localized("SIGN_IN_TEXT"))),
      spinner_(new ui::Spinner(ui::Spinner::Size::Small, ui::theme::kAccent, button_)) {
  using ui::theme::kMargin;
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  password_->setSecure(true);

  auto* insideButton = new QHBoxLayout(button_);
  insideButton->setContentsMargins(kMargin, 0, kMargin, 0);
  insideButton->addWidget(spinner_, 0, Qt::AlignRight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(ui::theme::kSpacing / 2);
  addField(*layout, localized("QUENNET_SIGN_IN_EMAIL_TEXT"), email_);
  addField(*layout, localized("QUENNET_SIGN_IN_PASSWORD_TEXT"), password_);
  layout->addWidget(button_);

  connect(email_, &QLineEdit::returnPressed, this, [this] { password_->setFocus(); });
  connect(password_, &QLineEdit::returnPressed, button_, &QAbstractButton::click);
  connect(button_, &QAbstractButton::clicked, this, &AccountForm::submitted);
}

bool AccountForm::trySignIn() {
  email_->clearFocus();
  password_->clearFocus();
  email_->setText(email_->text().trimmed().toLower());
  if (email_->text().isEmpty() || password_->text().isEmpty()) {
    ConnectionManagerHelper::showAlert(localized("QUENNET_SIGN_IN_TITLE"),
                                       localized("QUENNET_LOGIN_INFO_MISSING"));
    return false;
  }
  spinner_->startAnimating();
  discoveredComputers().startOrvaneProxyThread(email_->text(), password_->text());
  return true;
}

}  // namespace zerb
