// Alerts and action sheets. Both are drawn inside the window; show() returns at once and the answer
// comes as a signal.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "ui/controls.h"

namespace zerb::ui {

class BarButtonItem;
class Overlay;

// A question with buttons, numbered from 0 in the order given. Made with `new`; it deletes itself
// once dismissed, so keep it in a QPointer. If its owner is destroyed first it vanishes without a
// signal. With a null owner it lives until it is answered.
class Prompt : public QObject {
  Q_OBJECT

 public:
  static constexpr int kNoButton = -1;

  ~Prompt() override;

  // The prompt that has the input in the current window, or null.
  static Prompt* front();

  QString title() const { return title_; }
  QStringList buttonTitles() const { return buttons_; }
  // Returns the new button's index. Buttons and their roles are fixed once the prompt shows.
  int addButton(const QString& title);
  // The button that Escape presses, as does a tap outside a sheet.
  int cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(int index) { cancelIndex_ = index; }
  // The button drawn in red.
  int destructiveButtonIndex() const { return destructiveIndex_; }
  void setDestructiveButtonIndex(int index) { destructiveIndex_ = index; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // Short for connecting to clicked().
  void onClicked(std::function<void(int index)> handler);

  bool isVisible() const;
  // Closes it from code. This is not a button press: only dismissed(kNoButton) is sent.
  void dismiss(bool animated = true);
  // The layer that shows it; null before it is shown.
  Overlay* overlay() const;

 signals:
  // The user pressed a button. The prompt has left the screen; its text fields can still be read.
  void clicked(int index);
  // Sent last, however the prompt was closed.
  void dismissed(int index);

 protected:
  Prompt(const QString& title, const QStringList& buttons, QObject* owner);

  bool isFinished() const { return finished_; }
  void open(Overlay* overlay);
  void finish(int index, bool animated);
  // Makes the button with that index, wired and coloured for its role.
  Button* makeButton(int index, Button::Style style);

 private:
  QString title_;
  QStringList buttons_;
  int cancelIndex_ = kNoButton;
  int destructiveIndex_ = kNoButton;
  int tag_ = 0;
  QPointer<Overlay> overlay_;
  bool finished_ = false;
};

// The newest alert is in front; older ones come back as it is answered.
class Alert : public Prompt {
  Q_OBJECT

 public:
  // The first button is the cancel button and the last the default one, unless set otherwise.
  Alert(const QString& title, const QString& message, const QStringList& buttons,
        QObject* owner = nullptr);
  ~Alert() override;

  QString message() const { return message_; }
  // The emphasised button, which Return presses.
  void setDefaultButtonIndex(int index) { defaultIndex_ = index; }

  // Adds a field, which the alert owns, before show(). The first field gets the focus.
  TextField* addTextField(const QString& placeholder, bool secure = false);
  // Null when there is no such field.
  TextField* textField(int index = 0) const { return fields_.value(index); }

  void show();

 private:
  int defaultButtonIndex() const;
  void returnPressed();
  QWidget* makeBody();
  QWidget* makeButtons();

  QString message_;
  int defaultIndex_ = kNoButton;
  QList<QPointer<TextField>> fields_;
};

// A list of choices: at the bottom of a phone, beside its anchor or centred on a tablet. It
// scrolls when it is too long. Without a cancel button, a tap outside or Escape is dismiss().
class ActionSheet : public Prompt {
  Q_OBJECT

 public:
  // `title` may be empty.
  ActionSheet(const QString& title, const QStringList& buttons, QObject* owner = nullptr);

  // Adds a button and makes it the cancel button; returns its index.
  int addCancelButton(const QString& title);

  void show();
  // `rect` is in the coordinates of `view`.
  void showFromRect(const QRect& rect, QWidget* view);
  void showFromBarButtonItem(BarButtonItem* item);

 private:
  QWidget* makeChoices();
};

}  // namespace zerb::ui
