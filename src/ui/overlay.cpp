#include "ui/overlay.h"

#include <QKeyEvent>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/animation.h"
#include "ui/bars.h"
#include "ui/painting.h"
#include "ui/theme.h"
#include "ui/window.h"

namespace zerb::ui {
namespace {

constexpr int kEdgeMargin = 12;
constexpr int kArrowLength = 10;
constexpr int kShadowReach = 22;

QRect insideMargin(const QRect& area) {
  return area.adjusted(kEdgeMargin, kEdgeMargin, -kEdgeMargin, -kEdgeMargin);
}

// A mask has jagged edges, so it cuts a little deeper than the card, whose smooth corners then
// show.
QRegion cornerMask(QSize size) {
  QPainterPath path;
  path.addRoundedRect(QRectF({}, size), theme::kPanelRadius + 4, theme::kPanelRadius + 4);
  return path.toFillPolygon().toPolygon();
}

// Half the width of the arrow where it leaves the panel.
constexpr qreal kArrowHalfBase = kArrowLength + 1;

QPolygonF arrow(const QRectF& panel, const QRectF& target) {
  // Between a rounded corner and the arrow beside it lies a short straight edge.
  constexpr qreal kStraight = 2;
  constexpr qreal kCornerRoom = theme::kPanelRadius + kStraight + kArrowHalfBase;
  const auto within = [](qreal value, qreal low, qreal high) {
    return qMax(low + kCornerRoom, qMin(value, high - kCornerRoom));
  };
  const qreal x = within(target.center().x(), panel.left(), panel.right());
  const qreal y = within(target.center().y(), panel.top(), panel.bottom());
  const auto triangle = [](QPointF base, QPointF direction) {
    const QPointF side = direction.transposed() * kArrowHalfBase;
    return QPolygonF(
        {base - direction - side, base + direction * kArrowLength, base - direction + side});
  };
  if (target.bottom() <= panel.top()) return triangle({x, panel.top()}, {0, -1});
  if (target.top() >= panel.bottom()) return triangle({x, panel.bottom()}, {0, 1});
  if (target.right() <= panel.left()) return triangle({panel.left(), y}, {-1, 0});
  if (target.left() >= panel.right()) return triangle({panel.right(), y}, {1, 0});
  return {};
}

// Rings one pixel wide that do not overlap: faint layers would add up their rounding errors.
void paintShadow(QPainter& painter, const QRectF& frame) {
  constexpr int kDrop = 4;
  for (int reach = -kDrop; reach < kShadowReach; ++reach) {
    const qreal strength = qreal(kShadowReach - reach) / (kShadowReach + kDrop);
    const QRectF ring = frame.adjusted(-reach, kDrop - reach, reach, kDrop + reach);
    strokeRounded(painter, ring, theme::kPanelRadius + reach,
                  withAlpha(theme::kScrim, 0.2 * std::pow(strength, 3)), 1);
  }
}

// The visible bar that spans the panel's top or bottom edge, if any.
const Bar* barAlong(const QWidget* panel, Qt::Edge edge) {
  for (const Bar* bar : panel->findChildren<Bar*>()) {
    const QRect frame(bar->mapTo(panel, QPoint()), bar->size());
    const bool along =
        edge == Qt::TopEdge ? frame.top() == 0 : frame.bottom() == panel->height() - 1;
    if (bar->isVisible() && along && frame.width() == panel->width()) return bar;
  }
  return nullptr;
}

}  // namespace

Overlay::Overlay(Level level, QWidget* panel, Placement placement)
    : level_(level), panel_(panel), placement_(std::move(placement)), scrim_(theme::kScrim) {
  panel->setParent(this);
  setAttribute(Qt::WA_NoMousePropagation);
}

Overlay::~Overlay() {
  dismiss(false);
}

void Overlay::open(bool animated) {
  if (isOpen() || !Window::current()) return;
  window_ = Window::current();
  if (animated) playTransition(window_, Transition::Fade);
  setParent(window_);
  window_->addOverlay(this);
}

void Overlay::dismiss(bool animated) {
  if (!isOpen()) return;
  if (animated) playTransition(window_, Transition::Fade);
  std::exchange(window_, nullptr)->removeOverlay(this);
  hide();
}

void Overlay::layOut() {
  if (!isOpen()) return;
  setGeometry(window_->rect());
  panel_->setGeometry(placement_(window_->unobscuredRect()));
  if (card_.isValid()) panel_->setMask(cornerMask(panel_->size()));
  update();
}

bool Overlay::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) layOut();
  return QWidget::event(event);
}

void Overlay::paintEvent(QPaintEvent*) {
  SmoothPainter painter(this);
  painter.fillRect(rect(), scrim_);
  if (card_.isValid()) paintCard(painter);
}

