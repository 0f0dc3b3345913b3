/*
 * Sends what is typed to the remote computer's browser: a valid address as it is, anything else as
 * a web search. The bar is either browsing or being edited, and setEditing() is the one place that
 * switches, trading the browsing buttons for the cancel button and the curtain. Focus, Return,
 * Escape, Cancel and a touch on the curtain all lead there.
 */
#include "screens/session/address_bar.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QUrl>

#include "agent/agent_requests.h"
#include "model/device_queries.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "ui/touch.h"

namespace zerb {
namespace {

// Opened by the remote computer's browser, never by this program.
constexpr char kSearchAddress[] = "http://www.bing.com/search?hl=en&site=tessaravund.example&q=";
constexpr size_t kLongestAddress = 510;

void sendRealURL(const QString& address) {
  const std::string bytes = address.toStdString();
  // The limit counts UTF-8 bytes, not characters: 300 letters of two bytes each make 600 and are
  // refused.
  if (bytes.size() > kLongestAddress) {
    ConnectionManagerHelper::showAlert(localized("SESSION_ADDRESS_TOO_LONG"));
    return;
  }
  VC_sendURLChange(bytes);
}

}  // namespace

QString createSearchEngineQuery(const QString& text) {
  // Escapes that were typed stand for their characters; a stray percent sign stands for itself.
  static const QRegularExpression strayPercent("%(?![0-9A-Fa-f]{2})");
  // For a%20b this gives "a b", which is encoded below as a%20b again and not as a%2520b.
  const QString words = QUrl::fromPercentEncoding(text.toUtf8());
  // Bytes that aren't UTF-8, such as a lone %FF, decode to the replacement character. The text is
  // then searched for as typed, with its percent sign encoded.
  const bool decodes = !text.contains(strayPercent) && !words.contains(QChar::ReplacementCharacter);
  return kSearchAddress + QUrl::toPercentEncoding(decodes ? words : text);
}

AddressBar::AddressBar(QWidget* screen)
    : Panel(ui::theme::kNavy, 0, screen),
      curtain_(new ui::Panel(ui::theme::kScrim, 0, screen)),
      title_(new ui::Label),
      field_(new ui::TextField(localized("SESSION_ADDRESS_PLACEHOLDER"))),
      cancel_(new ui::Button(localized("LABEL_FOR_CANCEL"), ui::Button::Style::Plain)) {
  title_->setFont(ui::theme::font(12, QFont::Bold));
  title_->setTextColor(ui::theme::kOnNavy);
  title_->setWordWrap(false);
  title_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  // Together with the row's touch target and the column's lower margin of 2 this adds up to
  // kHeight.
  title_->setFixedHeight(kHeight - ui::theme::kTouchTarget - 2);
  field_->setFixedHeight(ui::theme::kTouchTarget - ui::theme::kSpacing);
  field_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
  cancel_->setColor(ui::theme::kOnNavy);

  auto* row = new QHBoxLayout;
  row->addWidget(makeButton("chevron-left", "SESSION_PAGE_BACK", [] { VC_goBack(); }));
  row->addWidget(makeButton("chevron-right", "SESSION_PAGE_FORWARD", [] { VC_goForward(); }));
  row->addSpacing(ui::theme::kSpacing / 2);
  row->addWidget(field_, 1);
  row->addWidget(
      makeButton("arrow-clockwise", "SESSION_PAGE_LOAD", [this] { sendNewURLRequest(); }));
  row->addWidget(cancel_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(ui::theme::kSpacing / 2, 0, ui::theme::kSpacing / 2, 2);
  column->setSpacing(0);
  column->addWidget(title_);
  column->addLayout(row);
  // Hidden by hand to match editing_, which starts as false, so that setEditing(false) would
  // return at once.
  cancel_->hide();
  curtain_->hide();

  connect(field_, &ui::TextField::didBeginEditing, this, [this] { setEditing(true); });
  connect(field_, &ui::TextField::didEndEditing, this, [this] { setEditing(false); });
  connect(field_, &ui::TextField::returnPressed, this, &AddressBar::sendNewURLRequest);
  connect(cancel_, &ui::Button::clicked, this, &AddressBar::shrinkURLTextFieldAndDismissKeyboard);
  connect(new ui::TouchTracker(curtain_), &ui::TouchTracker::ended, this,
          &AddressBar::shrinkURLTextFieldAndDismissKeyboard);
}

ui::Button* AddressBar::makeButton(const char* icon, const char* titleKey,
                                   std::function<void()> action) {
  auto* button = new ui::Button(ui::Image::symbol(icon), localized(titleKey));
  button->setColor(ui::theme::kOnNavy);
  connect(button, &ui::Button::clicked, this, std::move(action));
  // setEditing() hides what is in this list. The cancel button is made separately because it shows
  // just when these don't.
  browsingButtons_ << button;
  return button;
}

void AddressBar::setEditing(bool editing) {
  // Stores the new state and stops if it is the old one. Ending an edit can get here twice, from
  // the field's loss of focus and from the direct call in shrinkURLTextFieldAndDismissKeyboard(),
  // but editingChanged is emitted once.
  if (std::exchange(editing_, editing) == editing) return;
  for (ui::Button* button : browsingButtons_) button->setVisible(!editing);
  cancel_->setVisible(editing);
  curtain_->setVisible(editing);
  field_->setClearButtonEnabled(editing);
  // Forgets the address that Ctrl+L set aside, so that its first use in the next edit clears the
  // field again.
  deletedURLString_.reset();
  emit editingChanged(editing);
}

void AddressBar::shrinkURLTextFieldAndDismissKeyboard() {
  field_->clearFocus();
  setEditing(false);
}

void AddressBar::sendNewURLRequest() {
  shrinkURLTextFieldAndDismissKeyboard();
  // Ending the edit leaves the text alone, so it can still be read here. The load button comes
  // this way too, and outside an edit it sends the present address again.
  const QString typed = field_->text();
  sendRealURL(ConnectionManagerHelper::isURLValid(typed) ? typed : createSearchEngineQuery(typed));
}

void AddressBar::keyPressEvent(QKeyEvent* event) {
  // An ignored key event goes on to the parent widget, so keys that have no use here aren't lost.
  if (!editing_) return event->ignore();
  if (event->key() == Qt::Key_Escape) return shrinkURLTextFieldAndDismissKeyboard();
  if (event->keyCombination() == (Qt::CTRL | Qt::Key_L)) return clearOrRestore();
  event->ignore();
}

// Stands in for shaking the device: the first time starts a fresh address, the second undoes that.
void AddressBar::clearOrRestore() {
  const QString present = field_->text();
  field_->setText(deletedURLString_.value_or("http://"));
  // With a.com in the field, the first call remembers a.com and the second puts it back and
  // forgets it, so a third starts afresh. What was typed between the first two is dropped.
  deletedURLString_ = deletedURLString_ ? std::nullopt : std::optional(present);
}

}  // namespace zerb
