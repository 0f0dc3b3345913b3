#include "ui/table_body.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include "ui/child_views.h"
#include "ui/controls.h"
#include "ui/painting.h"
#include "ui/table_row.h"

namespace zerb::ui {
namespace {

constexpr int kGroupGap = 18;

Label* makeCaption(QWidget* parent, QFont::Weight weight, QMargins margins) {
  auto* label = new Label({}, theme::TextStyle::Footnote, parent);
  label->setFont(theme::font(13, weight));
  label->setTextColor(theme::kSecondaryText);
  label->setContentsMargins(margins);
  return label;
}

void setCaption(Label* label, const QString& text) {
  label->setText(text);
  label->setHidden(text.trimmed().isEmpty());
}

}  // namespace

TableBody::TableBody(TableView& table, TableView::Style style)
    : table_(table), grouped_(style == TableView::Style::Grouped) {}

void TableBody::setHeaderView(QWidget* view) {
  replaceView(headerView_, view, table_.viewport());
  arrange();
}

void TableBody::setFooterView(QWidget* view) {
  replaceView(footerView_, view, table_.viewport());
  arrange();
}

void TableBody::invalidate() {
  stale_ = true;
  if (busy_) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (table_.isVisible()) layout();
        },
        Qt::QueuedConnection);
  } else if (table_.isVisible()) {
    load();
  }
}

const TableLayout& TableBody::layout() {
  if (stale_ && !busy_) load();
  return layout_;
}

void TableBody::arrange() {
  if (stale_ || busy_) return;
  placeAll();
  refreshRows();
}

void TableBody::refreshRows() {
  if (stale_ || busy_) return;
  const QScopedValueRollback busy(busy_, true);
  const int top = scrollOffset();
  // During a drag, neighbours shift into sight by up to one row.
  const int slack = drag_ ? layout_.height(drag_->from) : 0;
  const int bottom = top + table_.height() + slack;
  for (auto path = layout_.rowFrom(top - slack); path && layout_.top(*path) < bottom;
       path = layout_.next(*path)) {
    if (!rows_.contains(*path)) fillRow(*path);
  }
  std::erase_if(rows_, [&](const auto& entry) {
    const auto& [path, row] = entry;
    const bool inSight =
        layout_.top(path) < bottom && layout_.top(path) + layout_.height(path) > top - slack;
    const bool wanted = inSight || row->isInUse();
    wanted ? placeRow(path, *row) : dropRow(row);
    return !wanted;
  });
  for (const auto& [widget, place] : stacked_) {
    if (widget) widget->move(place - QPoint(0, top));
  }
}

void TableBody::reloadRow(IndexPath path) {
  if (stale_ || busy_ || !rows_.contains(path)) return;
  const QScopedValueRollback busy(busy_, true);
  fillRow(path);
}

TableCell* TableBody::cellAt(IndexPath path) const {
  return rows_.contains(path) ? rows_.at(path)->cell() : nullptr;
}

QRect TableBody::rectFor(IndexPath path) const {
  if (!layout_.contains(path)) return {};
  return {sideMargin(), layout_.top(path) - scrollOffset(), table_.width() - 2 * sideMargin(),
          layout_.height(path)};
}

void TableBody::revealFocus() {
  const QWidget* focused = table_.window()->focusWidget();
  for (const auto& [path, row] : rows_) {
    if (row->isAncestorOf(focused)) return table_.scrollToRow(IndexPath(path));
  }
}

void TableBody::cancelDelete() {
  confirming_.reset();
  refreshRows();
}

void TableBody::enterByKeyboard() {
  if (!current_) current_ = layout().rowFrom(scrollOffset());
}

bool TableBody::handleKey(const QKeyEvent& event) {
  layout();
  if (event.key() == Qt::Key_Escape && confirming_) {
    cancelDelete();
    return true;
  }
  if (!table_.hasFocus()) return false;
  if (current_ && actOnCurrentRow(event)) return true;
  const std::optional<IndexPath> target = rowForKey(event.key());
  if (!target) return false;
  current_ = target;
  table_.scrollToRow(*target);
  cancelDelete();
  return true;
}

void TableBody::load() {
  {
    const QScopedValueRollback busy(busy_, true);
    stale_ = false;
    confirming_.reset();
    drag_.reset();
    layout_.measure(source_, table_.rowHeight());
    if (current_ && !layout_.contains(*current_))
      current_ = layout_.previous({current_->section, layout_.rowCount(current_->section)});
    loadCaptions();
    placeAll();
    std::erase_if(rows_, [this](const auto& entry) {
      const bool gone = !layout_.contains(entry.first);
      if (gone) dropRow(entry.second);
      return gone;
    });
    for (const auto& entry : rows_) fillRow(entry.first);
  }
  refreshRows();
}

