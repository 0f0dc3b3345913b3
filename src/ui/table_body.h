// The widgets inside a TableView: makes the rows that are in sight, places them with the headers
// and footers, and turns what the user does to a row into calls of the source. Internal to the kit.
#pragma once

#include <QPointer>
#include <map>

#include "ui/table_layout.h"

namespace zerb::ui {

class Label;
class TableRow;

class TableBody : public QObject {
 public:
  TableBody(TableView& table, TableView::Style style);

  void setSource(TableSource* source) { source_ = source; }
  void setHeaderView(QWidget* view);
  void setFooterView(QWidget* view);

  // The model has changed. A hidden table catches up when it is next shown or queried.
  void invalidate();
  // The layout, brought up to date with the model.
  const TableLayout& layout();
  // Places everything anew, after a change of size.
  void arrange();
  // Makes, moves and drops rows to match the scroll position and the table's state.
  void refreshRows();
  void reloadRow(IndexPath path);

  TableCell* cellAt(IndexPath path) const;
  QRect rectFor(IndexPath path) const;
  int contentHeight() const { return contentHeight_; }
  // Scrolls the row with the focused control into sight.
  void revealFocus();
  void cancelDelete();

  // Gives the keyboard a row to start from.
  void enterByKeyboard();
  // False for a key that means nothing to a table.
  bool handleKey(const QKeyEvent& event);

 private:
  struct Captions {
    Label* header;
    Label* footer;
  };
  struct Drag {
    IndexPath from;
    int toRow;
    int top;  // in the viewport
  };

  void load();
  void loadCaptions();
  void placeAll();
  int stack(QWidget* widget, int top, int inset);
  int sideMargin() const;
  int scrollOffset() const;
  bool sourceHas(IndexPath path) const;
  void fillRow(IndexPath path);
  TableRow* makeRow(IndexPath path);
  void placeRow(IndexPath path, TableRow& row);
  void dropRow(TableRow* row);

  void select(IndexPath path);
  void askToDelete(IndexPath path);
  void commitDelete(IndexPath path);
  void dragRow(IndexPath path, int top);
  void moveRow(IndexPath from, int toRow);
  std::optional<IndexPath> rowForKey(int key) const;
  bool actOnCurrentRow(const QKeyEvent& event);

  TableView& table_;
  const bool grouped_;
  TableSource* source_ = nullptr;
  TableLayout layout_;
  std::map<IndexPath, TableRow*> rows_;
  std::vector<Captions> captions_;
  std::vector<std::pair<QPointer<QWidget>, QPoint>>
      stacked_;  // unscrolled places of all but the rows
  QPointer<QWidget> headerView_;
  QPointer<QWidget> footerView_;
  std::optional<IndexPath> current_;  // where the keyboard is
  std::optional<IndexPath> confirming_;
  std::optional<Drag> drag_;
  int contentHeight_ = 0;
  bool stale_ = true;
  bool busy_ = false;  // the source is being asked, and may call back
};

}  // namespace zerb::ui
