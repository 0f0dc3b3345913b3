// Dynamic channels and their plug-ins, all of which are switched on here.
#include "base/text.h"
#include "channel_test.h"
#include "rdp/channels/dynamic_channel.h"

namespace zerb::test {
namespace {

using namespace channels;

// Close and player calls are noted as text in the order in which they come. A poll leaves no note.
struct FakeMedia : ChannelHooks {
  void client_sndin_close() override { calls.push_back("close"); }
  void client_sndin_poll(dynvc_channel& channel, uint32_t) override {
    // The exchange empties `captured`, so what a test puts there goes out at one poll only. It is
    // passed on whole, and splitting it is left to the channel.
    channel.send(ByteWriter().bytes(std::exchange(captured, {})));
  }
  bool tsmm_client_player(MediaOperation operation, MediaPlayerSlots&, ByteSpan argument,
                          uint32_t playerId, uint32_t streamId) override {
    // "6: 10 5 38" reads as operation 6 for player 10 and stream 5 with an argument of 38 bytes.
    // The content of the argument is not recorded, only its size.
    calls.push_back(
        stringPrintf("%d: %u %u %zu", int(operation), playerId, streamId, argument.size()));
    // With true, the topology and format queries are answered with 1. Without these hooks they are
    // answered with 0.
    return true;
  }

  Bytes captured;
  std::vector<std::string> calls;
};

// The header is hexadecimal text that holds the command byte and the channel id. The name follows
// as hexadecimal and ends in a zero byte: `create("1001", "PNP")` gives "1001504e5000".
std::string create(const char* header, std::string_view name) {
  return header + toHex(asBytes(name)) + "00";
}

// A message about the presentation whose player id is 10, on channel 1.
std::string media(uint32_t function, const std::string& fields = "") {
  // After the function come the 16 bytes that identify the presentation. As four numbers they are
  // 1, 2, 3 and 4, which add up to the 10 that the player is given.
  return "3001 00000040 09000000" + toHex(ByteWriter().u32le(function).span()) +
         "01000000 02000000 03000000 04000000" + fields;
}

// Both types are 16 bytes long and differ in the first four only, which is enough to make
// operation 9 of one and operation 8 of the other.
const std::string kAudioType = "61756473 00001000 800000aa 00389b71";
const std::string kVideoType = "76696473 00001000 800000aa 00389b71";

class Dynamic : public ChannelTest {
 protected:
  // Only switches are set here. Each test calls `start()` or `open()` itself and can still change
  // a switch before that.
  Dynamic() {
    gChannelSwitches.EnableDVchannel = true;
    gChannelSwitches.dynamicPlugins = kPluginAudioInput | kPluginPlugAndPlay | kPluginMultimedia;
  }
  // `layer` belongs to the base class and would outlive `fake`, whose reference it may have been
  // given at the start. It therefore has to go first.
  ~Dynamic() override { layer.reset(); }

  void expect(const std::vector<Exchange>& exchanges) { expectExchanges("DRDYNVC", exchanges); }

  // As channel 1.
  void open(std::string_view name, ChannelHooks& hooks = ChannelHooks::none()) {
    // The last four bytes of the answer are the status: zeros for a channel that was created,
    // ffffffff for one that was refused.
    start(hooks);
    expect({{"create", create("1001", name), {"1001 00000000"}}});
  }

