// A dark panel with a spinner that covers the window during a wait.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "ui/animation.h"
#include "ui/image.h"

namespace zerb::ui {

class Overlay;

// Belongs to `owner` and can be shown any number of times. Alerts appear above it.
class ProgressHud : public QObject {
  Q_OBJECT

 public:
  explicit ProgressHud(QObject* owner = nullptr);
  ~ProgressHud() override;

  QString labelText() const { return label_; }
  void setLabelText(const QString& text);
  void setDetailsLabelText(const QString& text);
  // A picture above the spinner.
  void setLogo(const Image& logo);
  // Adds a button, which Escape also presses; an empty title removes it.
  void setCancelTitle(const QString& title);

  // A wait shorter than this shows nothing.
  void setGraceTime(Duration time) { graceTime_ = time; }
  // Once visible the panel stays at least this long. Ignored while animations are off.
  void setMinShowTime(Duration time) { minShowTime_ = time; }

  // Also calls off a pending hide and enables the cancel button.
  void show(bool animated = true);
  void hide(bool animated = true);
  // Without animation, and without waiting for the minimum show time.
  void hideAtOnce();
  bool isVisible() const;

 signals:
  // The button was pressed; it stays disabled until the next show(). The HUD has begun to hide.
  void cancelPressed();
  void hidden();

 private:
  class Content;

  void appear();
  void disappear();
  void cancel();
  void refresh();

  QString label_;
  QString details_;
  QString cancelTitle_;
  Image logo_;
  Duration graceTime_{0};
  Duration minShowTime_{0};
  QTimer graceTimer_;
  QTimer minShowTimer_;
  QPointer<Overlay> overlay_;
  bool animated_ = true;
  bool hideWanted_ = false;
  bool cancelled_ = false;
};

}  // namespace zerb::ui
