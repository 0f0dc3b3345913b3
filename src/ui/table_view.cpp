/*
 * Keeps the selection, the editing mode and the row height, and leaves rows and places to
 * TableBody. A change of the model only invalidates the body, so the queries here call layout()
 * before they read. Selecting a row, scrolling and changes of focus end in refreshRows(), a new
 * size in arrange(). The controller at the end makes a table and is itself the source.
 */
#include "ui/table_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "ui/scroller.h"
#include "ui/table_body.h"
#include "ui/theme.h"

namespace zerb::ui {

TableView::TableView(Style style, QWidget* parent)
    : QAbstractScrollArea(parent),
      body_(std::make_unique<TableBody>(*this, style)),
      scroller_(new Scroller(this)) {
  viewport()->setAutoFillBackground(false);
  setBackgroundColor(style == Style::Grouped ? theme::kBackground : theme::kSurface);
  setFocusPolicy(Qt::StrongFocus);
  connect(qApp, &QApplication::focusChanged, body_.get(), [this] { body_->revealFocus(); });
}

TableView::~TableView() = default;

void TableView::setSource(TableSource* source) {
  body_->setSource(source);
  reloadData();
}

void TableView::reloadData() {
  // After a reload the old path may name another row.
  selected_.reset();
  body_->invalidate();
}

void TableView::reloadRow(IndexPath path) {
  body_->reloadRow(path);
}

void TableView::setRowHeight(int height) {
  rowHeight_ = height;
  body_->invalidate();
}

void TableView::setBackgroundColor(const QColor& color) {
  background_ = color;
  viewport()->update();
}

void TableView::setTableHeaderView(QWidget* view) {
  body_->setHeaderView(view);
}

void TableView::setTableFooterView(QWidget* view) {
  body_->setFooterView(view);
}

int TableView::numberOfSections() {
  return body_->layout().sectionCount();
}

int TableView::numberOfRowsInSection(int section) {
  return body_->layout().rowCount(section);
}

TableCell* TableView::cellForRow(IndexPath path) {
  body_->layout();
  return body_->cellAt(path);
}

QRect TableView::rectForRow(IndexPath path) {
  body_->layout();
  return body_->rectFor(path);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(QPoint point) {
  const auto path = body_->layout().rowFrom(point.y() + verticalScrollBar()->value());
  // rowFrom() ignores the horizontal position, and for a point in a header it gives the row below.
  // The rectangle, which is in viewport coordinates like the point, turns both down.
  return path && body_->rectFor(*path).contains(point) ? path : std::nullopt;
}

int TableView::contentHeight() {
  body_->layout();
  body_->arrange();
  return body_->contentHeight();
}

void TableView::scrollToRow(IndexPath path) {
  const QRect row = rectForRow(path);
  if (row.isEmpty()) return;
  QScrollBar* bar = verticalScrollBar();
  // The first and the last row bring what lies beyond them into sight, if that leaves room for
  // them.
  if (path == body_->layout().first())
    bar->setValue(0);
  else if (path == body_->layout().last() && row.bottom() >= height())
    bar->setValue(bar->maximum());
  const QRect now = rectForRow(path);
  // In a view 400 high, a row from -30 to 13 scrolls by min(-30, 0) = -30, one from 380 to 423 by
  // min(380, 24) = 24, and one in sight by 0. If the row is taller than the view, its top wins.
  // This also corrects a jump above that has left the row out of sight.
  bar->setValue(bar->value() + qMin(now.top(), qMax(0, now.bottom() + 1 - height())));
}

void TableView::flashScrollIndicators() {
  scroller_->flashIndicators();
}

void TableView::selectRow(IndexPath path) {
  selected_ = path;
  body_->refreshRows();
}

void TableView::deselectRow() {
  selected_.reset();
  body_->refreshRows();
}

void TableView::setEditing(bool editing) {
  editing_ = editing;
  body_->cancelDelete();
}

bool TableView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) body_->arrange();
  // Rows take the left presses on them, so such a press arriving here fell beside them.
  if (event->type() == QEvent::MouseButtonPress) body_->cancelDelete();
  return QAbstractScrollArea::viewportEvent(event);
}

void TableView::paintEvent(QPaintEvent*) {
  QPainter(viewport()).fillRect(viewport()->rect(), background_);
}

void TableView::resizeEvent(QResizeEvent*) {
  body_->arrange();
  // A lower view can leave the row being typed into out of sight.
  if (isVisible()) body_->revealFocus();
}

void TableView::showEvent(QShowEvent*) {
  // The order matters: what changed while the table was hidden is measured before it is placed.
  body_->layout();
  body_->arrange();
}

void TableView::scrollContentsBy(int, int) {
  body_->refreshRows();
}

void TableView::keyPressEvent(QKeyEvent* event) {
  if (!body_->handleKey(*event)) QAbstractScrollArea::keyPressEvent(event);
}

void TableView::focusInEvent(QFocusEvent* event) {
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
    body_->enterByKeyboard();
  if (isVisible()) body_->refreshRows();
}

// Queued, because the focus also leaves a table whose source is being destroyed.
void TableView::focusOutEvent(QFocusEvent*) {
  // With the body as context, Qt drops the call if the body is destroyed before it runs.
  // Visibility is checked inside, as it may change in between.
  QMetaObject::invokeMethod(
      body_.get(),
      [this] {
        if (isVisible()) body_->refreshRows();
      },
      Qt::QueuedConnection);
}

TableView* TableViewController::tableView() {
  // Called for its effect: table_ is set in loadView().
  view();
  return table_;
}

QWidget* TableViewController::loadView() {
  table_ = new TableView(style_);
  table_->setSource(this);
  return table_;
}

}  // namespace zerb::ui
