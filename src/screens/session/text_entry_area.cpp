/*
 * Runs the area where text is composed before it is sent. setOpen() records the state and
 * announces it, while layOut() is what shows or hides the card and its button, so a change becomes
 * visible at the next layOut(). Sending hands the text out through sendRequested and then empties
 * the view.
 */
#include "screens/session/text_entry_area.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/device.h"
#include "platform/strings.h"
#include "screens/session/movable_sub_view.h"
#include "ui/controls.h"
#include "ui/painting.h"
#include "ui/scroll_view.h"

namespace zerb {
namespace {

constexpr int kCardMargin = 5;
constexpr QPoint kButtonMargin{15, 12};

QPlainTextEdit* makeTextView() {
  auto* view = new QPlainTextEdit;
  view->setFont(ui::theme::font(ui::theme::TextStyle::Body));
  view->setPlaceholderText(localized("SESSION_TEXT_AREA_PLACEHOLDER"));
  view->setAccessibleName(localized("SESSION_TEXT_AREA"));
  // Tab moves the focus on instead of putting a tab character into the text.
  view->setTabChangesFocus(true);
  // Lets the translucent panel behind the text show through.
  view->viewport()->setAutoFillBackground(false);
  ui::enableTouchScrolling(view);
  return view;
}

}  // namespace

TextEntryArea::TextEntryArea(QWidget* screen)
    : card_(new ui::Panel(ui::withAlpha(ui::theme::kSurface, 0.92), ui::theme::kRadius, screen)),
      textView_(makeTextView()),
      enablerButton_(new MovableSubView(
          ui::Image::named(platform::isTablet() ? "iPad-TextField_icon.png" : "TextField_icon.png"),
          localized("SESSION_OPEN_TEXT_AREA"), screen)),
      toolbar_(new ui::Toolbar(screen)) {
  (new QVBoxLayout(card_))->addWidget(textView_);
  card_->hide();
  enablerButton_->lockViewPosition();
  connect(enablerButton_, &MovableSubView::activated, this, [this] { setOpen(true); });

  using ui::BarButtonItem;
  auto* clear = new BarButtonItem("Clear", this, [this] { textView_->clear(); });
  clear->setStyle(BarButtonItem::Style::Bordered);
  auto* send = new BarButtonItem("Send", this, [this] { editKeyboardSendAction(); });
  send->setStyle(BarButtonItem::Style::Done);
  toolbar_->setBarStyle(ui::Bar::Style::BlackTranslucent);
  toolbar_->setItems({
      new BarButtonItem(ui::Image::named("TextField_icon_collapse.png"),
                        localized("SESSION_CLOSE_TEXT_AREA"), this, [this] { setOpen(false); }),
      BarButtonItem::flexibleSpace(this),
      clear,
      BarButtonItem::flexibleSpace(this),
      send,
  });
}

void TextEntryArea::setOpen(bool open) {
  // Stores the new value and compares the old one in a single step. A repeated call emits nothing,
  // and listeners of openChanged already see the new isOpen().
  if (std::exchange(open_, open) == open) return;
  emit openChanged(open);
  if (!open) return;
  textView_->setFocus();
  QGuiApplication::inputMethod()->show();
}

void TextEntryArea::layOut(const QRect& free, bool offered) {
  card_->setGeometry(free - (QMargins() + kCardMargin));
  card_->setVisible(open_);
  // Puts the button 15 pixels from the right and 12 from the bottom. With `free` at 0,0 sized 400
  // by 200 and a button of 40 by 40, this is (399,199) - (39,39) - (15,12) = (345,148).
  enablerButton_->move(free.bottomRight() - enablerButton_->rect().bottomRight() - kButtonMargin);
  enablerButton_->setVisible(offered && !open_);
}

void TextEntryArea::editKeyboardSendAction() {
  // A word still being composed in the input method is not yet part of toPlainText(); without the
  // commit it would be left out of what is sent.
  QGuiApplication::inputMethod()->commit();
  emit sendRequested(textView_->toPlainText());
  textView_->clear();
}

}  // namespace zerb
