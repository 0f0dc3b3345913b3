#include "model/remote_sound.h"

#include "desktop/connect_settings.h"
#include "desktop/connection_flags.h"
#include "model/device_queries.h"
#include "rdp/channels/sound_ring.h"

namespace zerb {

RemoteSound::RemoteSound() {
  setSoundStarter([this] { enableRDPSound(); });
}

RemoteSound::~RemoteSound() {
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
  const std::lock_guard lock(mutex_);
  setEnabled(true);
}

void RemoteSound::pauseRDPSound() {
  const std::lock_guard lock(mutex_);
  setEnabled(false);
}

void RemoteSound::audioInterruptionListenerCallback(Interruption state) {
  const std::lock_guard lock(mutex_);
  if (state == Interruption::Begins) {
    audioPaused_ = audioPaused_ || soundEnabled_;
    setEnabled(false);
  } else if (std::exchange(audioPaused_, false)) {
    setEnabled(true);
  }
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

void RemoteSound::setEnabled(bool enabled) {
  if (std::exchange(soundEnabled_, enabled) == enabled || !mainAudioController_) return;
  if (enabled) {
    mainAudioController_->startSoundOutput();
  } else {
    mainAudioController_->stopSoundOutput();
  }
}

int getConnectedToNetworkStatus() {
  return gConnectedToNetwork = ConnectionManagerHelper::connectedToNetwork();
}

}  // namespace zerb
