// Keeps the window in step with the tree of controllers. Containers only change their own lists;
// the stage works out who has come and gone, mounts the views and makes the appearance calls.
// Internal to the kit.
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

#include "ui/overlay.h"
#include "ui/view_controller.h"
#include "ui/view_slot.h"

namespace zerb::ui {

class Stage : public QObject {
 public:
  explicit Stage(Window& window);
  ~Stage() override;

  // The current window's stage, or null.
  static Stage* current();
  // Passes the size changes of a controller's view on to viewDidLayout().
  static void reportLayout(ViewController& controller);

  void setRoot(ViewControllerPtr controller);
  ViewController* root() const { return layers_.front().controller.get(); }
  ViewController* front() const;

  void presentModal(ViewControllerPtr controller, ViewController& presenter, bool animated);
  void dismissModal(const ViewController& asker, bool animated);
  ViewController* modalPresentedBy(const ViewController& asker) const;

  // Opens `overlay`, whose panel is a ViewSlot, with `controller` in it.
  void addPopover(ViewControllerPtr controller, Overlay* overlay, bool animated);
  // Closes the overlay and deletes it later.
  void removePopover(Overlay* overlay, bool animated);

  // Brings the screen up to date. Called from within an appearance call, it adds another round.
  void settle(bool animated);
  // Makes the rotation calls around `turn`, which changes the window's orientation.
  void rotate(Orientation from, Orientation to, const std::function<void()>& turn);
  void layOut();
  // Keeps a controller alive until the next pass of the event loop.
  void releaseLater(ViewControllerPtr controller);

 private:
  using Controllers = std::vector<ViewControllerPtr>;

  struct Layer {
    enum class Kind { Root, FullScreen, Sheet, Popover };

    Kind kind = Kind::Root;
    ViewControllerPtr controller = {};
    QPointer<ViewSlot> slot = {};
    QPointer<Overlay> overlay = {};
    QPointer<ViewController> presenter = {};
    QPointer<ViewController> presenterTop = {};  // its outermost container at the time

    bool isModal() const { return kind == Kind::FullScreen || kind == Kind::Sheet; }
  };

  static void collect(const ViewControllerPtr& controller, Controllers& into);
  static ViewController* innermost(ViewController* controller);

  void runRound(bool animated);
  void mount(const Controllers& wanted);
  void focusFront();
  std::size_t firstVisibleLayer() const;
  std::size_t layerPresentedBy(const ViewController& asker) const;
  void closeLayer(std::size_t index);
  QRect areaFor(ViewController* controller) const;

  Window& window_;
  std::vector<Layer> layers_;  // back to front; the first is the root
  Controllers visible_;
  Controllers released_;
  QPointer<ViewController> focused_;
  bool settling_ = false;
  bool again_ = false;
  bool animateNext_ = false;
};

}  // namespace zerb::ui
