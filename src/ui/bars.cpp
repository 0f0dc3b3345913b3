/*
 * Lays out and paints the navigation bar and the toolbar. Each layOut() reads the current items,
 * follows them, hands their views to host(), which makes the bar their parent, and then places
 * them. It runs again on a resize and when a followed item changes or is destroyed, so it must
 * bear being repeated. The navigation bar places the right items, then the left side, and gives
 * the title what remains; the toolbar shares its width among all its items.
 */
#include "ui/bars.h"

#include <QMouseEvent>

#include "ui/bar_button.h"
#include "ui/child_views.h"
#include "ui/painting.h"

namespace zerb::ui {
namespace {

constexpr int kEdge = 6;
constexpr int kItemGap = 2;

// A width set on the item wins over its view's size hint. A space has no view, so its width counts
// even when it is 0.
int naturalWidth(BarButtonItem* item) {
  if (item->width() > 0 || !item->view()) return item->width();
  return wantedSize(item->view()).width();
}

// Never more than the natural width, so the difference between the two, the padding that can be
// given up, is not negative. Spaces count as 0.
int tightWidth(BarButtonItem* item) {
  return item->view() ? qMin(naturalWidth(item), qMax(item->view()->minimumSizeHint().width(),
                                                      item->view()->minimumWidth()))
                      : 0;
}

void placeInBar(QWidget* view, int x, int width) {
  const int barHeight = view->parentWidget()->height();
  const int height = qMin(barHeight, wantedSize(view).height());
  view->setGeometry(x, (barHeight - height) / 2, width, height);
}

// Shares out the available width: spare room goes to the flexible spaces; a shortage is taken from
// the fixed spaces, then from the buttons' padding and at last from all alike.
QList<qreal> shareOut(const BarButtonItems& items, int available) {
  // Example: two buttons, natural 60 and tight 40 each, with a fixed space of 20 between them.
  // With 130 available the space shrinks to 10 and the buttons keep 60; with 100 the space is gone
  // and each button gets 50; with 60 both fall below their tight width, to 30.
  qreal natural = 0, tight = 0, spaces = 0;
  int flexible = 0;
  for (BarButtonItem* item : items) {
    (item->view() ? natural : spaces) += naturalWidth(item);
    tight += tightWidth(item);
    flexible += item->kind() == BarButtonItem::Kind::FlexibleSpace;
  }
  const auto share = [](qreal have, qreal want) {
    // Nothing wanted counts as fully met, which avoids a division by zero; the bounds keep a
    // negative remainder from giving negative widths.
    return want > 0 ? qBound(0.0, have / want, 1.0) : 1.0;
  };
  const qreal spare = qMax(0.0, available - natural - spaces);
  QList<qreal> widths;
  for (BarButtonItem* item : items) {
    if (item->kind() == BarButtonItem::Kind::FlexibleSpace) {
      // The item itself was counted above, so flexible is at least 1 here.
      widths << spare / flexible;
    } else if (!item->view()) {
      widths << naturalWidth(item) * share(available - natural, spaces);
    } else {
      const qreal padding =
          (naturalWidth(item) - tightWidth(item)) * share(available - tight, natural - tight);
      widths << tightWidth(item) * share(available, tight) + padding;
    }
  }
  return widths;
}

QFont titleFont() {
  return theme::font(17, QFont::DemiBold);
}

}  // namespace

Bar::Bar(int height, QWidget* parent) : QWidget(parent) {
  setFixedHeight(height);
}

Bar::~Bar() {
  // Lets the views go before the base class destroys its children, since they belong to the items
  // and may be shown again.
  host({});
}

void Bar::setBarStyle(Style style) {
  style_ = style;
  update();
}

QColor Bar::colour() const {
  return style_ == Style::Navy ? theme::kNavy : theme::kDarkPanel;
}

void Bar::host(const QList<QWidget*>& views) {
  for (const QPointer<QWidget>& view : std::exchange(hosted_, {views.begin(), views.end()})) {
    // Skips views that were deleted, that stay, or that another bar has taken over in the
    // meantime.
    if (!view || views.contains(view) || view->parentWidget() != this) continue;
    // Keeps the keyboard focus in the bar when the view that has it leaves.
    if (view->hasFocus()) setFocus();
    view->setParent(nullptr);
  }
  for (QWidget* view : views) {
    // A view already here is left alone, so a new layout neither costs it the focus nor shows it
    // again if it was hidden. For a new one, setParent() hides it, hence the show().
    if (view->parentWidget() == this) continue;
    view->setParent(this);
    view->show();
  }
}

void Bar::follow(BarButtonItem* item) {
  item->view();  // so that the view follows a change before the bar measures it
  // layOut() comes here every time, and a unique connection keeps the calls from piling up. It
  // needs a member function as its slot; a lambda would not do.
  connect(item, &BarButtonItem::changed, this, &Bar::itemChanged, Qt::UniqueConnection);
  // Queued, so that the layout runs once the item is gone and not in the middle of its
  // destruction. The pointers to it are null by then and get left out.
  connect(item, &QObject::destroyed, this, &Bar::itemChanged,
          Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

void Bar::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), colour());
}

void Bar::resizeEvent(QResizeEvent*) {
  layOut();
}

// A press between the buttons must not reach whatever the bar floats over.
void Bar::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

