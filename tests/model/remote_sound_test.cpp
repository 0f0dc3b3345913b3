#include "model/remote_sound.h"

#include <gmock/gmock.h>

#include <thread>

#include "desktop/connect_settings.h"
#include "desktop/connection_flags.h"
#include "rdp/channels/sound_ring.h"
#include "support/temp_dir.h"

namespace zerb::test {
namespace {

using enum RemoteSound::Interruption;

class RemoteSoundTest : public testing::Test {
 protected:
  ~RemoteSoundTest() override { gSoundQualityPref = kSoundMedium; }

  ScopedEnv noDevice{"PULSE_SERVER", "unix:/nonexistent"};
  RemoteSound sound;
};

TEST_F(RemoteSoundTest, TheOutputExistsFromTheFirstSessionWithSoundUntilTermination) {
  gSoundQualityPref = kSoundOff;
  sound.initSoundDriver();
  startDeviceSound();
  EXPECT_FALSE(sound.soundOutputIsRunning());

  gSoundQualityPref = kSoundAutomatic;
  gConnectedToNetwork = -1;
  sound.initSoundDriver();
  EXPECT_NE(gConnectedToNetwork, -1);
  EXPECT_FALSE(sound.soundOutputIsRunning());
  startDeviceSound();
  sound.initSoundDriver();
  EXPECT_TRUE(sound.soundOutputIsRunning());
  sound.pauseRDPSound();
  EXPECT_FALSE(sound.soundOutputIsRunning());

  sound.cleanupSoundOutput();
  sound.initSoundDriver();
  startDeviceSound();
  EXPECT_FALSE(sound.soundOutputIsRunning());
}

TEST_F(RemoteSoundTest, AfterAnInterruptionOnlyWhatWasPlayingResumes) {
  sound.initSoundDriver();
  for (const bool playing : {true, false}) {
    if (playing) sound.enableRDPSound();
    sound.audioInterruptionListenerCallback(Begins);
    EXPECT_FALSE(sound.soundOutputIsRunning());
    sound.audioInterruptionListenerCallback(Ends);
    EXPECT_EQ(sound.soundOutputIsRunning(), playing);
    sound.pauseRDPSound();
  }
}

TEST_F(RemoteSoundTest, EveryStartSlowsTheRepaintsOnce) {
  int slowDowns = 0;
  setRepaintSlowDown([&] { ++slowDowns; });
  sound.initSoundDriver();
  sound.enableRDPSound();
  sound.enableRDPSound();
  EXPECT_EQ(slowDowns, 1);
  sound.audioInterruptionListenerCallback(Begins);
  sound.audioInterruptionListenerCallback(Ends);
  EXPECT_EQ(slowDowns, 2);
  sound.pauseRDPSound();
  sound.audioInterruptionListenerCallback(Ends);
  EXPECT_EQ(slowDowns, 2);
  startDeviceSound();
  EXPECT_EQ(slowDowns, 3);
  sound.pauseRDPSound();
  setRepaintSlowDown({});
}

TEST_F(RemoteSoundTest, RacingStartsAndStopsLeaveTheOutputInStep) {
  sound.initSoundDriver();
  for (int round = 0; round < 200; ++round) {
    std::thread session(startDeviceSound);
    sound.pauseRDPSound();
    session.join();
    startDeviceSound();
    ASSERT_TRUE(sound.soundOutputIsRunning());
    sound.pauseRDPSound();
    ASSERT_FALSE(sound.soundOutputIsRunning());
  }
}

}  // namespace
}  // namespace zerb::test
