// A button on a bar. Internal to the kit.
#pragma once

#include "ui/bar_items.h"
#include "ui/controls.h"

namespace zerb::ui {

class BarButton : public Pressable {
 public:
  explicit BarButton(QWidget* parent = nullptr) : Pressable(parent) {}

  void mirror(const BarButtonItem& item);
  // Makes it a back button: a chevron, and `title` where there is room.
  void setBackTitle(const QString& title);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  void paintEvent(QPaintEvent* event) override;
  void paintBack(QPainter& painter, const QColor& ink) const;

  Image image_;
  BarButtonItem::Style style_ = BarButtonItem::Style::Plain;
  bool back_ = false;
};

}  // namespace zerb::ui
