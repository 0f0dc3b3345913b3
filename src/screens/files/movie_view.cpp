/*
 * Paints video frames or a still backdrop on black, with either a loading notice or a control bar
 * over it. It knows nothing of the media player: the owner pushes frames, progress and the playing
 * state in, and user input goes out as three signals. The notice is up from construction until
 * hideIndicator or showControls is called. Slider positions count steps of 100 ms, while the
 * interface speaks in milliseconds.
 */
#include "screens/files/movie_view.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTime>

#include "platform/strings.h"

namespace zerb {
namespace {

using ui::theme::kOnNavy;

constexpr int kMsPerStep = 100;  // of the slider
// An arrow key moves by 50 steps of 100 ms, which is 5 seconds.
constexpr int kStepsPerKey = 50;

QString clockText(qint64 ms) {
  // Whole seconds, rounded down; hours appear only when there are some. 65,900 ms gives 1:05 and
  // 3,725,000 ms gives 1:02:05.
  const QTime time = QTime(0, 0).addSecs(static_cast<int>(ms / 1000));
  return time.toString(time.hour() > 0 ? "h:mm:ss" : "m:ss");
}

ui::Button* makeLightButton(const QString& title) {
  auto* button = new ui::Button(title, ui::Button::Style::Plain);
  button->setColor(kOnNavy);
  return button;
}

}  // namespace

MovieView::MovieView() {
  setFocusPolicy(Qt::ClickFocus);
  indicator_ = makeIndicator();
  controls_ = makeControls();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins({});
  layout->addStretch();
  layout->addWidget(indicator_);
  layout->addStretch();
  layout->addWidget(controls_);
  // Comes last, because it uses the label and spinner from makeIndicator and hides the bar from
  // makeControls.
  showIndicator(localized("PLEASE_WAIT_TEXT"));
}

QWidget* MovieView::makeIndicator() {
  spinner_ = new ui::Spinner(ui::Spinner::Size::Large, kOnNavy);
  waitLabel_ = new ui::Label;
  waitLabel_->setTextColor(kOnNavy);
  waitLabel_->setAlignment(Qt::AlignCenter);
  ui::Button* cancel = makeLightButton(localized("LABEL_FOR_CANCEL"));
  connect(cancel, &ui::Button::clicked, this, &MovieView::closeRequested);

  auto* indicator = new QWidget;
  auto* layout = new QVBoxLayout(indicator);
  layout->addWidget(spinner_, 0, Qt::AlignHCenter);
  layout->addWidget(waitLabel_);
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  return indicator;
}

QWidget* MovieView::makeControls() {
  playButton_ = makeLightButton({});
  // Gives the button its first image and name, so the button has to exist by then.
  setPlaying(false);
  connect(playButton_, &ui::Button::clicked, this, &MovieView::playPauseRequested);

  slider_ = new ui::Slider(0, 0, 0);
  slider_->setAccessibleName(localized("MOVIE_POSITION"));
  slider_->setSingleStep(kStepsPerKey);
  // Without tracking, a drag reports its value once, on release, so the player is not asked to
  // seek at each point on the way.
  slider_->setTracking(false);
  connect(slider_, &ui::Slider::valueChanged, this,
          [this](int step) { emit seekRequested(qint64{step} * kMsPerStep); });

  timeLabel_ = new ui::Label({}, ui::theme::TextStyle::Footnote);
  timeLabel_->setTextColor(kOnNavy);
  timeLabel_->setWordWrap(false);
  ui::Button* done = makeLightButton(localized("MOVIE_DONE"));
  connect(done, &ui::Button::clicked, this, &MovieView::closeRequested);

  auto* bar = new ui::Panel(ui::theme::kDarkPanel, 0);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(ui::theme::kSpacing, 0, ui::theme::kSpacing, 0);
  layout->addWidget(playButton_);
  layout->addWidget(slider_, 1);
  layout->addWidget(timeLabel_);
  layout->addWidget(done);
  return bar;
}

void MovieView::showIndicator(const QString& text) {
  waitLabel_->setText(text);
  spinner_->startAnimating();
  indicator_->show();
  controls_->hide();
}

void MovieView::hideIndicator() {
  spinner_->stopAnimating();
  indicator_->hide();
}

void MovieView::showControls() {
  hideIndicator();
  controls_->show();
}

void MovieView::setFrame(const QImage& frame) {
  frame_ = frame;
  update();
}

void MovieView::showBackdrop() {
  backdrop_ = ui::Image::named("audio_backdrop.png");
  update();
}

void MovieView::setPlaying(bool playing) {
  playButton_->setImage(ui::Image::symbol(playing ? "pause-fill" : "play-fill"));
  playButton_->setAccessibleName(localized(playing ? "MOVIE_PAUSE" : "MOVIE_PLAY"));
}

void MovieView::setProgress(qint64 positionMs, qint64 durationMs) {
  timeLabel_->setText(clockText(positionMs) + " / " + clockText(durationMs));
  // While the user holds the handle, only the time text moves on; setting the value would pull the
  // handle away.
  if (slider_->isSliderDown()) return;
  // setValue would otherwise emit valueChanged, and each progress report would come back to the
  // player as a seek.
  const QSignalBlocker notASeek(slider_);
  slider_->setMaximum(static_cast<int>(durationMs / kMsPerStep));
  slider_->setValue(static_cast<int>(positionMs / kMsPerStep));
}

void MovieView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  // The picture is centred in the space above the bar, or in the whole view while the bar is
  // hidden.
  const QRect stage = rect().adjusted(0, 0, 0, controls_->isVisible() ? -controls_->height() : 0);
  // A frame is fitted to the stage with its proportions kept: 1920 x 1080 in a stage of 1000 x 800
  // becomes 1000 x 562. The backdrop keeps its own size, and is painted only once the controls
  // show, so that it does not lie behind the loading notice.
  const QSize content =
      frame_.isNull() ? backdrop_.size() : frame_.size().scaled(stage.size(), Qt::KeepAspectRatio);
  QRect target({}, content);
  target.moveCenter(stage.center());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!frame_.isNull())
    painter.drawImage(target, frame_);
  else if (!backdrop_.isNull() && controls_->isVisible())
    backdrop_.paint(painter, target);
}

void MovieView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape)
    emit closeRequested();
  else if (event->key() == Qt::Key_Space)
    emit playPauseRequested();
  else
    QWidget::keyPressEvent(event);
}

}  // namespace zerb
