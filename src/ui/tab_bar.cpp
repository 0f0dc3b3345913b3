#include "ui/tab_bar.h"

#include "ui/child_views.h"
#include "ui/controls.h"
#include "ui/painting.h"

namespace zerb::ui {
namespace {

constexpr int kMaxTabWidth = 190;
constexpr int kSideBySideWidth = 150;  // from here on the title stands beside the icon
constexpr int kIconSide = 22;
constexpr int kSmallestTitle = 9;
constexpr int kBadgeHeight = 17;

}  // namespace

class TabBar::TabButton : public Pressable {
 public:
  using Pressable::Pressable;

  void setTab(const Tab& tab, bool selected) {
    tab_ = tab;
    selected_ = selected;
    setText(tab.title);
    setAccessibleName(tab.title);
    setAccessibleDescription(tab.badge);
    update();
  }

 private:
  void paintEvent(QPaintEvent*) override {
    SmoothPainter painter(this);
    const bool sideBySide = width() >= kSideBySideWidth;
    QFont font =
        sideBySide ? theme::font(14, QFont::Medium) : theme::font(theme::TextStyle::Caption);
    const int room = sideBySide ? width() - kIconSide - 4 * theme::kSpacing : width() - 2;
    font = shrunkToFit(tab_.title, font, room, kSmallestTitle);
    const int titleWidth = qMin(room, textWidth(tab_.title, font));

    QRect icon((width() - kIconSide) / 2, 8, kIconSide, kIconSide);
    QRect title(0, icon.bottom() + 5, width(), 14);
    QRect pill = icon.adjusted(-15, -3, 15, 3);
    if (sideBySide) {
      icon.moveTo((width() - kIconSide - theme::kSpacing - titleWidth) / 2,
                  (height() - kIconSide) / 2);
      title = {icon.right() + 1 + theme::kSpacing, icon.y(), titleWidth, kIconSide};
      pill = icon.united(title).adjusted(-14, -7, 14, 7) & rect();
    }

    const qreal glow = (selected_ ? 0.18 : 0) + (isDown() ? 0.14 : isHovered() ? 0.06 : 0);
    fillRounded(painter, pill, pill.height() / 2.0, withAlpha(theme::kOnNavy, glow));
    if (showsFocus(this)) strokeRounded(painter, pill, pill.height() / 2.0, theme::kFocusOnNavy, 2);
    const QColor ink = selected_ ? theme::kOnNavy : mix(theme::kNavy, theme::kOnNavy, 0.72);
    tab_.image.paint(painter, icon, ink);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(title, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(tab_.title, Qt::ElideRight, room));
    if (!tab_.badge.isEmpty())
      paintBadge(painter, icon.topRight() + QPoint(sideBySide ? -1 : 3, 2));
  }

  void paintBadge(QPainter& painter, QPoint centre) const {
    const QFont font = theme::font(11, QFont::DemiBold);
    QRectF badge(0, 0, qMax(kBadgeHeight, textWidth(tab_.badge, font) + 8), kBadgeHeight);
    badge.moveCenter(centre);
    fillRounded(painter, badge, kBadgeHeight / 2.0, theme::kDestructive.lighter(112));
    painter.setFont(font);
    painter.setPen(theme::kOnNavy);
    painter.drawText(badge, Qt::AlignCenter, tab_.badge);
  }

  Tab tab_;
  bool selected_ = false;
};

TabBar::TabBar(std::function<void(int)> chosen) : chosen_(std::move(chosen)) {
  setFixedHeight(theme::kTabBarHeight);
}

void TabBar::setTabs(const QList<Tab>& tabs, int selected) {
  while (buttons_.size() > tabs.size()) retire(buttons_.takeLast());
  while (buttons_.size() < tabs.size()) {
    auto* button = new TabButton(this);
    connect(button, &TabButton::clicked, this,
            [this, index = static_cast<int>(buttons_.size())] { chosen_(index); });
    button->show();
    buttons_ << button;
  }
  for (int i = 0; i < tabs.size(); ++i) buttons_[i]->setTab(tabs[i], i == selected);
  layOut();
}

void TabBar::layOut() {
  const int count = static_cast<int>(buttons_.size());
  if (count == 0) return;
  const int tabWidth = qMin(kMaxTabWidth, width() / count);
  const int left = (width() - tabWidth * count) / 2;
  for (int i = 0; i < count; ++i)
    buttons_[i]->setGeometry(left + i * tabWidth, 0, tabWidth, height());
}

void TabBar::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), theme::kNavy);
}

void TabBar::resizeEvent(QResizeEvent*) {
  layOut();
}

}  // namespace zerb::ui
