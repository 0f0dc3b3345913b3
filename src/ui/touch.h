// Touches with tap counts, and gestures of several fingers.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWindow>

class QMouseEvent;
class QTouchEvent;
class QWidget;

namespace zerb::ui {

// Sees the pointer events of a widget's window before any widget does, while the widget is shown.
class InputWatcher : public QObject {
  Q_OBJECT

 protected:
  // Becomes a child of `view`.
  explicit InputWatcher(QWidget* view);

  QWidget* view() const { return view_; }
  QWindow* watchedWindow() const { return window_; }
  // The widget that a press at this point of the window reaches, if it is the view or inside it.
  QWidget* targetAt(QPointF windowPosition) const;
  QPointF toView(QPointF windowPosition) const;

  // Answering true keeps the event from its receiver.
  virtual bool windowEvent(QEvent* event) = 0;
  virtual bool viewEvent(QEvent* /*event*/) { return false; }

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void watch(QWindow* window);

  QWidget* view_;
  QPointer<QWindow> window_;
};

// Ends the press that a widget of the window is following, by a release far outside every widget.
void cancelPress(QWindow* window);
// Whether this is the release that cancelPress() sends.
bool isCancelledPress(const QMouseEvent& event);
// False for the mouse events that stand in for a finger.
bool isFromMouse(const QMouseEvent& event);

struct Touch {
  QPointF position;        // in the view
  QPointF windowPosition;  // steady while the view itself is being dragged about
  QPointF previousWindowPosition;
  int tapCount = 0;  // 1, 2, ... for taps in quick succession; 0 after a drag or a hold
  bool isMouse = false;
};

// Reports one finger, or the mouse with its left button, on a widget, and keeps those mouse events
// from it. A second finger, or a scroll view taking over the drag, cancels the touch.
class TouchTracker : public InputWatcher {
  Q_OBJECT

 public:
  explicit TouchTracker(QWidget* view) : InputWatcher(view) {}

 signals:
  void began(const zerb::ui::Touch& touch);
  void moved(const zerb::ui::Touch& touch);
  void ended(const zerb::ui::Touch& touch);
  void cancelled();

 private:
  bool windowEvent(QEvent* event) override;
  bool viewEvent(QEvent* event) override;
  void begin(const QMouseEvent& event);
  void advance(const QMouseEvent& event);
  void cancel();

  Touch touch_;
  QPointF start_;
  quint64 pressTime_ = 0;
  quint64 releaseTime_ = 0;
  bool active_ = false;
  bool severalFingers_ = false;
};

// Recognises two- and three-finger gestures anywhere on a widget or its children, which still get
// their own events. Two moving fingers are either a pan or a pinch until they lift, never both.
class GestureRecognizer : public InputWatcher {
  Q_OBJECT

 public:
  enum class Phase { Began, Changed, Ended };

  explicit GestureRecognizer(QWidget* view) : InputWatcher(view) {}

 signals:
  // Positions are the middle of the fingers, in the view.
  void twoFingerTapped(QPointF position);
  void threeFingerTapped(QPointF position);
  // `translation` is the way since the fingers came down.
  void twoFingerPanned(zerb::ui::GestureRecognizer::Phase phase, QPointF translation,
                       QPointF position);
  // `factor` is the change of scale since the last signal.
  void pinched(zerb::ui::GestureRecognizer::Phase phase, qreal factor, QPointF position);

 private:
  enum class Mode { Idle, Undecided, Pan, Pinch, Failed };
  struct Finger {
    QPointF start;
    QPointF now;
  };

  bool windowEvent(QEvent* event) override;
  void track(const QTouchEvent& event);
  void fingersMoved();
  void endMotion();
  QPointF centre(QPointF Finger::*which) const;
  qreal spread(QPointF Finger::*which) const;

  QHash<int, Finger> fingers_;  // every finger of the gesture, lifted ones too
  Mode mode_ = Mode::Idle;
  quint64 startTime_ = 0;
  qreal lastSpread_ = 0;
};

}  // namespace zerb::ui
