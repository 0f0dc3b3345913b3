// The small controls. They are Qt widgets: use their Qt signals (clicked, toggled, valueChanged,
// returnPressed, ...) and put them into Qt layouts. Buttons never take the focus from a text field
// when tapped, and all are reached with Tab.
#pragma once

#include <QAbstractButton>
#include <QBasicTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "ui/image.h"
#include "ui/theme.h"

namespace zerb::ui {

// Plain text. It wraps, inside a word if it must; with word wrap off it is elided.
class Label : public QLabel {
  Q_OBJECT

 public:
  explicit Label(const QString& text = {}, theme::TextStyle style = theme::TextStyle::Body,
                 QWidget* parent = nullptr);
  void setTextColor(const QColor& color);
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList linesFor(int width) const;
  int lineHeight() const;
};

// Shows an image at its natural size, or smaller where that does not fit.
class ImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ImageView(const Image& image = {}, QWidget* parent = nullptr);

  Image image() const { return image_; }
  void setImage(const Image& image);
  void setTint(const QColor& tint);
  // Lets the image grow with the widget.
  void setScalesUp(bool scalesUp);
  QSize sizeHint() const override { return image_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Image image_;
  QColor tint_;
  bool scalesUp_ = false;
};

// A coloured background, optionally rounded: the card behind a group of controls.
class Panel : public QWidget {
  Q_OBJECT

 public:
  explicit Panel(const QColor& color = theme::kSurface, int radius = theme::kRadius,
                 QWidget* parent = nullptr);
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  int radius_;
};

// The base of the kit's buttons, and of hand-painted ones: it is pressed by Return as well as
// Space, and takes the focus from the keyboard only.
class Pressable : public QAbstractButton {
  Q_OBJECT

 public:
  explicit Pressable(QWidget* parent = nullptr);
  void setPlainToolTip(const QString& text);

 protected:
  // Under a mouse; a finger leaves no hover behind.
  bool isHovered() const { return hovered_; }
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool hovered_ = false;
};

class Button : public Pressable {
  Q_OBJECT

 public:
  // Filled for the main action, Tinted for the others, Plain for text or an icon alone.
  enum class Style { Filled, Tinted, Plain };

  explicit Button(const QString& title = {}, Style style = Style::Filled,
                  QWidget* parent = nullptr);
  // A plain button that shows only an image.
  Button(const Image& image, const QString& accessibleName, QWidget* parent = nullptr);

  void setButtonStyle(Style style);
  // Replaces the accent colour, say by theme::kDestructive, or theme::kOnNavy on a dark surface.
  void setColor(const QColor& color);
  // Shown before the title.
  void setImage(const Image& image);
  Image image() const { return image_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintContent(QPainter& painter, const QColor& ink) const;

  Style style_;
  QColor color_ = theme::kAccent;
  Image image_;
};

// On or off. clicked(bool) is sent for the user's changes only, toggled(bool) for all.
class Switch : public Pressable {
  Q_OBJECT

 public:
  explicit Switch(bool on = false, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal knob_ = 0;  // while sliding: 0 off, 1 on
  bool sliding_ = false;
};

// Horizontal. A press anywhere on it moves the knob there.
class Slider : public QSlider {
  Q_OBJECT

 public:
  Slider(int minimum, int maximum, int value, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int valueAt(qreal x) const;
};

// One line of text. Choose the keyboard with setInputMethodHints().
class TextField : public QLineEdit {
  Q_OBJECT

 public:
  // Bare has no box of its own, for use in a table row.
  enum class Style { Rounded, Bare };

  // The placeholder is also the accessible name.
  explicit TextField(const QString& placeholder = {}, Style style = Style::Rounded,
                     QWidget* parent = nullptr);

  void setSecure(bool secure);
  // An icon before the text.
  void setLeadingImage(const Image& image);
  QSize sizeHint() const override;

 signals:
  void didBeginEditing();
  void didEndEditing();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Style style_;
  Image leading_;
};

// A search field with an optional cancel button.
class SearchBar : public QWidget {
  Q_OBJECT

 public:
  explicit SearchBar(const QString& placeholder = {}, QWidget* parent = nullptr);

  TextField* textField() const { return field_; }
  QString text() const { return field_->text(); }
  void setText(const QString& text) { field_->setText(text); }
  void setShowsCancelButton(bool shows) { cancel_->setVisible(shows); }

 signals:
  void searchButtonClicked();
  void cancelButtonClicked();

 private:
  TextField* field_;
  Button* cancel_;
};

// An activity indicator; it draws nothing while stopped.
class Spinner : public QWidget {
  Q_OBJECT

 public:
  enum class Size { Small, Large };

  explicit Spinner(Size size = Size::Small, const QColor& color = theme::kSecondaryText,
                   QWidget* parent = nullptr);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void runTimer(bool visible);

  QColor color_;
  QBasicTimer timer_;
  int angle_ = 0;
  bool animating_ = false;
};

class ProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressBar(QWidget* parent = nullptr);

  qreal progress() const { return progress_; }
  // From 0 to 1.
  void setProgress(qreal progress);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal progress_ = 0;
};

}  // namespace zerb::ui