NavigationBar::NavigationBar(QWidget* parent)
    : Bar(theme::kNavigationBarHeight, parent), back_(new BarButton(this)) {
  // Children inherit the palette, so a plain label used as a title view also gets light text.
  QPalette colors = palette();
  colors.setColor(QPalette::WindowText, theme::kOnNavy);
  setPalette(colors);
  back_->hide();
  connect(back_, &BarButton::clicked, this, &NavigationBar::backPressed);
  connect(&ownItem_, &NavigationItem::changed, this, &NavigationBar::layOut);
}

void NavigationBar::setTopItem(NavigationItem* item) {
  // Otherwise changes to an item no longer on show would still lay out this bar.
  if (item_) item_->disconnect(this);
  item_ = item;
  if (item) connect(item, &NavigationItem::changed, this, &NavigationBar::layOut);
  layOut();
}

void NavigationBar::setBackButton(bool available, const QString& previousTitle) {
  backAvailable_ = available;
  previousTitle_ = previousTitle;
  layOut();
}

bool NavigationBar::showsBackButton() {
  return backAvailable_ && !topItem()->hidesBackButton() && !topItem()->leftBarButtonItem();
}

void NavigationBar::layOut() {
  NavigationItem* top = topItem();
  BarButtonItem* leftItem = top->leftBarButtonItem();
  const BarButtonItems rightItems = top->rightBarButtonItems();
  QList<QWidget*> views{top->titleView()};
  for (BarButtonItem* item : leftItem ? BarButtonItems{leftItem} + rightItems : rightItems) {
    follow(item);
    views << item->view();
  }
  views.removeAll(nullptr);
  host(views);

  int right = width() - kEdge;
  // The list runs from left to right, so it is placed from its end. On a bar 320 wide, a last item
  // of 40 spans 274 to 314 and the one before it ends at 272.
  for (auto item = rightItems.rbegin(); item != rightItems.rend(); ++item) {
    const int itemWidth = naturalWidth(*item);
    if ((*item)->view()) placeInBar((*item)->view(), right - itemWidth, itemWidth);
    right -= itemWidth + kItemGap;
  }

  const int titleWidth = textWidth(top->title(), titleFont());
  int left = kEdge;
  back_->setVisible(showsBackButton());
  if (showsBackButton()) {
    back_->setBackTitle(previousTitle_);
    // Beside a title view the back button may take a quarter of the bar; otherwise it gets what a
    // centred title leaves free on the left.
    const int room =
        top->titleView() ? width() / 4 : (width() - titleWidth) / 2 - kEdge - theme::kSpacing;
    // The full title is set first to measure it; if it is too wide, the chevron stands alone.
    if (back_->sizeHint().width() > room) back_->setBackTitle({});
    placeInBar(back_, 2, back_->sizeHint().width());
    // QRect::right() is the last column inside, so one more is the first free one.
    left = back_->geometry().right() + 1;
  } else if (leftItem && leftItem->view()) {
    placeInBar(leftItem->view(), left, qMin(naturalWidth(leftItem), width() / 2));
    left = leftItem->view()->geometry().right() + 1;
  }

  // The title is centred on the bar while it fits there, and else between the items.
  const int side = qMax(left, width() - right) + kEdge;
  const bool centred = width() - 2 * side >= (top->titleView() ? width() / 3 : titleWidth);
  titleRect_ = centred ? rect().adjusted(side, 0, -side, 0)
                       : QRect(left + kItemGap, 0, right - left - 2 * kItemGap, height());
  if (top->titleView()) placeInBar(top->titleView(), titleRect_.x(), titleRect_.width());
  setAccessibleName(top->titleView() ? QString() : top->title());
  update();
}

void NavigationBar::paintEvent(QPaintEvent* event) {
  Bar::paintEvent(event);
  if (topItem()->titleView()) return;
  constexpr int kSmallestTitle = 14;
  const QString title = topItem()->title();
  QPainter painter(this);
  painter.setFont(shrunkToFit(title, titleFont(), titleRect_.width(), kSmallestTitle));
  painter.setPen(theme::kOnNavy);
  painter.drawText(
      titleRect_, Qt::AlignCenter | Qt::TextSingleLine,
      painter.fontMetrics().elidedText(title, topItem()->titleElideMode(), titleRect_.width()));
}

Toolbar::Toolbar(QWidget* parent) : Bar(theme::kToolbarHeight, parent) {}

void Toolbar::setItems(const BarButtonItems& items) {
  items_ = {items.begin(), items.end()};
  layOut();
  // The size hint depends on the items, so an enclosing layout has to ask again.
  updateGeometry();
}

BarButtonItems Toolbar::items() const {
  BarButtonItems items(items_.begin(), items_.end());
  items.removeAll(nullptr);
  return items;
}

QSize Toolbar::sizeHint() const {
  int total = 2 * kEdge;
  for (BarButtonItem* item : items()) total += naturalWidth(item);
  return {total, theme::kToolbarHeight};
}

void Toolbar::layOut() {
  const BarButtonItems shown = items();
  QList<QWidget*> views;
  for (BarButtonItem* item : shown) {
    follow(item);
    if (item->view()) views << item->view();
  }
  host(views);

  // When the items don't fit, the margins shrink from 6 to 2 before any item has to.
  const int edge = sizeHint().width() > width() ? kItemGap : kEdge;
  const QList<qreal> widths = shareOut(shown, width() - 2 * edge);
  qreal x = edge;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    // Rounds the edges and not the widths, so neighbours meet exactly and errors don't add up:
    // three widths of 33.4 from x = 6 become 33, 34 and 33.
    if (QWidget* view = shown[i]->view())
      placeInBar(view, qRound(x), qRound(x + widths[i]) - qRound(x));
    x += widths[i];
  }
}

}  // namespace zerb::ui
