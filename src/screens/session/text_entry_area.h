// The text-entry area: text is composed here and then typed into the session as a whole.
#pragma once

#include <QObject>

#include "ui/bars.h"

class QPlainTextEdit;

namespace zerb {

class MovableSubView;

class TextEntryArea : public QObject {
  Q_OBJECT

 public:
  // Its button, its text view and its toolbar become children of `screen`.
  explicit TextEntryArea(QWidget* screen);

  bool isOpen() const { return open_; }
  // The text stays when it is closed.
  void setOpen(bool open);
  // Takes the keyboard toolbar's place while the area is open.
  ui::Toolbar* toolBarEditKeybd() const { return toolbar_; }
  // Fills `free`, the room above the toolbar. While closed it shows only its button, if `offered`.
  void layOut(const QRect& free, bool offered);

 signals:
  void openChanged(bool open);
  void sendRequested(const QString& text);

 private:
  void editKeyboardSendAction();

  QWidget* card_;
  QPlainTextEdit* textView_;
  MovableSubView* enablerButton_;
  ui::Toolbar* toolbar_;
  bool open_ = false;
};

}  // namespace zerb
