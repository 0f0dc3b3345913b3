#include "rdp/graphics/bulk.h"

#include <gtest/gtest.h>

#include <bitset>

#include "support/scripted_rdp.h"

namespace zerb {
namespace {

using test::hexBytes;

constexpr uint8_t kMppc8K = kBulkCompressed | 0;
constexpr uint8_t kMppc64K = kBulkCompressed | 1;
constexpr uint8_t kRdp60 = kBulkCompressed | 2;
constexpr uint8_t kRdp61 = kBulkCompressed | 3;

// Packs a text of zeros and ones, each byte from its high bit or from its low bit.
Bytes packBits(std::string bits, bool highFirst = true) {
  std::erase(bits, ' ');
  Bytes bytes((bits.size() + 7) / 8);
  for (size_t i = 0; i < bits.size(); ++i) {
    bytes[i / 8] |= (bits[i] - '0') << (highFirst ? 7 - i % 8 : i % 8);
  }
  return bytes;
}

std::string literals(std::string_view ascii) {
  std::string bits;
  for (const char c : ascii) bits += std::bitset<8>(c).to_string();
  return bits;
}

class Bulk : public testing::Test {
 protected:
  std::string expand(ByteSpan block, uint8_t flags) {
    const auto result = context_.ZbComprDecompress(block, flags);
    return result ? std::string(asText(*result)) : "(damaged)";
  }

  BulkContext context_;
};

TEST_F(Bulk, MppcDecodesThePublishedSentence) {
  const std::string bits = literals("for.whom.the.bell.tolls,") + "1111 010000 110 111" +
                           literals(".") + "1111 101000 10 00" + "1111 010011 0" + literals("e!");
  EXPECT_EQ(expand(packBits(bits), kMppc8K), "for.whom.the.bell.tolls,.the.bell.tolls.for.thee!");
}

TEST_F(Bulk, MppcKeepsItsHistoryAsTheFlagsSay) {
  // A high literal and "ab", then 8,189 bytes from three back: the history is full.
  const std::string filling =
      "10 1101001" + literals("ab") + "1111 000011 111111111110 111111111101";
  const std::string all = expand(packBits(filling), kMppc8K);
  ASSERT_EQ(all.size(), 8192u);
  EXPECT_EQ(all.substr(8186),
            "b\xE9"
            "ab\xE9"
            "a");
  EXPECT_EQ(expand(asBytes("x"), kMppc8K), "(damaged)");
  EXPECT_EQ(expand(asBytes("as it is"), 1), "as it is");

  // At the front, a copy reaches around to the end, and further on to what was not overwritten.
  EXPECT_EQ(expand(packBits("1111 000010 0"), kMppc8K | kBulkAtFront),
            "\xE9"
            "a\xE9");
  EXPECT_EQ(expand(packBits("110 1111010111111 0"), kMppc8K), "ab\xE9");
  EXPECT_EQ(expand(packBits("1111 000010 0"), kMppc8K | kBulkFlushed), std::string(3, 0));

  EXPECT_EQ(expand(asBytes("abc"), kMppc8K), "abc");
  EXPECT_EQ(expand(packBits("11111 000011 0"), kMppc64K), std::string(3, 0)) << "a new history";
}

TEST_F(Bulk, Rdp60DecodesThePublishedExample) {
  EXPECT_EQ(toHex(asBytes(expand(hexBytes("24918b749e264c06f37f01"), kRdp60))),
            "010000000a000a002000200080008000");
}

TEST_F(Bulk, Rdp60SlidesItsHistoryAndRemembersOffsets) {
  // Codes in the order they are read: literals 1 and 2, a new offset of 2, the newest cached
  // offset, the end; and the longest kind of length, 2 + 16,382, and the length 3.
  const std::string one = "001001", two = "001010", offset2 = "1001111", cached = "00011";
  const std::string end = "1111111111101", length16K = "111111100 01111111111111", length3 = "00";
  const auto block = [](const std::string& bits) { return packBits(bits, false); };

  EXPECT_EQ(expand(block(end), kRdp60 | kBulkAtFront), "(damaged)") << "too little to keep";
  const std::string first = expand(
      block(one + two + offset2 + length16K + cached + length16K + cached + length16K + two + end),
      kRdp60);
  ASSERT_EQ(first.size(), 3 * 16384u + 3);
  EXPECT_TRUE(first.ends_with("\1\2\1\2\2"));
  // It would not fit without the move to the front.
  EXPECT_EQ(expand(block(cached + length16K + end), kRdp60 | kBulkAtFront), std::string(16384, 2));
  EXPECT_EQ(expand(block(offset2 + length3 + end), kRdp60 | kBulkFlushed), std::string(3, 0));
}

TEST_F(Bulk, Rdp61DecodesThePublishedExample) {
  const auto join = [](const char* hex, std::string_view text) {
    return ByteWriter().bytes(hexBytes(hex)).text(text).take();
  };
  EXPECT_EQ(expand(join("1680", "abcdefghij"), kRdp61), "abcdefghij");
  // No byte is above 0x7F, so at level 2 these are all literals that stand for themselves.
  EXPECT_EQ(expand(join("1121 0200 0900050003000000 04000e0000000000", "klmnou"), kRdp61),
            "klmnodefghijklabcdu");
  // Level 2 has a history of its own; then level 1 starts again at the front.
  EXPECT_EQ(expand(packBits("00010110 00100001 11111 000110 0"), kRdp61), "klm");
  EXPECT_EQ(expand(join("0100 0100 0500000000000000", ""), kRdp61), "klmkl");
}

TEST_F(Bulk, RefusesDamagedBlocks) {
  const std::pair<const char*, uint8_t> cases[] = {
      {"00", kBulkCompressed | 5},                 // no such format
      {"61 f87fffffff", kMppc64K},                 // a length of too many bits
      {"61 c0", kMppc64K},                         // ends inside a copy
      {"dfffe0", kMppc64K},                        // further back than the history is long
      {"24918b749e", kRdp60},                      // no end mark
      {"01", kRdp61},                              // no level 2 flags
      {"0100 0100 04000000 7e841e00", kRdp61},     // a match past the end of the history
      {"0100 0100 04000900 00000000 61", kRdp61},  // too few literals before a match
  };
  for (const auto& [hex, flags] : cases)
    EXPECT_EQ(expand(hexBytes(hex), flags), "(damaged)") << hex;
}

}  // namespace
}  // namespace zerb
