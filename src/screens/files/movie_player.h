// The modal screen that plays a media file of this device, or one that the agent streams through
// the local video proxy.
#pragma once

#include <QUrl>
#include <memory>

#include "ui/view_controller.h"

class QMediaPlayer;

namespace zerb {

class MovieView;
class VideoBoostProxy;

// Present it, then call one of the two play functions. It dismisses itself at the end.
class ZerbMoviePlayer : public ui::ViewController {
  Q_OBJECT

 public:
  ~ZerbMoviePlayer() override;

  void playFile(const QString& path);
  // `streamPath` is the agent's. Whatever it says, only the local proxy is asked for it.
  void playStream(const QString& streamPath);

  // Says that the media cannot be played, and closes once the user has read it.
  void reportFailure();
  // Takes the spinner, its text and its button away.
  void hideIndicator();
  void moviePlayBackDidFinish();

 signals:
  // Sent once, when the screen goes away.
  void mediaPlaybackDidFinish();

 private:
  QWidget* loadView() override;
  void viewWillDisappear(bool animated) override;

  MovieView& movieView();
  void playMovie(const QUrl& url);
  void moviePlayerLoadStateChanged();
  void stopPlayback();

  std::shared_ptr<VideoBoostProxy> proxy_;
  QMediaPlayer* player_ = nullptr;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace zerb
