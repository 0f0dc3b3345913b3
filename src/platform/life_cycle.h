// Turns what happens to the window and the process into the application's life-cycle events.
#pragma once

#include <QObject>

class QWindow;

namespace zerb::platform {

// All calls arrive on the main thread.
class LifeCycleDelegate {
 public:
  virtual ~LifeCycleDelegate() = default;
  virtual void applicationDidBecomeActive() {}      // The window got the focus.
  virtual void applicationWillResignActive() {}     // It lost the focus.
  virtual void applicationDidEnterBackground() {}   // It was minimised.
  virtual void applicationWillEnterForeground() {}  // It was restored.
  virtual void applicationWillTerminate() {}        // Once: the event loop is about to end.
};

// While it exists, closing the window, SIGTERM, SIGINT and SIGHUP end the event loop in order.
// There is one at a time; the delegate must outlive it.
class LifeCycle : public QObject {
 public:
  explicit LifeCycle(LifeCycleDelegate& delegate);
  ~LifeCycle() override;

  // Follows the application's main window (QWidget::windowHandle(), once shown).
  void watch(QWindow* window);

  bool isInBackground() const { return state_ == State::Background; }

 private:
  enum class State { Inactive, Active, Background, Terminated };

  bool eventFilter(QObject* watched, QEvent* event) override;
  void catchSignals();
  void setActive(bool active);
  void setMinimized(bool minimized);
  void terminate();

  LifeCycleDelegate& delegate_;
  State state_ = State::Inactive;
};

}  // namespace zerb::platform
