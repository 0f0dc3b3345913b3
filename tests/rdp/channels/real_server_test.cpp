// The channels against a real server and its channel service.
#include "channel_test.h"
#include "rdp/channels/sound_ring.h"
#include "support/agent_relay.h"
#include "support/desktop_servers.h"
#include "support/rdp_client.h"

namespace zerb::test {
namespace {

using From = ChannelTranscript::From;
using testing::Contains;
using testing::StartsWith;

class RealChannels : public ChannelTest {
 protected:
  // Being in the base class, it exists before the servers that derived classes and tests create,
  // and outlives them.
  TrustedAuthority trusted_;
};

class WatchedChannels : public RealChannels {
 protected:
  // The first `count` or more, in hexadecimal.
  std::vector<std::string> awaitMessages(const std::string& channel, From from, size_t count) {
    const ChannelTranscript& transcript = relay_.transcript();
    // A timeout is recorded without ending the test. The messages that did arrive are still
    // returned, so the caller's matcher shows how far the exchange came.
    EXPECT_TRUE(waitUntil([&] { return transcript.messages(channel, from).size() >= count; }))
        << channel << server_.channelLog();
    // Read again after the wait, so there may be more than `count` by now. An exact matcher in a
    // test thus also claims that nothing further has come.
    std::vector<std::string> messages = transcript.messages(channel, from);
    for (std::string& message : messages) message = toHex(asBytes(message));
    return messages;
  }

  // The order of these members matters, since the relay needs the port and certificate of a
  // running server and refers to the agent. The tests compare the first bytes of messages, and
  // this server is told not to compress.
  RdpServer server_{{.bulkCompression = false, .channels = true}};
  ScriptedAgent agent_;
  AgentRelay relay_{server_.port(), server_.certificate(), agent_};
};

TEST_F(WatchedChannels, ADefaultSessionCompletesItsHandshakes) {
  gSoundQualityPref = kSoundOff;  // as on a new installation
  // The client connects to the relay instead of the server, which is how its messages get into the
  // transcript.
  RdpClient client(rdpSettings(relay_.port()));
  // The server goes beyond its announce only once it has accepted our answers.
  EXPECT_THAT(awaitMessages("rdpdr", From::Server, 4),
              testing::UnorderedElementsAre(StartsWith("72446e49"), StartsWith("72445053"),
                                            StartsWith("72444343"), StartsWith("72444c55")));
  // The order of the client's answers is fixed, while the server's messages above are accepted in
  // any order.
  EXPECT_THAT(awaitMessages("rdpdr", From::Client, 3),
              ElementsAre(StartsWith("72444343"), StartsWith("72444e43"), StartsWith("72445043")));
  EXPECT_THAT(awaitMessages("cliprdr", From::Server, 2),
              ElementsAre(StartsWith("07"), StartsWith("01")));
  // The match is exact: with sound off and dynamic channels not switched on, neither rdpsnd nor
  // DRDYNVC may be requested.
  EXPECT_THAT(relay_.transcript().names(), ElementsAre("rdpdr", "cliprdr", "ZERBB", "VIDBST"));
  EXPECT_EQ(client.disconnect(), kRdpEnded);
  EXPECT_EQ(gRDP_Err_String(), "");
}

TEST_F(WatchedChannels, DynamicChannelsAgreeOnAVersionWhenSwitchedOn) {
  // Set before the client exists, because its constructor already connects.
  gChannelSwitches.EnableDVchannel = true;
  RdpClient client(rdpSettings(relay_.port()));
  EXPECT_THAT(awaitMessages("DRDYNVC", From::Client, 1), Contains("50000200"));
  EXPECT_TRUE(client.waitForPicture());
  EXPECT_EQ(client.disconnect(), kRdpEnded);
  EXPECT_EQ(gRDP_Err_String(), "");
}

// This server drops a client that sends in the clear or with a wrong signature.
TEST_F(RealChannels, SoundArrivesUnderStandardSecurityAndCompression) {
  // This test has a server of its own and no relay, so it judges by what the sound device would
  // receive.
  RdpServer server({.security = RdpOptions::Security::High, .channels = true});
  gSoundQualityPref = kSoundHigh;
  RdpClient client(rdpSettings(server.port()));
  std::vector<int16_t> heard(4096);
  // The ring stays silent until about half a second is waiting. Each attempt therefore plays more
  // sound and pulls again, until the first sample is no longer 0.
  EXPECT_TRUE(waitUntil([&] {
    server.playSound(std::vector<int16_t>(8192, 1234));
    gSndBuf1.audioQOutputCallback(heard);
    return heard[0] != 0;
  })) << server.channelLog();
  EXPECT_THAT(heard, testing::Each(1234));
  EXPECT_EQ(client.disconnect(), kRdpEnded);
  EXPECT_EQ(gRDP_Err_String(), "");
}

}  // namespace
}  // namespace zerb::test
