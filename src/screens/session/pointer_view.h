// How the on-screen pointer looks, and where its parts are.
#pragma once

#include "screens/session/movable_sub_view.h"

namespace zerb {

class PointerView : public MovableSubView {
  Q_OBJECT

 public:
  enum class Part { Body, Expander, RightClick, Combinations, Scroll, Keyboard, CloseOut };

  // The arrow's tip, for which every mouse event is sent.
  static constexpr QPoint kHotSpot{46, 12};

  explicit PointerView(QWidget* parent);

  // The box of any part but the body.
  static QRect box(Part part);
  Part partAt(QPoint point) const;

  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  // The part drawn as active: the body while dragging, or the box under the finger.
  void setLitPart(std::optional<Part> part);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintDisc(QPainter& painter, const QRectF& rect, Part part, const char* icon) const;

  bool expanded_ = false;
  std::optional<Part> litPart_;
};

}  // namespace zerb
