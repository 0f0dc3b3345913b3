// Drag-to-scroll with momentum for one scroll area. Internal to the kit.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>

#include "ui/touch.h"

namespace zerb::ui {

class Scroller : public InputWatcher {
  Q_OBJECT

 public:
  explicit Scroller(QAbstractScrollArea* area);

  void setEnabled(bool enabled);
  void setFollowsMouse(bool follows) { followsMouse_ = follows; }
  void flashIndicators();

 private:
  class Indicator;
  // Caught is a press that stopped a glide; it reaches no widget.
  enum class State { Idle, Pressed, Caught, Dragging, Abandoned };

  bool windowEvent(QEvent* event) override;
  bool viewEvent(QEvent* event) override;
  bool press(const QMouseEvent& event);
  bool move(const QMouseEvent& event);
  bool release();
  void letGo();
  bool claims(const QWidget* target) const;
  bool scrollsAlong(QPointF direction) const;
  void glide();
  void stopGliding();
  QPointF offset() const;
  void setOffset(QPointF offset);

  QAbstractScrollArea* area_;
  Indicator* horizontal_;
  Indicator* vertical_;
  State state_ = State::Idle;
  QPointF last_;
  QPointF exactOffset_;  // the scroll bars drop the fractions
  QPointF velocity_;     // pixels a millisecond
  QElapsedTimer sinceMove_;
  bool gliding_ = false;
  bool enabled_ = true;
  bool followsMouse_ = true;
};

}  // namespace zerb::ui
