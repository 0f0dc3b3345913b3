// The navigation bar and the toolbar.
#pragma once

#include <QWidget>

#include "ui/bar_items.h"

namespace zerb::ui {

// What the two bars share: a colour and the views of the items on show.
class Bar : public QWidget {
  Q_OBJECT

 public:
  enum class Style { Navy, BlackTranslucent };

  ~Bar() override;
  void setBarStyle(Style style);
  // What the bar is filled with; a translucent colour lets the bar's background show a little.
  QColor colour() const;

 protected:
  Bar(int height, QWidget* parent);

  // Shows exactly these views, which stay their items' property.
  void host(const QList<QWidget*>& views);
  // Calls layOut() whenever the item changes or goes.
  void follow(BarButtonItem* item);
  virtual void layOut() = 0;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void itemChanged() { layOut(); }

  Style style_ = Style::Navy;
  QList<QPointer<QWidget>> hosted_;
};

// A NavigationController has one; a pane that is not in a stack can make its own.
class NavigationBar : public Bar {
  Q_OBJECT

 public:
  explicit NavigationBar(QWidget* parent = nullptr);

  // The item on show: the bar's own until setTopItem() names another, which it does not own.
  NavigationItem* topItem() { return item_ ? item_.data() : &ownItem_; }
  void setTopItem(NavigationItem* item);
  // Offers a back button, labelled with the previous screen's title where that fits.
  void setBackButton(bool available, const QString& previousTitle = {});
  bool showsBackButton();

 signals:
  void backPressed();

 protected:
  void layOut() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  NavigationItem ownItem_;
  QPointer<NavigationItem> item_;
  class BarButton* back_;
  bool backAvailable_ = false;
  QString previousTitle_;
  QRect titleRect_;
};

// A row of items. Where they do not fit, spaces shrink first and then the buttons.
class Toolbar : public Bar {
  Q_OBJECT

 public:
  explicit Toolbar(QWidget* parent = nullptr);

  void setItems(const BarButtonItems& items);
  BarButtonItems items() const;
  QSize sizeHint() const override;

 protected:
  void layOut() override;

 private:
  QList<QPointer<BarButtonItem>> items_;
};

}  // namespace zerb::ui
