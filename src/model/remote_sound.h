// When the remote computer's sound plays on the device: from the first block of a session until the
// session's screen goes away.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "model/audio_controller.h"

namespace zerb {

// While it exists, arriving sound starts its output. It must outlive every session. Any thread may
// call it; starts and stops reach the output in the order in which they were made.
class RemoteSound {
 public:
  enum class Interruption { Ends = 0, Begins = 1 };

  RemoteSound();
  ~RemoteSound();

  // Creates the output, once, unless gSoundQualityPref says that sound is off.
  void initSoundDriver();

  void enableRDPSound();
  void pauseRDPSound();

  // Something else needs the device. What was playing resumes afterwards.
  void audioInterruptionListenerCallback(Interruption state);

  // At termination: gives up the device for good.
  void cleanupSoundOutput();

  bool soundOutputIsRunning() const;

 private:
  // True when sound was off and is now on.
  bool setEnabled(bool enabled);

  mutable std::mutex mutex_;
  std::unique_ptr<AudioController> mainAudioController_;
  bool mainAudioControllerInited_ = false;
  bool soundEnabled_ = false;
  bool audioPaused_ = false;
};

// What the session's view does when sound starts: it repaints less often, leaving the time to the
// sound. The view sets it; any thread may call it.
void setRepaintSlowDown(std::function<void()> slowDown);

// Looks at the network again and stores what it finds in gConnectedToNetwork.
int getConnectedToNetworkStatus();

}  // namespace zerb