void TableBody::loadCaptions() {
  const auto count = static_cast<std::size_t>(layout_.sectionCount());
  for (; captions_.size() > count; captions_.pop_back()) {
    delete captions_.back().header;
    delete captions_.back().footer;
  }
  while (captions_.size() < count) {
    constexpr int kInset = theme::kMargin;
    Label* header =
        makeCaption(table_.viewport(), QFont::DemiBold, {kInset, grouped_ ? 0 : 10, kInset, 7});
    Label* footer =
        makeCaption(table_.viewport(), QFont::Normal, {kInset, 7, kInset, grouped_ ? 0 : 10});
    header->setAutoFillBackground(!grouped_);
    footer->setAutoFillBackground(!grouped_);
    captions_.push_back({header, footer});
  }
  for (std::size_t section = 0; section < count; ++section) {
    setCaption(captions_[section].header,
               source_->titleForHeaderInSection(static_cast<int>(section)));
    setCaption(captions_[section].footer,
               source_->titleForFooterInSection(static_cast<int>(section)));
  }
}

void TableBody::placeAll() {
  stacked_.clear();
  const int gap = grouped_ ? kGroupGap : 0;
  int y = stack(headerView_, 0, 0) + gap;
  for (int section = 0; section < layout_.sectionCount(); ++section) {
    const Captions& captions = captions_[static_cast<std::size_t>(section)];
    const int start = y;
    y = stack(captions.header, y, sideMargin());
    layout_.placeSection(section, y);
    y = stack(captions.footer, y + layout_.sectionHeight(section), sideMargin());
    if (y > start) y += gap;
  }
  contentHeight_ = stack(footerView_, y, 0);
  table_.verticalScrollBar()->setPageStep(table_.height());
  table_.verticalScrollBar()->setRange(0, qMax(0, contentHeight_ - table_.height()));
}

int TableBody::stack(QWidget* widget, int top, int inset) {
  if (!widget || widget->isHidden()) return top;
  const int width = table_.width() - 2 * inset;
  widget->resize(width, wantedHeight(widget, width));
  stacked_.emplace_back(widget, QPoint(inset, top));
  return top + widget->height();
}

int TableBody::sideMargin() const {
  if (!grouped_) return 0;
  const int least = table_.width() < 360 ? 12 : table_.width() < 600 ? theme::kMargin : 24;
  return qMax(least, (table_.width() - theme::kReadableWidth) / 2);
}

int TableBody::scrollOffset() const {
  return table_.verticalScrollBar()->value();
}

// The model may have shrunk while its reload is still on its way through the event queue.
bool TableBody::sourceHas(IndexPath path) const {
  return source_ && path.section < source_->numberOfSections() &&
         path.row < source_->numberOfRowsInSection(path.section);
}

void TableBody::fillRow(IndexPath path) {
  std::unique_ptr<TableCell> cell = sourceHas(path) ? source_->cellForRow(path) : nullptr;
  if (cell) {
    source_->willDisplayCell(*cell, path);
  } else {
    cell = std::make_unique<TableCell>();
  }
  TableRow*& row = rows_[path];
  if (!row) row = makeRow(path);
  row->setCell(std::move(cell));
}

TableRow* TableBody::makeRow(IndexPath path) {
  auto* row = new TableRow(table_.viewport());
  connect(row, &TableRow::tapped, this,
          [this, path] { confirming_ ? cancelDelete() : select(path); });
  connect(row, &TableRow::detailTapped, this, [this, path] {
    if (sourceHas(path)) source_->accessoryButtonTapped(path);
  });
  connect(row, &TableRow::deleteAsked, this, [this, path] { askToDelete(path); });
  connect(row, &TableRow::deleteConfirmed, this, [this, path] { commitDelete(path); });
  connect(row, &TableRow::dragged, this, [this, path](int top) { dragRow(path, top); });
  connect(row, &TableRow::dropped, this, [this] {
    if (const std::optional<Drag> drag = std::exchange(drag_, std::nullopt))
      moveRow(drag->from, drag->toRow);
  });
  return row;
}

void TableBody::placeRow(IndexPath path, TableRow& row) {
  QRect frame = rectFor(path);
  int shownRow = path.row;
  const bool lifted = drag_ && drag_->from == path;
  if (lifted) {
    frame.moveTop(drag_->top);
    row.raise();
  } else if (drag_ && drag_->from.section == path.section) {
    if (path.row > drag_->from.row && path.row <= drag_->toRow) --shownRow;
    if (path.row < drag_->from.row && path.row >= drag_->toRow) ++shownRow;
    frame.translate(0, (shownRow - path.row) * layout_.height(drag_->from));
  }
  const bool exists = sourceHas(path);
  row.setState({.grouped = grouped_,
                .first = shownRow == 0,
                .last = shownRow == layout_.rowCount(path.section) - 1,
                .selected = table_.indexPathForSelectedRow() == path,
                .focused = current_ == path && showsFocus(&table_),
                .editing = table_.isEditing(),
                .deletable = exists && source_->canDeleteRow(path),
                .movable = exists && table_.isEditing() && source_->canMoveRow(path),
                .confirming = confirming_ == path,
                .lifted = lifted});
  row.setGeometry(frame);
  row.show();
}

