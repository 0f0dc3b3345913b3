// The application's one window: the root screen, the modal screens and the overlays above them.
#pragma once

#include <QWidget>
#include <memory>

#include "ui/view_controller.h"

namespace zerb::ui {

class Overlay;
class Stage;

class Window : public QWidget {
  Q_OBJECT

 public:
  // Becomes the current window, sized for the device class. Call show() as with any widget.
  Window();
  ~Window() override;

  // The window that alerts and modal screens open in: the newest one, or null.
  static Window* current();

  // The controller's appearance cycle runs at once, whether or not the window is shown yet.
  void setRootViewController(ViewControllerPtr controller);
  ViewController* rootViewController() const;
  // The innermost controller in front: the top screen of the selected tab or of the last modal.
  ViewController* frontViewController() const;

  Orientation orientation() const { return orientation_; }

  // The part of the window under the on-screen keyboard; empty while there is none.
  QRect keyboardFrame() const { return keyboardFrame_; }
  // Follows the input method by itself; public so that tests can raise a keyboard.
  void setKeyboardFrame(const QRect& frame);
  // The window less the keyboard.
  QRect unobscuredRect() const;

  // The overlay that has the input; null when the root screen has it.
  Overlay* topOverlay() const;
  // The kit's own bookkeeping of who is on screen.
  Stage& stage() { return *stage_; }

 signals:
  void orientationChanged(zerb::ui::Orientation orientation);
  void keyboardFrameChanged(const QRect& frame);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  friend class Overlay;
  friend class Stage;

  void addOverlay(Overlay* overlay);
  void removeOverlay(Overlay* overlay);
  void layOut();
  void followInputMethod();
  void keepFocusInTopOverlay(QWidget* focused);

  std::unique_ptr<Stage> stage_;
  std::vector<Overlay*> overlays_;  // back to front
  Orientation orientation_ = Orientation::Portrait;
  QRect keyboardFrame_;
};

}  // namespace zerb::ui
