// The frame around a table's cell: background, selection, and the controls for deleting and moving.
// It outlives reloads, so a tap survives one. Internal to the kit.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "ui/table_cell.h"

namespace zerb::ui {

class TableRow : public QWidget {
  Q_OBJECT

 public:
  struct State {
    bool grouped = false;
    bool first = false;
    bool last = false;
    bool selected = false;
    bool focused = false;
    bool editing = false;
    bool deletable = false;
    bool movable = false;
    bool confirming = false;  // the Delete button is out
    bool lifted = false;

    bool operator==(const State&) const = default;
  };

  explicit TableRow(QWidget* parent) : QWidget(parent) {}

  TableCell* cell() const { return cell_; }
  // While the row is pressed the old cell stays, since Qt ends a press whose widget goes.
  void setCell(std::unique_ptr<TableCell> cell);
  void setState(const State& state);
  // Pressed, dragged or being typed into: such a row is kept when it scrolls out of sight.
  bool isInUse() const;

 signals:
  void tapped();
  void detailTapped();
  void deleteAsked();
  void deleteConfirmed();
  // `top` is where the finger wants the row, in its parent's coordinates.
  void dragged(int top);
  void dropped();

 private:
  enum class Press { None, Tap, Strayed, Grip };

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  void setPress(Press press);
  // A tap is on the row, and shows.
  bool isPressedRow() const;
  void endPress();
  void makeControls();
  void layOut();
  QPainterPath outline() const;

  State state_;
  TableCell* cell_ = nullptr;
  std::unique_ptr<TableCell> nextCell_;
  Button* minus_ = nullptr;
  Button* delete_ = nullptr;
  QWidget* grip_ = nullptr;
  Press press_ = Press::None;
  QPoint pressPosition_;
};

}  // namespace zerb::ui