void TableBody::dropRow(TableRow* row) {
  if (row->isAncestorOf(table_.window()->focusWidget())) table_.setFocus();
  row->disconnect(this);
  retire(row);
}

void TableBody::select(IndexPath path) {
  current_ = path;
  const TableCell* cell = cellAt(path);
  if (table_.isEditing() || !cell || !sourceHas(path)) return;
  if (!cell->isSelectable()) {
    // All of a row with a text field is that field's target.
    if (auto* field = qobject_cast<QLineEdit*>(cell->contentView()))
      field->setFocus(Qt::MouseFocusReason);
    return;
  }
  table_.selectRow(path);
  source_->didSelectRow(path);
}

void TableBody::askToDelete(IndexPath path) {
  confirming_ = confirming_ == path ? std::nullopt : std::optional(path);
  refreshRows();
}

void TableBody::commitDelete(IndexPath path) {
  confirming_.reset();
  const QPointer self(this);
  if (sourceHas(path)) source_->commitDeleteRow(path);
  if (self) table_.reloadData();
}

void TableBody::dragRow(IndexPath path, int top) {
  const int height = layout_.height(path);
  // Pushing the row against an edge scrolls.
  const int overshoot = top < 0 ? top : qMax(0, top + height - table_.height());
  table_.verticalScrollBar()->setValue(scrollOffset() + qBound(-height / 2, overshoot, height / 2));

  const int sectionTop = layout_.top({path.section, 0});
  const int y = qBound(sectionTop, top + scrollOffset(),
                       sectionTop + layout_.sectionHeight(path.section) - height);
  drag_ = {path, layout_.rowFrom(y + height / 2)->row, y - scrollOffset()};
  confirming_.reset();
  refreshRows();
}

void TableBody::moveRow(IndexPath from, int toRow) {
  const IndexPath to{from.section, toRow};
  if (to == from || !layout_.contains(to) || !sourceHas(to) || !sourceHas(from))
    return refreshRows();
  current_ = to;
  const QPointer self(this);
  source_->moveRow(from, to);
  if (!self) return;
  table_.reloadData();
  table_.scrollToRow(to);
}

std::optional<IndexPath> TableBody::rowForKey(int key) const {
  const std::optional<IndexPath> from = current_ ? current_ : table_.indexPathForSelectedRow();
  if (key == Qt::Key_Home) return layout_.first();
  if (key == Qt::Key_End) return layout_.last();
  const bool moves =
      key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
  if (!moves) return std::nullopt;
  if (!from || !layout_.contains(*from)) return layout_.rowFrom(scrollOffset());
  if (key == Qt::Key_Up) return layout_.previous(*from);
  if (key == Qt::Key_Down) return layout_.next(*from);
  const auto paged =
      layout_.rowFrom(layout_.top(*from) + (key == Qt::Key_PageUp ? -1 : 1) * table_.height());
  return paged ? paged : layout_.last();
}

bool TableBody::actOnCurrentRow(const QKeyEvent& event) {
  const IndexPath path = *current_;
  if (!sourceHas(path)) return false;
  const int key = event.key();
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && (event.modifiers() & Qt::ControlModifier)) {
    if (table_.isEditing() && source_->canMoveRow(path))
      moveRow(path, path.row + (key == Qt::Key_Up ? -1 : 1));
    return true;
  }
  const bool activates = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
  if (event.isAutoRepeat() || !(activates || key == Qt::Key_Delete || key == Qt::Key_Right))
    return false;

  table_.scrollToRow(path);
  const TableCell* cell = cellAt(path);
  if (!cell) return false;
  auto* control = qobject_cast<QAbstractButton*>(cell->accessoryView());
  if (key == Qt::Key_Right) {
    if (cell->accessory() != TableCell::Accessory::DetailButton || table_.isEditing()) return false;
    source_->accessoryButtonTapped(path);
  } else if (confirming_ == path) {
    commitDelete(path);
  } else if (key == Qt::Key_Delete) {
    if (source_->canDeleteRow(path)) askToDelete(path);
  } else if (control && control->isVisible() && (control->isCheckable() || !cell->isSelectable())) {
    control->click();
  } else {
    select(path);
  }
  return true;
}

}  // namespace zerb::ui
