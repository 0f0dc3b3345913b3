/*
 * Draws the on-screen pointer as a round body with smaller discs around it and an arrow on top,
 * and tells which part a point belongs to. One table, kBoxes, gives both painting and touch their
 * positions, so the two cannot drift apart. The expanded form shows other discs than the collapsed
 * one, and setExpanded() and setLitPart() only store the new state and ask for a repaint.
 */
#include "screens/session/pointer_view.h"

#include <algorithm>

#include "platform/strings.h"
#include "ui/painting.h"
#include "ui/theme.h"

namespace zerb {
namespace {

using Part = PointerView::Part;

constexpr QSize kPointerSize{164, 160};
constexpr QRect kBody{45, 43, 72, 72};
constexpr int kBoxSide = 40;

struct Box {
  Part part;
  QPoint corner;
  const char* expandedIcon;  // null: not shown in that form
  const char* collapsedIcon;
};

// Where boxes overlap, the earlier one has the touch.
constexpr Box kBoxes[] = {
    {Part::Expander, {18, 98}, "pointer_collapse.png", "pointer_expand.png"},
    {Part::RightClick, {108, 20}, "right_click.png", nullptr},
    {Part::Combinations, {109, 104}, "key_combinations.png", nullptr},
    {Part::Scroll, {123, 61}, "pointer_scroll.png", nullptr},
    {Part::Keyboard, {63, 118}, "keyboard.png", nullptr},
    {Part::CloseOut, {118, 0}, nullptr, "pointer_close.png"},
};

// The outline starts at its tip, (0, 0), so moving it by kHotSpot puts the tip exactly there.
void paintArrow(QPainter& painter) {
  QPolygonF arrow({{0, 0}, {1, 31}, {8.5, 24}, {14, 35.5}, {19.5, 33}, {14, 21.5}, {24, 20.5}});
  painter.setPen(QPen(ui::theme::kText, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(ui::theme::kSurface);
  painter.drawPolygon(arrow.translated(PointerView::kHotSpot));
}

}  // namespace

PointerView::PointerView(QWidget* parent)
    : MovableSubView({}, localized("SESSION_POINTER_NAME"), parent) {
  resize(kPointerSize);
}

// The body is not in the table, so asking for it would read past the table's end.
QRect PointerView::box(Part part) {
  return {std::ranges::find(kBoxes, part, &Box::part)->corner, QSize(kBoxSide, kBoxSide)};
}

// At (130, 30), for example, the answer is RightClick when expanded and CloseOut when collapsed.
// Other boxes are matched in both forms, drawn or not, and any point outside the boxes counts as
// the body.
Part PointerView::partAt(QPoint point) const {
  for (const Box& candidate : kBoxes) {
    // These two overlap, so each counts only in the form that shows it.
    if (candidate.part == (expanded_ ? Part::CloseOut : Part::RightClick)) continue;
    if (box(candidate.part).contains(point)) return candidate.part;
  }
  return Part::Body;
}

void PointerView::setExpanded(bool expanded) {
  expanded_ = expanded;
  update();
}

void PointerView::setLitPart(std::optional<Part> part) {
  litPart_ = part;
  update();
}

void PointerView::paintEvent(QPaintEvent*) {
  ui::SmoothPainter painter(this);
  paintDisc(painter, kBody, Part::Body, "pointer_move.png");
  for (const Box& candidate : kBoxes) {
    if (const char* icon = expanded_ ? candidate.expandedIcon : candidate.collapsedIcon) {
      // The disc is 36 wide inside a box of 40, so a touch just beside it still counts.
      paintDisc(painter, box(candidate.part) - (QMargins() + 2), candidate.part, icon);
    }
  }
  paintArrow(painter);
}

// The light rim keeps it visible on any desktop.
void PointerView::paintDisc(QPainter& painter, const QRectF& rect, Part part,
                            const char* icon) const {
  const qreal radius = rect.width() / 2;
  const QColor resting = ui::withAlpha(ui::theme::kNavy, part == Part::Body ? 0.62 : 0.88);
  ui::fillRounded(painter, rect, radius, litPart_ == part ? ui::theme::kWarning : resting);
  ui::strokeRounded(painter, rect, radius, ui::withAlpha(ui::theme::kOnNavy, 0.9), 1.5);
  // The icon keeps a share of the width free on each side: a disc of 36 leaves 9, for an icon of
  // 18.
  const QMarginsF padding = QMarginsF() + rect.width() * (part == Part::Body ? 0.32 : 0.25);
  ui::Image::named(icon).paint(painter, rect - padding, ui::theme::kOnNavy);
}

}  // namespace zerb
