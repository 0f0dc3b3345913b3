/*
 * Starts and stops the output of remote sound. Requests to enable, pause or interrupt it meet in
 * setEnabled(), which changes the state under mutex_ and reports whether sound has just been
 * turned on. Only then is the repaint hook called, after that lock is released. initSoundDriver()
 * makes the controller that does the output; without one, only the wanted state is recorded.
 */
#include "model/remote_sound.h"

#include "desktop/connect_settings.h"
#include "desktop/connection_flags.h"
#include "model/device_queries.h"
#include "rdp/channels/sound_ring.h"

namespace zerb {
namespace {

std::mutex slowDownMutex;
std::function<void()> repaintSlowDown;

void slowDownRVRefreshTimer() {
  std::function<void()> slowDown;
  {
    const std::lock_guard lock(slowDownMutex);
    // Copied under the lock and called without it, so the hook may itself call
    // setRepaintSlowDown() without a deadlock.
    slowDown = repaintSlowDown;
  }
  if (slowDown) slowDown();
}

}  // namespace

void setRepaintSlowDown(std::function<void()> slowDown) {
  const std::lock_guard lock(slowDownMutex);
  repaintSlowDown = std::move(slowDown);
}

RemoteSound::RemoteSound() {
  setSoundStarter([this] { enableRDPSound(); });
}

RemoteSound::~RemoteSound() {
  // The starter captures this object, so it must not stay set after it.
  setSoundStarter({});
}

void RemoteSound::initSoundDriver() {
  const std::lock_guard lock(mutex_);
  if (mainAudioControllerInited_ || gSoundQualityPref == kSoundOff) return;
  if (gSoundQualityPref == kSoundAutomatic) getConnectedToNetworkStatus();
  mainAudioController_ = std::make_unique<AudioController>();
  mainAudioControllerInited_ = true;
  // Sound that came while there was no output must not keep the next from starting it.
  soundEnabled_ = false;
}

void RemoteSound::enableRDPSound() {
  bool started = false;
  {
    const std::lock_guard lock(mutex_);
    started = setEnabled(true);
  }
  if (started) slowDownRVRefreshTimer();
}

void RemoteSound::pauseRDPSound() {
  const std::lock_guard lock(mutex_);
  setEnabled(false);
}

void RemoteSound::audioInterruptionListenerCallback(Interruption state) {
  bool started = false;
  {
    const std::lock_guard lock(mutex_);
    if (state == Interruption::Begins) {
      // A second beginning finds sound already off; keeping the earlier value remembers that it
      // was on, so the end still restarts it.
      audioPaused_ = audioPaused_ || soundEnabled_;
      setEnabled(false);
    } else if (std::exchange(audioPaused_, false)) {
      started = setEnabled(true);
    }
  }
  if (started) slowDownRVRefreshTimer();
}

void RemoteSound::cleanupSoundOutput() {
  const std::lock_guard lock(mutex_);
  mainAudioController_.reset();
  mainAudioControllerInited_ = true;
}

bool RemoteSound::soundOutputIsRunning() const {
  const std::lock_guard lock(mutex_);
  return mainAudioController_ && mainAudioController_->soundOutputIsRunning();
}

// The caller must hold mutex_. When nothing changes this returns false, so a repeated enable
// neither starts the output twice nor slows repainting again.
bool RemoteSound::setEnabled(bool enabled) {
  if (std::exchange(soundEnabled_, enabled) == enabled) return false;
  if (!mainAudioController_) return enabled;
  if (enabled) {
    mainAudioController_->startSoundOutput();
  } else {
    mainAudioController_->stopSoundOutput();
  }
  return enabled;
}

int getConnectedToNetworkStatus() {
  return gConnectedToNetwork = ConnectionManagerHelper::connectedToNetwork();
}

}  // namespace zerb
