// The bar of a TabBarController. Internal to the kit.
#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "ui/image.h"

namespace zerb::ui {

class TabBar : public QWidget {
 public:
  struct Tab {
    QString title;
    Image image;
    QString badge;
  };

  explicit TabBar(std::function<void(int index)> chosen);

  void setTabs(const QList<Tab>& tabs, int selected);

 private:
  class TabButton;

  void layOut();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  std::function<void(int)> chosen_;
  QList<TabButton*> buttons_;
};

}  // namespace zerb::ui