  FakeMedia fake;
};

// Versions 1 and 2 are answered with their own number, and version 3 gets no answer. A create is
// answered even when no plug-in can take it, with the status of a refusal.
TEST_F(Dynamic, WithoutPlugInsOnlyTheVersionIsAgreed) {
  gChannelSwitches.dynamicPlugins = 0;
  start();
  expect({
      {"version 1", "5000 0100", {"5000 0100"}},
      {"version 2", "5400 0200 0100 0200 0300 0400", {"5000 0200"}},
      {"version 3", "5000 0300", {}},
      {"create", create("1001", "AUDIO_INPUT"), {"1001 ffffffff"}},
      {"unknown command", "6001", {}},
  });
}

// The exchanges share one session, so their order matters: channel 1 must still be open for "id in
// use". A requested name may be the beginning of a known one ("PNP") but may not run past it
// ("PNPDRX"). Ids may arrive in one, two or four bytes, as the low bits of the command byte tell,
// and are answered in one.
TEST_F(Dynamic, ChannelsAreCreatedByNameAndClosed) {
  // Five numbers of four bytes each. The first, 0x14, equals the 20 bytes that they take together.
  const std::string version = "14000000 65000000 01000000 05000000 01000000";
  open("AUDIO_INPUT", fake);
  expect({
      {"id in use", create("1001", "PNPDR"), {"1001 ffffffff"}},
      {"id too large", create("112800", "PNPDR"), {"1028 ffffffff"}},
      {"unknown name", create("1002", "URBDRC"), {"1002 ffffffff"}},
      {"longer name", create("1002", "PNPDRX"), {"1002 ffffffff"}},
      {"unterminated name", "1002 504e504452", {"1002 ffffffff"}},
      {"no id", "1202", {}},
      {"start of a name", create("1202000000", "PNP"), {"1002 00000000"}},
      {"version", "3002 14000000 65000000 09000000", {"3002" + version}},
      {"another packet", "3002 08000000 66000000", {}},
      {"file redirector", create("1003", "FileRedirectorChannel"), {"1003 00000000"}},
      {"its data", "3003 14000000 65000000", {}},
      {"close", "4002", {"4002"}},
      {"data after close", "3002 14000000 65000000", {}},
      {"close", "4001", {"4001"}},
      {"close again", "4001", {"4001"}},
      {"close out of range", "4020", {}},
      {"data out of range", "32ffffffff 00", {}},
  });
  // Channel 1 is closed twice and channel 2 once, but the hook hears only of the first close of
  // channel 1.
  EXPECT_THAT(fake.calls, ElementsAre("close"));
  // Refused and malformed messages are turned away without raising the error flag.
  EXPECT_FALSE(gRDP_Err_Flag);
}

// A first piece announces the total, and the message is handled once that many bytes are there: 2
// + 1 + 2 make 5. A piece that goes past the total (2 + 4 against 5) discards the whole message.
// The version request that closes the list shows that nothing of the dropped ones is left to spoil
// the next.
TEST_F(Dynamic, PiecesAreGatheredAndOverrunsDropped) {
  open("AUDIO_INPUT");
  expect({
      {"first piece", "2001 05 0101", {}},
      {"second piece", "3001 00", {}},
      {"last piece", "3001 0000", {"3001 01 01000000"}},
      {"whole in the first", "2401 0500 0101000000", {"3001 01 01000000"}},
      {"first overruns", "2001 04 0101000000", {}},
      {"first piece", "2001 05 0101", {}},
      {"last overruns", "3001 00000000", {}},
      {"far too long", "2801 ffffffff 0101000000", {}},
      {"in one", "3001 0101000000", {"3001 01 01000000"}},
  });
}

// A chunk holds 1600 bytes. With the short header of two bytes, 1598 still fit in one message. One
// byte more needs a first piece, whose header of four bytes carries the total (1599 is 0x063f,
// sent as 3f06) and leaves room for 1596.
TEST_F(Dynamic, LongMessagesLeaveInPiecesOfOneChunk) {
  open("AUDIO_INPUT", fake);
  const std::tuple<size_t, std::string, std::vector<size_t>> cases[] = {
      {1598, "3001", {1598}},
      {1599, "24013f06", {1596, 3}},
      {5000, "24018813", {1596, 1598, 1598, 208}},
  };
  for (const auto& [size, firstHeader, expectedSizes] : cases) {
    fake.captured = pattern(size);
    pollOnce();
    Bytes whole;
    std::vector<size_t> sizes;
    for (const Chunk& chunk : sentChunks()) {
      // Only the first piece carries the total. Later ones have the same header as a message sent
      // whole.
      const std::string header = sizes.empty() ? firstHeader : "3001";
      ByteReader in(chunk.data);
      EXPECT_EQ(toHex(in.bytes(header.size() / 2)), header);
      // The flags for first and last are both set, so to the channel below each piece is a
      // complete message.
      EXPECT_EQ(chunk.flags, 3u);
      sizes.push_back(in.remaining());
      append(whole, in.rest());
    }
    EXPECT_EQ(sizes, expectedSizes);
    EXPECT_EQ(whole, pattern(size));
  }
}

// Each list is answered by 05 and then by the formats kept, ten at most and PCM only. The second
// number of that answer is its length: 9 bytes and two formats of 18 make 45, or 0x2d. A list that
// ends before its announced count yields the formats that were complete.
TEST_F(Dynamic, AudioInputAgreesOnPcm) {
  const std::string stereo = "0100 0200 44ac0000 10b10200 0400 1000 0000";
  const std::string adpcm = "0200 0100 22560000 00000000 0001 0400 0200 f401";
  const std::string mono = "0100 0100 22560000 22560000 0100 0800 0000";
  const auto times = [&](int count) {
    std::string list;
    while (count-- > 0) list += mono;
    return list;
  };
  open("AUDIO_INPUT");
  expect({
      {"version 2", "3001 01 02000000", {}},
      {"formats",
       "3001 02 03000000 00000000" + stereo + adpcm + mono,
       {"3001 05", "3001 02 02000000 2d000000" + stereo + mono}},
      {"the first ten",
       "3001 02 0c000000 00000000" + times(12),
       {"3001 05", "3001 02 0a000000 bd000000" + times(10)}},
      {"fewer than announced",
       "3001 02 ffffffff 00000000" + mono + "0100",
       {"3001 05", "3001 02 01000000 1b000000" + mono}},
      {"open", "3001 03 00040000 03000000" + stereo, {"3001 07 03000000", "3001 04 00000000"}},
      {"open out of range", "3001 03 00040000 0a000000" + stereo, {}},
      {"open cut short", "3001 03 00040000 03000000", {}},
      {"change", "3001 07 09000000", {"3001 07 09000000"}},
      {"change out of range", "3001 07 0c000000", {}},
  });
}

TEST_F(Dynamic, MultimediaWithoutAPlayerSupportsNothing) {
  // The answer repeats the message id 9 and has 80 where the request has 40.
  const std::string reply = "3001 00000080 09000000";
  // Two capabilities, each as number, size and value. The server's 1 for capability 2 has a bit in
  // common with the 3 given here, and the result after it is then 0, otherwise 1.
  const std::string capabilities = "02000000 010000000400000002000000 020000000400000003000000";
  open("TSMM");
  expect({
      {"a platform in common",
       "3001 00000040 09000000 00010000 02000000 0100000000000000 020000000400000001000000",
       {reply + capabilities + "00000000"}},
      {"none",
       "3001 00000040 09000000 00010000 ffffffff 02000000 ffffffff",
       {reply + capabilities + "01000000"}},
      {"format",
       "3001 00000040 09000000 08010000 77000000 00000000 10000000" + kAudioType,
       {reply + "00000000 77000000 00000000"}},
      {"new presentation", media(0x105), {}},
      {"topology", media(0x107), {reply + "00000000 00000000"}},
      {"start", media(0x109), {}},
      {"stop", media(0x10B), {}},
      {"shutdown", media(0x106), {reply + "00000000"}},
      {"interface 1", "3001 01000040 09000000 00010000", {}},
      {"interface 2",
       "3001 02000000 09000000 00010000",
       {"3001 02000000 09000000 01000000 00000000"}},
  });
}

// The steps build on one another. A presentation is known from "new" until its shutdown or the
// close of its channel, and messages about it outside that span reach no player. Reopening the
// channel does not bring it back.
TEST_F(Dynamic, MultimediaDrivesAPlayer) {
  // 32 bytes, a length of 2 and two bytes of data make 38. The third copy below is cut to 75
  // characters, one of them a space, which is 37 bytes, so it is not delivered.
  const std::string sample = toHex(pattern(32)) + "02000000 beef";
  const std::string event = "3001 01000040 00000000 01010000 00000000";
  const std::pair<Exchange, std::vector<std::string>> steps[] = {
      {{"unknown presentation", media(0x10A), {}}, {}},
      {{"new", media(0x105), {}}, {"1: 10 0 0"}},
      {{"topology", media(0x107), {"3001 00000080 09000000 01000000 00000000"}}, {}},
      {{"format",
        "3001 00000040 09000000 08010000 77000000 00000000 10000000" + kVideoType,
        {"3001 00000080 09000000 01000000 77000000 00000000"}},
       {"14: 0 0 16"}},
      {{"audio", media(0x102, "05000000 10000000" + kAudioType), {}}, {"9: 10 5 16"}},
      {{"video", media(0x102, "06000000 10000000" + kVideoType), {}}, {"8: 10 6 16"}},
      {{"samples", media(0x103, "05000000 ffffffff" + sample + sample + sample.substr(0, 75)), {}},
       {"6: 10 5 38", "6: 10 5 38"}},
      {{"start", media(0x109), {event + "c9000000 00000000"}}, {"4: 10 0 0"}},
      {{"pause", media(0x10A), {}}, {"2: 10 0 0"}},
      {{"stop", media(0x10B), {event + "c8000000 00000000"}}, {"3: 10 0 0"}},
      {{"flush", media(0x10E, "05000000"), {}}, {"7: 10 5 0"}},
      {{"flush cut short", media(0x10E, "05"), {}}, {}},
      {{"volume", media(0x10F, toHex(pattern(8))), {}}, {"10: 10 0 8"}},
      {{"end", media(0x111, "06000000"), {}}, {"16: 10 6 0"}},
      {{"allocator", media(0x112, toHex(pattern(20))), {}}, {"11: 10 0 16"}},
      {{"preroll", media(0x113), {}}, {"17: 10 0 0"}},
      {{"geometry", media(0x114, "64000000" + toHex(pattern(100)) + "02000000 abcd"), {}},
       {"12: 10 0 48", "12: 10 0 48", "13: 10 2 2"}},
      {{"shutdown", media(0x106), {"3001 00000080 09000000 00000000"}}, {"5: 10 0 0"}},
      {{"gone", media(0x10A), {}}, {}},
      {{"new", media(0x105), {}}, {"1: 10 0 0"}},
      {{"its channel closes", "4001", {"4001"}}, {"5: 10 0 0"}},
      {{"reopened", create("1001", "TSMF"), {"1001 00000000"}}, {}},
      {{"gone with it", media(0x109), {}}, {}},
  };
  open("TSMF", fake);
  for (const auto& [exchange, calls] : steps) {
    expect({exchange});
    // The calls are taken out at each step, so a step is compared with its own calls only.
    EXPECT_EQ(std::exchange(fake.calls, {}), calls) << exchange.what;
  }
}

}  // namespace
}  // namespace zerb::test
