// The remote computer's sound, from a real server through the built program to a sound server.
#include <gmock/gmock.h>

#include <cmath>
#include <csignal>
#include <numbers>

#include "base/clock.h"
#include "model/settings_access.h"
#include "support/agent_relay.h"
#include "support/app/app_test.h"
#include "support/app/running_program.h"
#include "support/session_services.h"

namespace zerb::test {
namespace {

using From = ChannelTranscript::From;

constexpr int kServerRate = 44100;
constexpr int kDeviceRate = 22050;
constexpr double kRadiansASecond = 2 * std::numbers::pi * 1000;

// One second of 1 kHz on the left, and the silence that pushes it through.
std::vector<int16_t> tone() {
  std::vector<int16_t> samples(2 * kServerRate * 2);
  for (int frame = 0; frame < kServerRate; ++frame)
    samples[2 * frame] = int16_t(20000 * std::sin(kRadiansASecond * frame / kServerRate));
  return samples;
}

// In a sine of a given pitch, each sample follows from the two before it.
int longestUnbrokenTone(const std::vector<int16_t>& samples) {
  const double factor = 2 * std::cos(kRadiansASecond / kDeviceRate);
  int run = 0;
  int longest = 0;
  for (size_t left = 4; left + 1 < samples.size(); left += 2) {
    const bool follows =
        std::abs(factor * samples[left - 2] - samples[left - 4] - samples[left]) < 6;
    const bool sounds =
        std::abs(samples[left] - samples[left - 2]) + std::abs(samples[left]) > 4000;
    run = follows && sounds && samples[left + 1] == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// The numbers in the messages of this type, which lie at `offset`.
std::string blockNumbers(const std::vector<std::string>& messages, char type, size_t offset) {
  std::string numbers;
  for (const std::string& message : messages) {
    if (message[0] == type) numbers += message.at(offset);
  }
  return numbers;
}

TEST(RemoteSoundInTheProgram, AToneIsPlayedWithoutGapsAndEveryBlockIsConfirmedOnce) {
  const TestProfile profile;
  settleProfile({});
  ConnectionManagerHelper::setSettingsItem("3", setting::kSoundQuality, false);
  const TrustedAuthority trusted;
  RdpServer server({.bulkCompression = false, .channels = true});
  ScriptedAgent agent;
  const AgentRelay relay(server.port(), server.certificate(), agent);
  SoundServer speaker(kDeviceRate);
  const ScopedEnv speakerAddress("PULSE_SERVER", speaker.socketAddress());
  speaker.startRecording();

  // With any other audio mode the file would override the level.
  const TempDir folder;
  const std::string file = folder.write(
      "desk.rdp", "full address:s:127.0.0.1\nserver port:i:" + std::to_string(relay.port()) +
                      "\nusername:s:ada\ntessaravund password:s:secret"
                      "\ndesktopwidth:i:640\ndesktopheight:i:480\naudiomode:i:-1\n");
  RunningProgram program(profile.path(), {file});
  const auto messages = [&](From from) { return relay.transcript().messages("rdpsnd", from); };
  ASSERT_TRUE(waitUntil([&] { return !messages(From::Client).empty(); }))
      << program.process().output() << server.channelLog();

  // A machine that is busy enough can starve the sound server, so there is more than one try.
  const auto heardWhole = [&] {
    return longestUnbrokenTone(speaker.recorded()) > kDeviceRate - 10;
  };
  for (int attempt = 0; attempt < 5 && !heardWhole(); ++attempt) {
    server.playSound(tone());
    (void)test::waitUntil(heardWhole, 6s);
  }
  EXPECT_TRUE(heardWhole()) << longestUnbrokenTone(speaker.recorded()) << server.channelLog();

  const auto announced = [&] { return blockNumbers(messages(From::Server), 2, 8); };
  EXPECT_GT(announced().size(), 10u);
  EXPECT_TRUE(waitUntil([&] { return blockNumbers(messages(From::Client), 5, 6) == announced(); }));

  program.process().signal(SIGTERM);
  EXPECT_EQ(program.process().wait(), 0);
}

}  // namespace
}  // namespace zerb::test
