/*
 * Frames one cell: paints the background and separator, and turns mouse events into signals. A
 * press starts in mousePressEvent() and ends in endPress() as a tap, a drop or nothing, while a
 * swipe is reported during the movement. The row changes no model itself; it emits, and takes what
 * follows through setState() and setCell(), which lead to layOut(). A cell must be set before the
 * row is first painted.
 */
#include "ui/table_row.h"

#include <QMouseEvent>
#include <QPainterPath>

#include "platform/strings.h"
#include "ui/child_views.h"
#include "ui/controls.h"
#include "ui/painting.h"
#include "ui/scroll_view.h"
#include "ui/touch.h"

namespace zerb::ui {
namespace {

constexpr int kSwipeDistance = 36;
constexpr int kDeleteHeight = 34;

}  // namespace

void TableRow::setCell(std::unique_ptr<TableCell> cell) {
  if (press_ != Press::None) {
    // endPress() puts it in. A second reload during the same press replaces the waiting cell.
    nextCell_ = std::move(cell);
    return;
  }
  if (cell_) {
    if (cell_->isAncestorOf(window()->focusWidget())) parentWidget()->setFocus();
    retire(cell_);
  }
  // From setParent() on, the row owns the cell as its Qt parent. lower() keeps the cell beneath
  // the controls, and show() is needed because Qt hides a widget that gets a new parent.
  cell_ = cell.release();
  if (state_.selected) cell_->setSelected(true);
  cell_->setParent(this);
  cell_->lower();
  connect(cell_, &TableCell::detailButtonPressed, this, &TableRow::detailTapped);
  layOut();
  cell_->show();
}

void TableRow::setState(const State& state) {
  const State before = std::exchange(state_, state);
  if (before == state) return;
  if (cell_ && before.selected != state.selected) cell_->setSelected(state.selected);
  // A swipe can lead to confirming outside editing, so either state brings the controls into
  // being.
  if ((state.editing || state.confirming) && !minus_) makeControls();
  layOut();
}

bool TableRow::isInUse() const {
  return press_ != Press::None || isAncestorOf(window()->focusWidget());
}

void TableRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = outline();
  const bool filled = cell_->selectionStyle() == TableCell::SelectionStyle::Filled;
  const bool marked = state_.selected || state_.lifted;
  painter.fillPath(shape, !marked ? theme::kSurface : filled ? theme::kAccent : theme::kSelection);
  if (isPressedRow()) painter.fillPath(shape, filled ? theme::kAccent : theme::kPressed);
  // A pressed row's fill covers its separator, which would otherwise notch it beside the inset.
  // The last row's separator sets a plain list off from what follows, as a selected row's fill
  // already does.
  if (!state_.lifted && !isPressedRow() && !(state_.last && (state_.grouped || state_.selected))) {
    // The line lies one device pixel up from the bottom: at a ratio of 2, a row 44 high has it at
    // 43.5. The last row's line runs the full width, the others start at the text.
    const int indent = state_.last ? 0 : cell_->x() + cell_->textRect_.left();
    drawHairline(painter, QRectF(indent, height() - 1 / devicePixelRatioF(), width() - indent, 0),
                 theme::kSeparator);
  }
  if (state_.focused)
    strokeRounded(painter, rect().adjusted(1, 1, -1, -1), theme::kRadius - 1, theme::kAccent, 2);
}

void TableRow::resizeEvent(QResizeEvent*) {
  layOut();
}

void TableRow::hideEvent(QHideEvent*) {
  // A hidden row cannot count on a release, so the press is dropped here, without a signal.
  setPress(Press::None);
}

void TableRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressPosition_ = event->pos();
  setPress(grip_ && grip_->isVisible() && grip_->geometry().contains(event->pos()) ? Press::Grip
                                                                                   : Press::Tap);
}

void TableRow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint way = event->pos() - pressPosition_;
  if (press_ == Press::Grip) {
    // The way is measured within the row, so the sum holds whether or not the row has followed.
    // Grabbed 20 below its top, with the finger now at 150 in the parent, a row at 100 gives 100 +
    // 30 and one already at 130 gives 130 + 0.
    emit dragged(y() + way.y());
  } else if (press_ != Press::None && qMax(qAbs(way.x()), qAbs(way.y())) > theme::kTouchSlop) {
    setPress(Press::Strayed);
    // The way must be leftwards and more than twice as long as it is high: 40 left and 15 down
    // counts, 40 left and 20 down does not. A strayed press is still tested, so the signal can
    // repeat until the state says confirming.
    const bool swiped = way.x() < -kSwipeDistance && qAbs(way.y()) < -way.x() / 2;
    if (swiped && state_.deletable && !state_.confirming) emit deleteAsked();
  }
}

void TableRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Press ended = press_;
  // Comes before the signals, so that a slot that reloads the row gets its new cell in at once.
  endPress();
  if (ended == Press::Grip) {
    emit dropped();
  } else if (ended == Press::Tap && !isCancelledPress(*event)) {
    emit tapped();
  }
}

void TableRow::setPress(Press press) {
  press_ = press;
  if (cell_ && cell_->isHighlighted() != isPressedRow()) cell_->setHighlighted(isPressedRow());
  update();
}

bool TableRow::isPressedRow() const {
  // tapped() does not depend on this: a row that shows no press still reports the tap.
  return press_ == Press::Tap && cell_ && cell_->isSelectable() && !state_.editing;
}

void TableRow::endPress() {
  // Must come first, or setCell() would take the row for pressed and put the cell back to wait.
  setPress(Press::None);
  if (nextCell_) setCell(std::move(nextCell_));
}

void TableRow::makeControls() {
  minus_ = new Button(Image::symbol("dash-circle-fill"), {}, this);
  minus_->setColor(theme::kDestructive);
  minus_->setFocusPolicy(Qt::NoFocus);
  delete_ = new Button(localized("KIT_DELETE"), Button::Style::Filled, this);
  delete_->setColor(theme::kDestructive);
  delete_->setFont(theme::font(14, QFont::DemiBold));
  delete_->setFocusPolicy(Qt::NoFocus);
  auto* grip = new ImageView(Image::symbol("list"), this);
  grip->setTint(theme::kDisabledText);
  grip->setCursor(Qt::SizeVerCursor);
  setKeepsDrags(grip);
  grip_ = grip;
  connect(minus_, &Button::clicked, this, &TableRow::deleteAsked);
  connect(delete_, &Button::clicked, this, &TableRow::deleteConfirmed);
}

void TableRow::layOut() {
  if (!cell_) return;
  QRect area = rect();
  if (minus_) {
    const bool showsMinus = state_.editing && state_.deletable;
    const bool showsGrip = state_.editing && state_.movable && !state_.confirming;
    minus_->setVisible(showsMinus);
    grip_->setVisible(showsGrip);
    delete_->setVisible(state_.confirming);
    minus_->setAccessibleName(localized("KIT_ROW_DELETE", {cell_->text()}));
    grip_->setAccessibleName(localized("KIT_ROW_MOVE", {cell_->text()}));

    minus_->setGeometry(4, (height() - theme::kTouchTarget) / 2, theme::kTouchTarget,
                        theme::kTouchTarget);
    grip_->setGeometry(width() - theme::kTouchTarget - 4, 0, theme::kTouchTarget, height());
    const int deleteWidth = delete_->sizeHint().width();
    delete_->setGeometry(width() - deleteWidth - theme::kSpacing, (height() - kDeleteHeight) / 2,
                         deleteWidth, kDeleteHeight);
    // The cell reaches under the button by its own margin, so that its content starts right beside
    // it.
    if (showsMinus) area.setLeft(minus_->geometry().right() + 1 - theme::kMargin);
    if (showsGrip) area.setRight(grip_->x() + theme::kSpacing);
    if (state_.confirming) area.setRight(delete_->x() + theme::kSpacing);
  }
  cell_->setAccessoriesHidden(state_.confirming ||
                              (state_.editing && (state_.deletable || state_.movable)));
  cell_->setGeometry(area);
  cell_->layOut();
  update();
}

// In a group the outer corners are round: the shape reaches past the edges that must stay square.
QPainterPath TableRow::outline() const {
  const qreal radius = state_.grouped ? theme::kRadius : 0;
  const bool roundTop = state_.first || state_.lifted;
  const bool roundBottom = state_.last || state_.lifted;
  QPainterPath path;
  // With a radius of 10, the first of several rows, 44 high, gets a shape 54 high whose lower
  // corners fall outside the widget.
  path.addRoundedRect(
      QRectF(rect()).adjusted(0, roundTop ? 0 : -radius, 0, roundBottom ? 0 : radius), radius,
      radius);
  return path;
}

}  // namespace zerb::ui
