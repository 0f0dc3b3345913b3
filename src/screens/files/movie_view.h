// What the movie player shows: the picture, a bar of controls, and a notice while it loads.
#pragma once

#include <QImage>
#include <QWidget>

#include "ui/controls.h"

namespace zerb {

class MovieView : public QWidget {
  Q_OBJECT

 public:
  MovieView();

  // Shows a spinner, the text and a Cancel button in place of the controls.
  void showIndicator(const QString& text);
  void hideIndicator();
  void showControls();

  // Frames are painted here, not in a native surface, so that alerts can lie over them.
  void setFrame(const QImage& frame);
  // For sound without a picture.
  void showBackdrop();
  void setPlaying(bool playing);
  void setProgress(qint64 positionMs, qint64 durationMs);

 signals:
  void closeRequested();
  void playPauseRequested();
  void seekRequested(qint64 positionMs);

 private:
  QWidget* makeIndicator();
  QWidget* makeControls();
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  QImage frame_;
  ui::Image backdrop_;
  ui::Spinner* spinner_ = nullptr;
  ui::Label* waitLabel_ = nullptr;
  ui::Button* playButton_ = nullptr;
  ui::Slider* slider_ = nullptr;
  ui::Label* timeLabel_ = nullptr;
  QWidget* indicator_;
  QWidget* controls_;
};

}  // namespace zerb
