/*
 * Builds an introductory page of two panels, a picture with light text on the left and a card on
 * the right, inside a scroll view over a painted gradient. The add functions append to one of the
 * two columns in the order of the calls. resizeEvent() arranges the panels side by side or one
 * above the other, and sets their widths and the margins to match.
 */
#include "screens/help/intro_page.h"

#include <QBoxLayout>
#include <QPainter>

#include "platform/device.h"
#include "screens/common/page_layout.h"
#include "ui/scroll_view.h"

namespace zerb {
namespace {

using namespace ui::theme;

constexpr int kPanelWidth = 420;
constexpr int kWideGap = 64;
// The width that two full panels, the gap and both outer margins need: 2 * 420 + 64 = 904, plus
// two margins.
constexpr int kSideBySideFrom = 2 * kPanelWidth + kWideGap + 2 * kMargin;
// On a lower page the picture would push the buttons out of sight.
constexpr int kPictureFromHeight = 820;

}  // namespace

IntroPage::IntroPage(const char* picture, const QString& headline)
    : left_(new QWidget),
      card_(new ui::Panel(kSurface, kPanelRadius)),
      picture_(new ui::ImageView(ui::Image::named(picture))),
      panels_(new QBoxLayout(QBoxLayout::LeftToRight)) {
  auto* leftColumn = new QVBoxLayout(left_);
  leftColumn->setContentsMargins({});
  leftColumn->setSpacing(kSpacing);
  picture_->setTint(kOnNavy);
  // The extra height leaves one margin of space above the picture and one below.
  picture_->setFixedHeight(picture_->sizeHint().height() + 2 * kMargin);
  leftColumn->addWidget(picture_);
  addLeftLabel(headline, platform::isTablet() ? TextStyle::LargeTitle : TextStyle::Title);

  const int padding = platform::isTablet() ? 2 * kMargin : kMargin;
  auto* cardColumn = new QVBoxLayout(card_);
  cardColumn->setContentsMargins(padding, padding, padding, padding);
  cardColumn->setSpacing(kSpacing);

  auto* content = new QWidget;
  // panels_ was created without a parent; from here on the content widget owns it.
  content->setLayout(panels_);
  // This stretch and the one at the end share the spare room equally, which keeps the panels in
  // the middle in either direction.
  panels_->addStretch();
  panels_->addWidget(left_, 0, Qt::AlignCenter);
  panels_->addWidget(card_, 0, Qt::AlignCenter);
  panels_->addStretch();
  auto* scroll = new ui::ScrollView;
  scroll->setWidget(content);
  // Must come after setWidget(), since a QScrollArea turns filling on there. Filled content would
  // cover the gradient from paintEvent().
  content->setAutoFillBackground(false);
  fillView(this, scroll);
}

ui::Label* IntroPage::addLeftLabel(const QString& text, TextStyle style) {
  auto* label = new ui::Label(text, style);
  label->setTextColor(kOnNavy);
  label->setAlignment(Qt::AlignHCenter);
  left_->layout()->addWidget(label);
  return label;
}

void IntroPage::addMessage(const QString& text) {
  addLeftLabel(text, platform::isTablet() ? TextStyle::Body : TextStyle::Subhead);
}

// Meant to be called once per page, because the button and hideEvent() both work on the single
// label kept in infoPanel_. The text starts folded.
void IntroPage::addInfoPanel(const QString& title, const QString& text) {
  auto* button = new ui::Button(title, ui::Button::Style::Plain);
  button->setImage(ui::Image::symbol("info-circle", 18));
  button->setColor(kFocusOnNavy);
  left_->layout()->addWidget(button);
  infoPanel_ = addLeftLabel(text, TextStyle::Subhead);
  infoPanel_->hide();
  connect(button, &QAbstractButton::clicked, this,
          [this] { infoPanel_->setVisible(infoPanel_->isHidden()); });
}

void IntroPage::add(QWidget* widget) {
  card_->layout()->addWidget(widget);
}

ui::Label* IntroPage::addHeading(const QString& text) {
  auto* label = new ui::Label(text, TextStyle::Headline);
  add(label);
  return label;
}

ui::Label* IntroPage::addNote(const QString& text) {
  auto* label =
      new ui::Label(text, platform::isTablet() ? TextStyle::Subhead : TextStyle::Footnote);
  label->setTextColor(kSecondaryText);
  add(label);
  return label;
}

// The page is the context of the connection, so the action is no longer called once the page is
// destroyed.
void IntroPage::addButton(const QString& title, ui::Button::Style style,
                          std::function<void()> action) {
  auto* button = new ui::Button(title, style);
  connect(button, &QAbstractButton::clicked, this, std::move(action));
  add(button);
}

void IntroPage::addSeparator() {
  const int gap = platform::isTablet() ? kMargin : kSpacing / 2;
  auto* line = new ui::Panel(kSeparator, 0);
  line->setFixedHeight(1);
  // The cast holds because the constructor gave the card a QVBoxLayout. addSpacing() is not part
  // of QLayout.
  auto* column = static_cast<QVBoxLayout*>(card_->layout());
  column->addSpacing(gap);
  column->addWidget(line);
  column->addSpacing(gap);
}

void IntroPage::paintEvent(QPaintEvent*) {
  // The gradient runs from the top left corner to the bottom right one and is worked out from the
  // current size at each painting.
  QLinearGradient sky(0, 0, width(), height());
  sky.setColorAt(0, kNavy.lighter(130));
  sky.setColorAt(1, kNavy.darker(150));
  QPainter(this).fillRect(rect(), sky);
}

void IntroPage::resizeEvent(QResizeEvent*) {
  const bool sideBySide = width() >= kSideBySideFrom;
  panels_->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  panels_->setSpacing(sideBySide ? kWideGap : platform::isTablet() ? 2 * kMargin : kMargin);
  // Side by side, the picture doesn't lengthen the way to the card, so it is shown at any height.
  // Stacked, it needs a page at least 820 high.
  picture_->setVisible(sideBySide || height() >= kPictureFromHeight);
  // The panels shrink with a narrow page but never below zero, which a page narrower than its two
  // margins would otherwise give.
  const int panelWidth = std::clamp(width() - 2 * kMargin, 0, kPanelWidth);
  // A column works out the height of wrapped text from its own width, so that must be the panels'.
  const int side = sideBySide ? kMargin : (width() - panelWidth) / 2;
  // When stacked, the side margins take up all the width beside the panels: with panels of 420 on
  // a page 800 wide, each is 190.
  panels_->setContentsMargins(side, kMargin, side, kMargin);
  left_->setFixedWidth(panelWidth);
  card_->setFixedWidth(panelWidth);
}

void IntroPage::hideEvent(QHideEvent*) {
  // Folds the text, so the page starts without it when shown again. Pages that never called
  // addInfoPanel() have no label here.
  if (infoPanel_) infoPanel_->hide();
}

}  // namespace zerb
