// What bars show. An item belongs to its Qt parent, usually a view controller; a bar only refers
// to it, follows its changes and drops it when it is destroyed.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/image.h"

namespace zerb::ui {

using Action = std::function<void()>;

class BarButtonItem : public QObject {
  Q_OBJECT

 public:
  // Done is the prominent style: a confirming button, or a latched key on a toolbar.
  enum class Style { Plain, Bordered, Done };
  enum class System { Done, Cancel, Save, Edit, Add, Action, Refresh, Search, Trash };
  enum class Kind { Button, Custom, FixedSpace, FlexibleSpace };

  BarButtonItem(const QString& title, QObject* owner, Action action = {});
  // Shows only the image; `title` is its accessible name and tool tip.
  BarButtonItem(const Image& image, const QString& title, QObject* owner, Action action = {});
  BarButtonItem(System system, QObject* owner, Action action = {});
  ~BarButtonItem() override;

  static BarButtonItem* flexibleSpace(QObject* owner);
  static BarButtonItem* fixedSpace(int width, QObject* owner);
  // Takes over `view` and shows it at its size hint.
  static BarButtonItem* custom(QWidget* view, QObject* owner);

  Kind kind() const { return kind_; }
  QString title() const { return title_; }
  void setTitle(const QString& title);
  Image image() const { return image_; }
  void setImage(const Image& image);
  Style style() const { return style_; }
  void setStyle(Style style);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // 0 for the natural width.
  int width() const { return width_; }
  void setWidth(int width);

  // The widget that stands for the item, to anchor a sheet or a popover to; null for a space.
  QWidget* view();

 signals:
  void triggered();
  void changed();

 private:
  Kind kind_ = Kind::Button;
  QString title_;
  Image image_;
  Style style_ = Style::Plain;
  bool enabled_ = true;
  int width_ = 0;
  QPointer<QWidget> view_;
};

using BarButtonItems = QList<BarButtonItem*>;

// One screen's part of a navigation bar.
class NavigationItem : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~NavigationItem() override;

  QString title() const { return title_; }
  void setTitle(const QString& title);
  // For a path, whose end matters, use Qt::ElideLeft.
  Qt::TextElideMode titleElideMode() const { return elideMode_; }
  void setTitleElideMode(Qt::TextElideMode mode);
  QWidget* titleView() const { return titleView_; }
  // Takes over `view` and shows it in place of the title; null goes back to the title.
  void setTitleView(QWidget* view);

  // A left item takes the place of the back button. Null removes the item.
  void setLeftBarButtonItem(BarButtonItem* item);
  void setRightBarButtonItem(BarButtonItem* item);
  BarButtonItem* leftBarButtonItem() const { return left_; }
  BarButtonItem* rightBarButtonItem() const;
  // Several items on the right, listed from left to right.
  void setRightBarButtonItems(const BarButtonItems& items);
  BarButtonItems rightBarButtonItems() const;

  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides);

 signals:
  void changed();

 private:
  QString title_;
  Qt::TextElideMode elideMode_ = Qt::ElideRight;
  QPointer<QWidget> titleView_;
  QPointer<BarButtonItem> left_;
  QList<QPointer<BarButtonItem>> right_;
  bool hidesBackButton_ = false;
};

// A controller's tab. A navigation controller with no title or image of its own shows its root's.
class TabBarItem : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  QString title() const { return title_; }
  void setTitle(const QString& title);
  Image image() const { return image_; }
  void setImage(const Image& image);
  QString badgeValue() const { return badge_; }
  // Empty for no badge.
  void setBadgeValue(const QString& value);

 signals:
  void changed();

 private:
  QString title_;
  Image image_;
  QString badge_;
};

}  // namespace zerb::ui
