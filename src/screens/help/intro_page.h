// One step of the introduction: a picture and its message on navy, and a card with what to do.
#pragma once

#include "ui/controls.h"

class QBoxLayout;
class QVBoxLayout;

namespace zerb {

// The two panels stand side by side where there is room, and else one above the other.
class IntroPage : public QWidget {
 public:
  IntroPage(const char* picture, const QString& headline);

  // Each appends to the left panel.
  void addMessage(const QString& text);
  // A button that shows and hides a longer text.
  void addInfoPanel(const QString& title, const QString& text);

  // Each appends to the card.
  void add(QWidget* widget);
  ui::Label* addHeading(const QString& text);
  ui::Label* addNote(const QString& text);
  void addButton(const QString& title, ui::Button::Style style, std::function<void()> action);
  void addSeparator();

 private:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  ui::Label* addLeftLabel(const QString& text, ui::theme::TextStyle style);

  QWidget* left_;
  ui::Panel* card_;
  ui::ImageView* picture_;
  ui::Label* infoPanel_ = nullptr;
  QBoxLayout* panels_;
};

}  // namespace zerb
