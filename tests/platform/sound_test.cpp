/*
 * Plays sounds to a sound server of the test's own and judges them by what that server recorded.
 * Each scenario sets PULSE_SERVER before it makes any sound, runs in a child process and reports
 * through its exit code.
 */
#include "platform/sound.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include "platform/main_thread.h"
#include "support/qt/screen_test.h"
#include "support/session_services.h"

namespace zerb::platform {
namespace {

// A process finds its sound server only once, so each test runs in a process of its own.
void expectSuccessInOwnProcess(bool (*scenario)()) {
  // In this style the child runs the test program anew up to the statement below, instead of going
  // on from a fork, so it inherits no threads and no connection to a sound server.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(scenario() ? 0 : 1), testing::ExitedWithCode(0), "");
}

// Whether the recording holds a good stretch of the counting pattern, sample for sample.
bool holdsCountingRun(const std::vector<int16_t>& samples) {
  // Counts steps of exactly one and starts again at any break. The cast lets 32767 be followed by
  // -32768, and the loop stops at 6000 so that a later break cannot undo the result.
  int run = 0;
  for (std::size_t index = 1; index < samples.size() && run < 6000; ++index) {
    run = samples[index] == static_cast<int16_t>(samples[index - 1] + 1) ? run + 1 : 0;
  }
  return run >= 6000;
}

TEST(SoundDeathTest, PlaysWhatTheSourceGivesWithoutTheMainThread) {
  expectSuccessInOwnProcess([] {
    test::SoundServer server(22050);
    const test::ScopedEnv address("PULSE_SERVER", server.socketAddress());
    server.startRecording();
    std::atomic<bool> misused = false;
    std::atomic<bool> stopped = false;
    SoundOutput output({}, [&, next = uint16_t{0}](std::span<int16_t> samples) mutable {
      if (isMainThread() || stopped) misused = true;
      for (int16_t& sample : samples) sample = static_cast<int16_t>(next++);
    });
    output.start();
    output.stop();
    // A stopped output must be able to start again.
    output.start();
    const bool heard = test::waitUntil([&] { return holdsCountingRun(server.recorded()); });
    output.stop();
    // Set only once stop() has returned, so any call of the source after that counts as misuse.
    stopped = true;
    const bool ended = test::waitUntil([&] { return server.recorded().back() == 0; });
    return heard && ended && !misused;
  });
}

TEST(SoundDeathTest, AShortSoundIsHeard) {
  expectSuccessInOwnProcess([] {
    test::SoundServer server(22050);
    const test::ScopedEnv address("PULSE_SERVER", server.socketAddress());
    server.startRecording();
    playShortSound("CameraShutter");
    return test::waitUntil([&] {
      return std::ranges::any_of(server.recorded(), [](int16_t sample) { return sample > 3000; });
    });
  });
}

TEST(SoundDeathTest, WithoutADeviceItIsSilentAndNothingFails) {
  expectSuccessInOwnProcess([] {
    const test::ScopedEnv address("PULSE_SERVER", "unix:/nonexistent");
    playShortSound("tock");
    SoundOutput output({}, [](std::span<int16_t>) {});
    output.start();
    // The output counts as running even though no server can be reached.
    return output.isRunning();
  });
}

}  // namespace
}  // namespace zerb::platform
