/*
 * Plays the server on the clipboard channel, first without a backend, where lists and requests for
 * data are refused, then with a FakeClipboard that supplies and records them. The base fixture
 * cuts each message into chunks and collects the answers in hexadecimal.
 */
#include "channel_test.h"

namespace zerb::test {
namespace {

struct FakeClipboard : channels::ChannelHooks {
  // 50 entries are offered but 44 are sent: 44 * 36 = 1584 bytes and the 8 of the header make
  // 1592, while a 45th entry would exceed a chunk of 1600.
  std::optional<Bytes> client_clip_get_format_list() override { return pattern(50 * 36); }
  bool client_clip_set_format_list(ByteSpan entries) override {
    lists.push_back(toBytes(entries));
    return true;
  }
  // The format id doubles as the size, so a request for format 0x0BB8 is answered with 3000 bytes.
  std::optional<Bytes> client_clip_get_format_data(uint32_t id) override { return pattern(id); }
  void client_clip_set_format_data(ByteSpan piece, uint32_t flags, uint32_t total) override {
    append(data, piece);
    pieces.emplace_back(flags, total);
  }

  std::vector<Bytes> lists;
  Bytes data;
  std::vector<std::pair<uint32_t, uint32_t>> pieces;
};

using Clipboard = ChannelTest;

TEST_F(Clipboard, WithoutABackendEverythingIsRefused) {
  start();
  expectExchanges(
      "cliprdr",
      {
          {"capabilities", "0700 0000 10000000 0100 0000 0100 0c00 02000000 0e000000", {}},
          {"monitor ready", "0100 0000 00000000", {}},
          {"format list", "0200 0000 6c000000" + toHex(pattern(108)), {"0300 0200 00000000"}},
          {"long list, once", "0200 0000 100e0000" + toHex(pattern(3600)), {"0300 0200 00000000"}},
          {"data request", "0400 0000 04000000 0d000000", {"0500 0200 00000000"}},
          {"data request cut short", "0400 0000 04000000 0d", {}},
      });
  // Flag 2 marks a last chunk. Without a first one before it, the message is dropped without an
  // answer or a log entry.
  EXPECT_EQ(receiveChunk("cliprdr", 8, 2, hex("0200 0000 00000000")), -1) << "no first chunk";
  EXPECT_THAT(sent(), IsEmpty());
  EXPECT_FALSE(gRDP_Err_Flag);

  receive("cliprdr", hex("0300 0200 00000000"));
  receive("cliprdr", hex("0500 0200 00000000"));
  EXPECT_EQ(receive("cliprdr", hex("0800 0000 00000000")), -1);
  // The log puts the newest entry first, the reverse of the order in which the three messages were
  // received.
  EXPECT_EQ(gRDP_Err_String(),
            "ERROR: Cliprdr: unimplemented type 8\nCliprdr: format data response failed \n"
            "Cliprdr: format list response failed \n");
}

TEST_F(Clipboard, ABackendGivesAndTakesListsAndData) {
  FakeClipboard clipboard;
  start(clipboard);
  expectExchanges(
      "cliprdr",
      {
          {"44 entries", "0100 0000 00000000", {"0200 0400 30060000" + toHex(pattern(44 * 36))}},
          {"our data",
           "0400 0000 04000000 b80b0000",
           {"0500 0100 b80b0000" + toHex(pattern(3000))}},
          {"their data", "0500 0100 a00f0000" + toHex(pattern(4000)), {}},
          {"their list", "0200 0000 150e0000" + toHex(pattern(3605)), {"0300 0100 00000000"}},
      });
  // 3605 bytes hold 100 entries of 36; the 5 bytes left over are dropped.
  EXPECT_THAT(clipboard.lists, ElementsAre(pattern(3600)));
  EXPECT_EQ(clipboard.data, pattern(4000));
  using testing::Pair;
  // The message of 4008 bytes comes as 1600, 1600 and 808. The first piece is reported with the
  // size of the data alone, 4000, the later ones with the channel's total, which includes the 8
  // bytes of header.
  EXPECT_THAT(clipboard.pieces, ElementsAre(Pair(1, 4000), Pair(0, 4008), Pair(2, 4008)));
  // The layer refers to the local clipboard, which would otherwise be destroyed before it.
  layer.reset();
}

}  // namespace
}  // namespace zerb::test
