// Plain and grouped tables. Only the rows in sight exist as widgets, so the length does not matter.
#pragma once

#include <QAbstractScrollArea>
#include <compare>
#include <memory>
#include <optional>

#include "ui/table_cell.h"
#include "ui/view_controller.h"

namespace zerb::ui {

struct IndexPath {
  int section = 0;
  int row = 0;
  auto operator<=>(const IndexPath&) const = default;
};

// A table's content and what becomes of the user's actions. Any of the action calls may reload
// the table or leave the screen.
class TableSource {
 public:
  virtual ~TableSource() = default;

  virtual int numberOfSections() { return 1; }
  virtual int numberOfRowsInSection(int section) = 0;
  // Makes a new cell whenever a row comes into sight or is reloaded; cells are not reused. Keep
  // state in the model, and hold a cell or its controls only by QPointer.
  virtual std::unique_ptr<TableCell> cellForRow(IndexPath path) = 0;
  // 0 for the table's rowHeight().
  virtual int heightForRow(IndexPath /*path*/) { return 0; }
  // Headers and footers wrap and take the height they need.
  virtual QString titleForHeaderInSection(int /*section*/) { return {}; }
  virtual QString titleForFooterInSection(int /*section*/) { return {}; }
  virtual void willDisplayCell(TableCell& /*cell*/, IndexPath /*path*/) {}

  // The row stays selected until deselectRow() or a reload.
  virtual void didSelectRow(IndexPath /*path*/) {}
  virtual void accessoryButtonTapped(IndexPath /*path*/) {}

  // Deleting is offered in editing mode, by a swipe to the left and by the Delete key.
  virtual bool canDeleteRow(IndexPath /*path*/) { return false; }
  // Remove the row from the model; the table reloads afterwards.
  virtual void commitDeleteRow(IndexPath /*path*/) {}
  // Moving, within the row's section, is offered in editing mode by a grip and by Ctrl+Up and
  // Ctrl+Down.
  virtual bool canMoveRow(IndexPath /*path*/) { return false; }
  // Move the row in the model so that it ends up at `to`; the table reloads afterwards.
  virtual void moveRow(IndexPath /*from*/, IndexPath /*to*/) {}
};

class Scroller;
class TableBody;

// Keyboard: arrows, Home, End and the page keys move; Return or Space selects; Right presses the
// detail button; Tab reaches the controls in the rows.
class TableView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  enum class Style { Plain, Grouped };

  explicit TableView(Style style = Style::Plain, QWidget* parent = nullptr);
  ~TableView() override;

  // Not owned. It is first asked when the table is shown or queried.
  void setSource(TableSource* source);
  // Call after every change of the model. Keeps the scroll position and clears the selection.
  void reloadData();
  // Makes one row's cell anew; its height stays.
  void reloadRow(IndexPath path);

  int rowHeight() const { return rowHeight_; }
  void setRowHeight(int height);
  void setBackgroundColor(const QColor& color);
  // Take over a widget that scrolls with the rows, above or below them, at the height it asks for.
  // Null removes it; a hidden one takes no room.
  void setTableHeaderView(QWidget* view);
  void setTableFooterView(QWidget* view);

  int numberOfSections();
  int numberOfRowsInSection(int section);
  // Null for a row that is out of sight.
  TableCell* cellForRow(IndexPath path);
  // In the table's coordinates; empty for a row that does not exist.
  QRect rectForRow(IndexPath path);
  std::optional<IndexPath> indexPathForRowAtPoint(QPoint point);
  // The height of everything in the table at its present width.
  int contentHeight();
  void scrollToRow(IndexPath path);
  void flashScrollIndicators();

  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  // Neither tells the source. Selecting is allowed from within TableSource::cellForRow.
  void selectRow(IndexPath path);
  void deselectRow();

  bool isEditing() const { return editing_; }
  void setEditing(bool editing);

 protected:
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::unique_ptr<TableBody> body_;
  Scroller* scroller_;
  QColor background_;
  std::optional<IndexPath> selected_;
  int rowHeight_ = 48;
  bool editing_ = false;
};

// A screen that is one table and its own source.
class TableViewController : public ViewController, public TableSource {
  Q_OBJECT

 public:
  explicit TableViewController(TableView::Style style = TableView::Style::Plain) : style_(style) {}

  // The controller's view, unless a loadView() override wraps it in another.
  TableView* tableView();

 protected:
  QWidget* loadView() override;

 private:
  TableView::Style style_;
  TableView* table_ = nullptr;
};

}  // namespace zerb::ui
