// The place in a container where a controller's view goes. Internal to the kit.
#pragma once

#include <QPointer>
#include <QWidget>

namespace zerb::ui {

// Shows one view at its own size without owning it.
class ViewSlot : public QWidget {
 public:
  explicit ViewSlot(QWidget* parent = nullptr) : QWidget(parent) {}
  ~ViewSlot() override { setView(nullptr); }

  void setView(QWidget* view);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // False once another slot has taken the view.
  bool holdsView() const { return view_ && view_->parentWidget() == this; }

  QPointer<QWidget> view_;
};

}  // namespace zerb::ui
