/*
 * Builds controls in the application's common style and offers small helpers for sizing and
 * painting them.
 */
#include "screens/common/builders.h"

#include <QPainter>

#include "platform/strings.h"
#include "ui/window.h"

namespace zerb {
namespace ConnectionManagerHelper {

ui::Button* createButtonWithTitle(const QString& title, QObject* target, ui::Action action,
                                  bool darkTextColor) {
  using Style = ui::Button::Style;
  auto* button = new ui::Button(title, darkTextColor ? Style::Tinted : Style::Filled);
  // With `target` as the context object, Qt drops the connection when it is destroyed, so `action`
  // may safely refer to it.
  QObject::connect(button, &ui::Button::clicked, target, std::move(action));
  return button;
}

ui::Label* createTableViewSectionFooterLabel(const QString& text) {
  auto* label = new ui::Label(text, ui::theme::TextStyle::Subhead);
  label->setTextColor(ui::theme::kSecondaryText);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

ui::Toolbar* createToolbarWithZerbLogoAtCenter(ui::Action action) {
  auto* toolbar = new ui::Toolbar;
  auto* logo = new ui::BarButtonItem(ui::Image::named("zerb-logo-white.png"),
                                     localized("LABEL_FOR_ABOUT"), toolbar, std::move(action));
  // The equal flexible spaces on both sides keep the logo in the middle.
  toolbar->setItems(
      {ui::BarButtonItem::flexibleSpace(toolbar), logo, ui::BarButtonItem::flexibleSpace(toolbar)});
  return toolbar;
}

QSize getTrueDeviceWidthHeightBasedOnOrientation() {
  // Without a current window the size is 0 by 0, which callers must allow for.
  const ui::Window* window = ui::Window::current();
  return window ? window->size() : QSize(0, 0);
}

}  // namespace ConnectionManagerHelper

void sizeToFitFixedWidth(QLabel& label, int width) {
  // Wrapping has to be on before heightForWidth() is asked, or the height would not be that of the
  // wrapped text.
  label.setWordWrap(true);
  label.resize(width, label.heightForWidth(width));
}

void UnderlineLabel::paintEvent(QPaintEvent* event) {
  // The temporary painter ends with this statement, before the base class paints; Qt allows one
  // painter at a time on a widget.
  QPainter(this).fillRect(0, height() - 1, width(), 1, Qt::white);
  Label::paintEvent(event);
}

}  // namespace zerb
