/*
 * Runs one stream request at a time for a list: the request goes out on the virtual channel, and
 * the answer comes back through launchMoviePlayer. The sequence number in seqID_ ties the two
 * together. Local files skip the request and go straight to a presented player.
 */
#include "screens/files/media_playback.h"

#include "base/log.h"
#include "model/counters.h"
#include "platform/strings.h"
#include "screens/files/file_actions.h"

namespace zerb {
namespace {

constexpr auto kAnswerTimeout = 18s;

}  // namespace

void MediaPlayback::playLocalFile(const QString& path) {
  presentPlayer()->playFile(path);
}

void MediaPlayback::requestStream(const std::string& remotePath) {
  blockingSpinner_.setLabelText(localized("PLEASE_WAIT_TEXT"));
  blockingSpinner_.show();
  timeout_.start(kAnswerTimeout, [this] {
    stopWaiting();
    files::showNotice("NO_INTERNET_CONNECTION_OR_ERROR_RETRIEVING_TITLE",
                      "NO_INTERNET_CONNECTION_OR_ERROR_RETRIEVING");
  });
  auto& channel = VirtualChannelHandler::sharedInstance();
  channel.setDelegateForVCType(this, CLIENT_VIDEOPLAYBACK);
  seqID_ = channel.VC_sendString(CLIENT_VIDEOPLAYBACK, remotePath);
}

void MediaPlayback::stopWaiting() {
  // Zero makes launchMoviePlayer drop an answer that comes after the timeout or after the request
  // was given up.
  seqID_ = 0;
  timeout_.stop();
  blockingSpinner_.hide(false);
}

void MediaPlayback::closePlayer() {
  if (player_) player_->moviePlayBackDidFinish();
}

void MediaPlayback::launchMoviePlayer(const MovieStream& stream, int32_t seqid) {
  // Only the latest request counts: when request 8 has followed request 7, the answer to 7 is
  // dropped.
  if (seqID_ == 0 || seqid != seqID_) return;
  stopWaiting();
  const std::shared_ptr<ZerbMoviePlayer> player = presentPlayer();
  // The player is presented even for a refused stream, because it shows the failure alert itself.
  if (!stream.playable) return player->reportFailure();
  Counters::increment("application.stats.videostreaming");
  player->playStream(QString::fromStdString(stream.url));
}

std::shared_ptr<ZerbMoviePlayer> MediaPlayback::presentPlayer() {
  auto player = std::make_shared<ZerbMoviePlayer>();
  connect(player.get(), &ZerbMoviePlayer::mediaPlaybackDidFinish, [] {
    logDebug("media playback did finish");
    VirtualChannelHandler::sharedInstance().VC_sendString(CLIENT_VIDEOSTOP, "no_url_needed");
  });
  player_ = player.get();
  list_.presentModalViewController(player);
  return player;
}

}  // namespace zerb
