/*
 * Feeds small literal inputs to the byte reader and writer, the text conversions, Base64 and the
 * HTTP head parser, and compares the results with literal values. The tests share no state and
 * touch neither network nor disk. Damaged input gets as much weight as good input: the readers
 * must stay failed, while the decoders either replace what is malformed or refuse it.
 */
#include <gtest/gtest.h>

#include "base/base64.h"
#include "base/bytes.h"
#include "base/http_head.h"
#include "base/text.h"

namespace zerb {
namespace {

TEST(ByteReader, ReadsBothByteOrdersAndFailsForGood) {
  const Bytes data = *fromHex("0102 0102 feffffff 0000000000000180 aa");
  ByteReader in(data);
  EXPECT_EQ(in.u16le(), 0x0201);
  EXPECT_EQ(in.u16be(), 0x0102);
  EXPECT_EQ(in.i32le(), -2);
  EXPECT_EQ(in.u64be(), 0x180u);
  EXPECT_TRUE(in.ok());
  // One byte is left, so a read of two fails and yields 0. The failure sticks: the next read would
  // fit, yet it yields 0 as well.
  EXPECT_EQ(in.u16le(), 0);
  EXPECT_EQ(in.u8(), 0) << "the byte that was left must not be served after a failure";
  EXPECT_FALSE(in.ok());
}

TEST(ByteReader, NestedReadersStayWithinTheirLength) {
  const Bytes data = {1, 2, 3, 4};
  ByteReader in(data);
  // The outer reader moves past the two bytes it lends, so its next byte is 3 whatever the inner
  // one does. The inner read of four fails although the data holds four.
  ByteReader inner = in.nested(2);
  inner.u32le();
  EXPECT_FALSE(inner.ok());
  EXPECT_EQ(in.u8(), 3);
  // The offset counts from the start of the data, not from the current position: 1 gives the bytes
  // 2 and 3.
  EXPECT_EQ(in.at(1, 2).u16be(), 0x0203);
  // SIZE_MAX + 2 would wrap round to 1 and pass a careless bounds check. Offset 5 lies outside the
  // four bytes even for a length of 0.
  EXPECT_FALSE(in.at(SIZE_MAX, 2).ok());
  EXPECT_FALSE(in.at(5, 0).ok());
  EXPECT_FALSE(in.nested(SIZE_MAX).ok());
  EXPECT_FALSE(in.ok());
}

TEST(ByteWriter, WritesAlignsAndPatches) {
  ByteWriter out;
  // Two bytes and one make 3, so align(4) adds a single zero. With the four-byte number and the
  // letter the size is 9, which then replaces the leading placeholder.
  out.u16be(0).u8(7).align(4).u32le(0x01020304).text("a");
  out.patchU16be(0, static_cast<uint16_t>(out.size()));
  EXPECT_EQ(toHex(out.span()), "000907000403020161");
}

TEST(Text, ConvertsBeyondLatin1AndReplacesWhatIsMalformed) {
  EXPECT_EQ(toHex(toUtf16le("aé€😀")), "6100e900ac203dd800de");
  EXPECT_EQ(fromUtf16le(*fromHex("6100e900ac203dd800de 0000 6200")), "aé€😀");
  // Half a surrogate pair becomes one replacement character, and the odd byte at the end is
  // dropped. In the line above, decoding stops at the zero unit, so the b is lost.
  EXPECT_EQ(fromUtf16le(*fromHex("3dd8 6100 62")), "\uFFFDa");
  // In turn: a sequence cut short, an overlong form, a surrogate, a value above U+10FFFF and a
  // byte that UTF-8 never uses. Each gives one replacement character and leaves the x intact.
  for (const char* bad : {"\xC3", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
    EXPECT_EQ(decodeUtf8(std::string(bad) + "x"), U"\uFFFDx");
  // The euro sign takes three bytes, so a limit of 3 falls inside it and the whole character goes.
  EXPECT_EQ(utf8Prefix("a€b", 3), "a");
}

TEST(Base64, AgreesWithThePublishedExamples) {
  const std::pair<const char*, const char*> examples[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : examples) {
    EXPECT_EQ(base64Encode(asBytes(plain)), encoded);
    EXPECT_EQ(base64Decode(encoded), toBytes(asBytes(plain)));
  }
  for (const char* bad : {"Zg", "Z===", "Zg=a", "Zm 8"}) EXPECT_FALSE(base64Decode(bad)) << bad;
  // Line breaks, the space and the exclamation mark are skipped, and the missing padding is
  // accepted: Zm9v gives foo and YmE gives ba.
  EXPECT_EQ(asText(base64DecodeLenient("Zm9v\r\n Ym!E")), "fooba");
}

TEST(HttpHead, IsCompleteOnlyWithItsEmptyLine) {
  // Mixes a repeated field, names in differing case, a folded line and a bare line feed. The token
  // close is found in the folded part of the second A field.
  const std::string head = "HTTP/1.1 401 No\r\nA: 1\r\na: x,\r\n Close\nContent-length: 4\r\n\r\n";
  for (size_t size = 0; size < head.size(); ++size)
    EXPECT_EQ(parseHttpHead(head.substr(0, size)).state, HttpHeadResult::State::Incomplete);
  const HttpHeadResult result = parseHttpHead(head + "body");
  EXPECT_EQ(result.length, head.size());
  EXPECT_EQ(result.head.status, 401);
  EXPECT_EQ(result.head.contentLength(), 4u);
  EXPECT_TRUE(result.head.hasToken("A", "close"));
}

TEST(HttpHead, RefusesAmbiguousOrEndlessHeads) {
  // Reaches the limit by itself, so the status line takes the head beyond it.
  const std::string endless(kMaxHttpHead, 'x');
  for (const std::string& fields : {std::string("Content-Length: -1"), std::string("no colon"),
                                    std::string("Content-Length: 1\r\nContent-Length: 2"), endless})
    EXPECT_EQ(parseHttpHead("HTTP/1.1 200 OK\r\n" + fields + "\r\n\r\n").state,
              HttpHeadResult::State::Malformed);
}

}  // namespace
}  // namespace zerb
