// Plays media for a list: asks the agent for a stream, waits for its answer, shows the player and
// tells the agent when that has closed.
#pragma once

#include <QPointer>

#include "agent/virtual_channel_handler.h"
#include "platform/timer.h"
#include "screens/files/movie_player.h"
#include "ui/progress_hud.h"
#include "ui/view_controller.h"

namespace zerb {

// A member of the list that it plays for.
class MediaPlayback : private QObject, public VCMovieDelegate {
 public:
  explicit MediaPlayback(ui::ViewController& list) : list_(list) {}

  void playLocalFile(const QString& path);
  // Blocks the window until the agent answers, or for 18 seconds.
  void requestStream(const std::string& remotePath);
  // Gives up a request that is still unanswered.
  void stopWaiting();
  void closePlayer();

  void launchMoviePlayer(const MovieStream& stream, std::int32_t seqid) override;

 private:
  std::shared_ptr<ZerbMoviePlayer> presentPlayer();

  ui::ViewController& list_;
  std::int32_t seqID_ = 0;  // of the outstanding request; 0 for none
  QPointer<ZerbMoviePlayer> player_;
  platform::Timer timeout_;
  ui::ProgressHud blockingSpinner_;
};

}  // namespace zerb
