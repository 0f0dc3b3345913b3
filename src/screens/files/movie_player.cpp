/*
 * Drives a QMediaPlayer and passes its frames, position and state on to a MovieView, whose buttons
 * and slider steer the player in return. A stream takes a detour: the player reads from a proxy on
 * this device, which exchanges bytes with the agent through the video channel. However playback
 * ends, the way out is moviePlayBackDidFinish, then viewWillDisappear, which frees the player and
 * the proxy and sends the finishing signal. failed_ and finished_ keep late or repeated events
 * from acting twice.
 */
#include "screens/files/movie_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

#include "agent/video_boost_data_handler.h"
#include "model/local_file_manager.h"
#include "p2p/proxy/video_boost_proxy.h"
#include "platform/strings.h"
#include "platform/web_proxy.h"
#include "screens/files/movie_view.h"
#include "ui/alert.h"

namespace zerb {

// Covers a player that is destroyed without having disappeared first; after a normal end there is
// nothing left to stop.
ZerbMoviePlayer::~ZerbMoviePlayer() {
  stopPlayback();
}

QWidget* ZerbMoviePlayer::loadView() {
  auto* view = new MovieView;
  connect(view, &MovieView::closeRequested, this, &ZerbMoviePlayer::moviePlayBackDidFinish);
  return view;
}

MovieView& ZerbMoviePlayer::movieView() {
  // The cast holds because loadView creates nothing but a MovieView.
  return *static_cast<MovieView*>(view());
}

void ZerbMoviePlayer::playFile(const QString& path) {
  movieView().showIndicator(
      localized("FILE_BROWSER_LOAD_MULTIMEDIA", {QFileInfo(path).fileName()}));
  if (LocalFileManager::isSupportedAudioExtension(path)) movieView().showBackdrop();
  playMovie(QUrl::fromLocalFile(path));
}

void ZerbMoviePlayer::playStream(const QString& streamPath) {
  auto& channel = VideoBoostDataHandler::sharedInstance();
  proxy_ = std::make_shared<VideoBoostProxy>(
      [&channel](ByteSpan bytes) { return channel.VC_Send_vidbst_adaptor(bytes); });
  // Port 0 means that the proxy has nothing to listen on, so no URL could reach it.
  if (proxy_->port() == 0) return reportFailure();
  // The receiver keeps its own reference to the proxy, so a frame cannot arrive at a deleted one.
  // stopPlayback has to clear the receiver to release it.
  channel.setReceiver(
      [proxy = proxy_](ByteSpan frame) { proxy->handleIncomingVidBstChannelCommands(frame); });
  // Lives to the end of the function, and so spans the setSource and play calls in playMovie.
  const platform::WebProxySuspension direct;
  playMovie(QUrl("http://127.0.0.1:" + QString::number(proxy_->port()) + '/' + streamPath));
}

void ZerbMoviePlayer::playMovie(const QUrl& url) {
  MovieView* view = &movieView();
  // The audio output and the sink are children of the player, so deleting the player in
  // stopPlayback takes them along.
  player_ = new QMediaPlayer(this);
  if (!QMediaDevices::audioOutputs().isEmpty()) player_->setAudioOutput(new QAudioOutput(player_));
  auto* sink = new QVideoSink(player_);
  player_->setVideoSink(sink);

  const auto showFrame = [view](const QVideoFrame& frame) {
    if (frame.isValid()) view->setFrame(frame.toImage());
  };
  // Queued, because the first conversion starts the graphics driver, and the player gives up on the
  // movie when handing a frame over takes that long.
  connect(sink, &QVideoSink::videoFrameChanged, view, showFrame, Qt::QueuedConnection);
  const auto showProgress = [this, view] {
    view->setProgress(player_->position(), player_->duration());
  };
  connect(player_, &QMediaPlayer::positionChanged, player_, showProgress);
  connect(player_, &QMediaPlayer::durationChanged, player_, showProgress);
  connect(player_, &QMediaPlayer::playbackStateChanged, view,
          [view](auto state) { view->setPlaying(state == QMediaPlayer::PlayingState); });
  // Queued, because either may end the player, which must not happen inside its own signal.
  connect(player_, &QMediaPlayer::mediaStatusChanged, this,
          &ZerbMoviePlayer::moviePlayerLoadStateChanged, Qt::QueuedConnection);
  connect(player_, &QMediaPlayer::errorOccurred, this, &ZerbMoviePlayer::reportFailure,
          Qt::QueuedConnection);
  connect(view, &MovieView::seekRequested, player_, &QMediaPlayer::setPosition);
  connect(view, &MovieView::playPauseRequested, player_, [player = player_] {
    if (player->playbackState() == QMediaPlayer::PlayingState)
      player->pause();
    else
      player->play();
  });

  // The source is set only after all connections are made, so that no early status or error is
  // missed.
  player_->setSource(url);
  player_->play();
  view->setFocus();
}

void ZerbMoviePlayer::moviePlayerLoadStateChanged() {
  // The call is queued, so the player may be gone by now, or an alert may be open that the
  // controls must not disturb. The status is read afresh and can be newer than the one that was
  // signalled.
  if (!player_ || failed_) return;
  switch (player_->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia: return movieView().showControls();
    case QMediaPlayer::EndOfMedia: return moviePlayBackDidFinish();
    case QMediaPlayer::InvalidMedia: return reportFailure();
    default: return;
  }
}

void ZerbMoviePlayer::reportFailure() {
  // One bad file can be reported both as InvalidMedia and through errorOccurred; only the first
  // report opens an alert.
  if (finished_ || std::exchange(failed_, true)) return;
  hideIndicator();
  auto* alert =
      new ui::Alert(localized("VIDEO_BOOST_INVALID_FILE_TITLE"),
                    localized("VIDEO_BOOST_INVALID_FILE"), {localized("LABEL_FOR_OK")}, this);
  alert->onClicked([this](int) { moviePlayBackDidFinish(); });
  alert->show();
}

void ZerbMoviePlayer::hideIndicator() {
  movieView().hideIndicator();
}

void ZerbMoviePlayer::moviePlayBackDidFinish() {
  if (!finished_) dismissModalViewController();
}

void ZerbMoviePlayer::viewWillDisappear(bool) {
  // Set before anything else, so that a second disappearance neither stops nor signals again, and
  // a late error opens no alert.
  if (std::exchange(finished_, true)) return;
  stopPlayback();
  emit mediaPlaybackDidFinish();
}

void ZerbMoviePlayer::stopPlayback() {
  // The proxy goes first, so that the player is not left waiting for data.
  if (proxy_) {
    VideoBoostDataHandler::sharedInstance().setReceiver(nullptr);
    std::exchange(proxy_, nullptr)->stop();
  }
  // Cut off first, so that signals sent while the player is being destroyed reach neither the view
  // nor this screen.
  if (player_) player_->disconnect();
  delete std::exchange(player_, nullptr);
}

}  // namespace zerb