// The mask leaves the card's smooth corners showing, so where a bar runs along the top or the
// bottom of the panel, the card there, and the arrow that starts from that bar, take the colour
// that the bar shows.
void Overlay::paintCard(QPainter& painter) const {
  const QRectF frame = panel_->geometry();
  paintShadow(painter, frame);
  const Bar* topBar = barAlong(panel_, Qt::TopEdge);
  const Bar* bottomBar = barAlong(panel_, Qt::BottomEdge);
  // A translucent bar lies over the panel, which has the card's colour.
  const auto shown = [this](const Bar* bar) {
    return bar ? mix(card_, bar->colour(), bar->colour().alphaF()) : card_;
  };
  const QRectF upper(frame.topLeft(), QSizeF(frame.width(), topBar ? topBar->height() : 0));
  const int bottomHeight = bottomBar ? bottomBar->height() : 0;
  const QRectF lower(frame.left(), frame.bottom() - bottomHeight, frame.width(), bottomHeight);
  const qreal radius = theme::kPanelRadius;
  fillRounded(painter, frame.adjusted(0, topBar ? radius : 0, 0, bottomBar ? -radius : 0), radius,
              card_);
  if (topBar) fillRounded(painter, upper, radius, shown(topBar));
  if (bottomBar) fillRounded(painter, lower, radius, shown(bottomBar));
  if (arrowTarget_.isValid()) {
    const QPolygonF pointer = arrow(frame, arrowTarget_);
    const qreal y = pointer.boundingRect().center().y();
    const Bar* under = topBar && y < upper.bottom()   ? topBar
                       : bottomBar && y > lower.top() ? bottomBar
                                                      : nullptr;
    painter.setBrush(shown(under));
    painter.drawPolygon(pointer);
  }
}

void Overlay::mousePressEvent(QMouseEvent* event) {
  pressedOutside_ = !panel_->geometry().contains(event->pos());
}

void Overlay::mouseReleaseEvent(QMouseEvent* event) {
  if (std::exchange(pressedOutside_, false) && !panel_->geometry().contains(event->pos()))
    emit tappedOutside();
}

void Overlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) return event->ignore();
  emit escapePressed();
}

void Overlay::takeFocus() {
  (lastFocus_ && isAncestorOf(lastFocus_) ? lastFocus_.data() : panel_)->setFocus();
}

QRect centredIn(const QRect& area, QSize size) {
  QRect frame({}, size.boundedTo(insideMargin(area).size()));
  frame.moveCenter(area.center());
  return frame;
}

QRect besideAnchor(const QRect& area, const QRect& anchor, QSize size) {
  const QRect bounds = insideMargin(area);
  const QRect clear = anchor.adjusted(-kArrowLength, -kArrowLength, kArrowLength, kArrowLength);
  // Below, above, right and left; the first that shows the most of the panel wins.
  const QRect rooms[] = {
      {QPoint(bounds.left(), clear.bottom() + 1), bounds.bottomRight()},
      {bounds.topLeft(), QPoint(bounds.right(), clear.top() - 1)},
      {QPoint(clear.right() + 1, bounds.top()), bounds.bottomRight()},
      {bounds.topLeft(), QPoint(clear.left() - 1, bounds.bottom())},
  };
  const auto shownArea = [size](const QRect& room) {
    const QSize shown = size.boundedTo(room.size()).expandedTo({0, 0});
    return shown.width() * shown.height();
  };
  // A smaller panel under or over a bar's button looks better than a whole one across the bar.
  const QRect* room = std::ranges::max_element(rooms, rooms + 2, {}, shownArea);
  if (shownArea(*room) * 4 < shownArea(bounds) * 3)
    room = std::ranges::max_element(rooms, {}, shownArea);
  if (shownArea(*room) * 2 < shownArea(bounds)) return centredIn(area, size);

  QRect frame({}, size.boundedTo(room->size()));
  frame.moveCenter(anchor.center());
  frame.moveTo(std::clamp(frame.x(), room->left(), room->right() + 1 - frame.width()),
               std::clamp(frame.y(), room->top(), room->bottom() + 1 - frame.height()));
  return frame;
}

Overlay* makeAnchoredOverlay(Overlay::Level level, QWidget* panel, const QRect& rect, QWidget* view,
                             std::function<QSize()> size) {
  const auto placement = [panel, rect, anchor = QPointer(view),
                          size = std::move(size)](const QRect& area) {
    auto* overlay = static_cast<Overlay*>(panel->parentWidget());
    QRect target;
    if (anchor && anchor->window() == overlay->window()) {
      target = (rect.isValid() ? rect : anchor->rect())
                   .translated(anchor->mapTo(anchor->window(), QPoint()));
    }
    overlay->setArrowTarget(target);
    return target.isValid() ? besideAnchor(area, target, size()) : centredIn(area, size());
  };
  auto* overlay = new Overlay(level, panel, placement);
  overlay->setScrim(withAlpha(theme::kScrim, 0.2));
  return overlay;
}

}  // namespace zerb::ui
