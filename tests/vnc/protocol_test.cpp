// What a real server cannot be made to send: the Zlib encoding, other versions, and faults.
#include <gmock/gmock.h>
#include <zlib.h>

#include <bit>
#include <functional>

#include "desktop/input_ring.h"
#include "support/picture.h"
#include "support/scripted_server.h"
#include "vnc/handshake.h"
#include "vnc/input_mapper.h"
#include "vnc/message_reader.h"
#include "vnc/running_client.h"

namespace zerb::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::string hex(std::string_view digits) {
  return std::string(asText(fromHex(digits).value()));
}

std::string u32(size_t value) {
  return std::string(asText(ByteWriter().u32be(value).span()));
}

// An update of one rectangle, without its payload.
std::string update(int x, int y, int width, int height, int encoding) {
  ByteWriter out;
  out.u32be(1).u16be(x).u16be(y).u16be(width).u16be(height).i32be(encoding);
  return std::string(asText(out.span()));
}

std::string serverInit(int width, int height, const std::string& name = "desk") {
  return u32(width << 16 | height) + std::string(16, '\0') + u32(name.size()) + name;
}

// The server's side of a session's zlib stream.
class Deflater {
 public:
  Deflater() { deflateInit(&stream_, Z_DEFAULT_COMPRESSION); }
  ~Deflater() { deflateEnd(&stream_); }

  std::string block(std::string plain) {
    std::string packed(plain.size() + 1024, '\0');
    stream_.next_in = reinterpret_cast<Bytef*>(plain.data());
    stream_.avail_in = plain.size();
    stream_.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream_.avail_out = packed.size();
    deflate(&stream_, Z_SYNC_FLUSH);
    packed.resize(packed.size() - stream_.avail_out);
    return u32(packed.size()) + packed;
  }

 private:
  z_stream stream_{};
};

std::string pixelBytes(const Picture& picture) {
  const std::vector<uint16_t> pixels = picture.rgb555();
  return {reinterpret_cast<const char*>(pixels.data()), pixels.size() * 2};
}

// Handles every message; false when one fails.
bool play(const std::string& stream, uint16_t width, uint16_t height) {
  clearErrorLog();
  const std::string withBell = stream + '\2';
  rfb::ServerStream in(asBytes(withBell));
  rfb::MessageReader reader(in);
  reader.setDesktop({width, height});
  for (;;) {
    const auto result = reader.vnc_handle_message();
    if (result == rfb::MessageReader::Result::Failed) return false;
    if (result == rfb::MessageReader::Result::Other && !in.hasBuffered()) return true;
  }
}

TEST(VncProtocol, ZlibRectanglesShareOneStreamAndRaiseNoError) {
  const Picture first = desktopPicture(300, 200);
  const Picture second = noisyPicture(300, 200);
  std::string opening;
  ScriptedServer server([&](Peer& client) {
    client.write("RFB 003.008\n" + u32(1) + serverInit(300, 200, std::string(5000, 'n')));
    opening = client.read(12 + 1 + 20 + 28 + 10);
    Deflater zlib;
    client.write(update(0, 0, 300, 200, 6) + zlib.block(pixelBytes(first)));
    client.read(20);  // the first request for changes, and the one that follows the update
    client.write(hex("03000000") + u32(100000) + std::string(100000, 'c') + hex("02 fe"));
    client.write(hex("01 00 0000 0002") + std::string(12, 'm'));
    client.write(update(0, 0, 300, 200, 6) + zlib.block(pixelBytes(second)));
    client.readToEnd();
  });
  {
    RunningClient client(server.port());
    EXPECT_TRUE(waitUntil([&] { return difference(second, client.surface().snapshot()).empty(); }));
    EXPECT_FALSE(gRDP_Err_Flag) << gRDP_Err_String();
  }
  ASSERT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
  EXPECT_EQ(opening, "RFB 003.003\n" + hex("00"
                                           "00000000 10100001 001f001f001f 0a0500 000000"
                                           "02000006 00000010 00000005 00000006 00000002"
                                           "00000001 00000000"
                                           "0300 0000 0000 012c 00c8"));
}

TEST(VncProtocol, TheStartAnswersEachVersionAndExplainsEachRefusal) {
  const std::string accepted = u32(1) + serverInit(8, 8);
  const std::string challenge = u32(2) + std::string(16, 'c');
  const std::string v33 = "RFB 003.003\n";
  const struct {
    std::string fromServer, answer;
    bool starts;
    std::string logged = {};
  } cases[] = {
      {"RFB 003.005\n" + accepted, "RFB 003.005\n", true},
      {"RFB 003.889\n" + accepted, v33, true},
      {"RFB 004.001\n" + accepted, v33, true},
      {"RFB 003.002\n" + accepted, "RFB 003.002\n", false},
      {"SSH-2.0-Test\n" + accepted, "", false},
      {v33 + u32(0) + u32(5) + "%s %n", v33, false, "VNC: authentication failed: %s %n\n"},
      {v33 + u32(0) + u32(20) + "Incompatible Version", v33, false, "Version\n\nIf you are conn"},
      {v33 + u32(0) + u32(~0u) + std::string(9000, 'r'), v33, false, "failed: rrr"},
      {v33 + u32(30), v33, false, "VNC: Unknown authentication scheme: 30\n"},
      {v33 + challenge + u32(2), v33, false, "VNC: authentication result: 2\n"},
      {v33 + challenge, v33, false, "VNC: authentication failed\n"},
      {v33 + u32(1) + serverInit(30000, 30000), v33, false, "desktop size: 30000x30000"},
      {v33 + u32(1) + serverInit(0, 8), v33, false, "desktop size: 0x8"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.fromServer.substr(0, 11) + " " + test.logged);
    clearErrorLog();
    std::string sent;
    rfb::ServerStream in(asBytes(test.fromServer));
    const auto send = [&](ByteSpan bytes) { return !(sent += asText(bytes)).empty(); };
    EXPECT_EQ(rfb::vnc_client_start(in, send, "secret").has_value(), test.starts);
    EXPECT_EQ(sent.substr(0, 12), test.answer);
    EXPECT_EQ(gRDP_Err_Flag, !test.logged.empty());
    EXPECT_THAT(gRDP_Err_String(), HasSubstr(test.logged));
  }
}

// Servers of the later versions refuse in their own form, a count of no security types and a
// reason, also to a client that answered with 3.3. This one waits for more after it. A reason may
// end in line breaks of its own, which the log leaves out.
TEST(VncProtocol, ARefusalInTheLaterVersionsFormIsExplained) {
  const std::pair<std::string, std::string> reasons[] = {
      {"Unsupported version", "Unsupported version"},
      {"Too many clients\n\n", "Too many clients"},
      {"Too many clients\r\n", "Too many clients"},
      {"Two\nlines\n", "Two\nlines"},
  };
  for (const auto& [reason, logged] : reasons) {
    SCOPED_TRACE(reason);
    clearErrorLog();
    ScriptedServer server([&](Peer& client) {
      client.write("RFB 003.008\n");
      client.read(12);
      client.write(hex("00") + u32(reason.size()) + reason);
      client.readToEnd();
    });
    RunningClient client(server.port());
    ASSERT_TRUE(client.ends());
    EXPECT_EQ(gRDP_Err_String(), "VNC: authentication failed: " + logged + "\n");
  }
}

TEST(VncProtocol, AFaultyRectangleEndsTheSessionAndDrawsNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {update(1, 0, 20, 1, 0) + std::string(40, 'p'), "VNC: rect too large: 20x1 at (1, 0)\n"},
      {update(0, 0, 4, 4, 1) + hex("0011 0000"), "VNC: rect too large: 4x4 at (17, 0)\n"},
      {update(0, 0, 4, 4, 7), "VNC: unknown rect encoding 7\n"},
      {update(0, 0, 4, 4, 2) + hex("00000001 1111 2222 0003 0000 0002 0001"), "VNC: RRE Error\n"},
      {update(0, 0, 4, 4, 5) + hex("20"), "Error\nVNC: Hextile Error: Invalid subEncMask: 1\n"},
      {update(0, 0, 4, 4, 5) + hex("1c"), "Error\nVNC: Hextile Error: Invalid subEncMask: 2\n"},
      // A background, then one subrectangle "30 10": at x 3 and 2 pixels wide, past the 4 of its
      // tile.
      {update(0, 0, 4, 4, 5) + hex("0a 1111 01 30 10"), "VNC: Hextile Error\n"},
      {update(0, 0, 4, 4, 6) + Deflater().block("too short"), "VNC: ZLib Error\n"},
      {update(0, 0, 4, 4, 6) + u32(4) + "junk", "VNC: ZLib Inflate Error: -3\n"},
      {update(0, 0, 4, 4, 16) + u32(~0u) + hex("789c"), "VNC: ZRle Error\n"},
      {update(0, 0, 4, 4, 16) + u32(4) + "junk", "VNC: ZRle Error\nVNC: ZRle Inflate Error: -3\n"},
  };
  for (const auto& [stream, logged] : cases) {
    SCOPED_TRACE(toHex(asBytes(stream)));
    ScopedSurface surface(20, 20);
    EXPECT_FALSE(play(stream, 20, 20));
    EXPECT_THAT(gRDP_Err_String(), HasSubstr(logged));
    EXPECT_EQ(surface->snapshot(), std::vector<uint16_t>(400));
  }
}

// Tiles that cannot be decoded in a sound zlib stream, as some servers' encoders write them.
TEST(VncProtocol, ZrleThatCannotBeDecodedIsReadWholeAndLeftOut) {
  const std::string faults[] = {
      hex("11"),  // undefined subencodings
      hex("81 1111 8005"),
      hex("03 1111 2222 3333 00 0c"),  // indexes beyond the palette
      hex("82 1111 2222 00 82 04"),
      hex("80 1111 04"),                     // one pixel short
      hex("11") + std::string(300000, 'z'),  // a tail longer than is inflated ahead
  };
  for (const std::string& fault : faults) {
    SCOPED_TRACE(toHex(asBytes(fault.substr(0, 12))));
    clearErrorLog();
    ScopedSurface surface(3, 2);
    Deflater zrle;
    // In the second update, ZRLE is still on its way from the server.
    std::string stream;
    for (const auto& [x, solid] : {std::pair(0, "01 3412"), std::pair(1, "01 7856")}) {
      stream += hex("00 00 0002") + update(0, 0, 3, 2, 16).substr(4) + zrle.block(fault);
      stream += update(x, 0, 1, 1, 16).substr(4) + zrle.block(hex(solid));
    }
    // Then a Hextile tile one pixel wide whose subrectangle "30 10" is at x 3, outside it.
    stream += update(0, 1, 1, 1, 5) + hex("0a 1111 01 30 10");
    rfb::ServerStream in(asBytes(stream));
    rfb::MessageReader reader(in);
    reader.setDesktop({3, 2});

    // The session gets over it, so the user is not told of it when the session later ends.
    EXPECT_EQ(reader.vnc_handle_message(), rfb::MessageReader::Result::Update);
    EXPECT_TRUE(reader.takeZrleFailure());
    EXPECT_FALSE(gRDP_Err_Flag) << gRDP_Err_String();
    EXPECT_EQ(reader.vnc_handle_message(), rfb::MessageReader::Result::Update);
    EXPECT_FALSE(reader.takeZrleFailure());
    EXPECT_FALSE(gRDP_Err_Flag) << gRDP_Err_String();
    EXPECT_EQ(reader.vnc_handle_message(), rfb::MessageReader::Result::Failed);
    EXPECT_EQ(gRDP_Err_String(), "VNC: Hextile Error\n");
    EXPECT_THAT(surface->snapshot(), ElementsAre(0x1234, 0x5678, 0, 0, 0, 0));
  }
}

TEST(VncProtocol, ThePayloadOfAnEmptyRectangleIsConsumed) {
  ScopedSurface surface(2, 1);
  Deflater zrle;
  Deflater zlib;
  std::string stream = update(0, 0, 0, 1, 1) + hex("0000 0000");
  stream += update(0, 0, 1, 0, 2) + hex("00000000 0000") + update(0, 0, 0, 1, 5);
  stream += update(0, 0, 0, 0, 6) + zlib.block("");
  stream += update(0, 0, 0, 0, 16) + zrle.block("");
  stream += update(0, 0, 1, 1, 6) + zlib.block(hex("3412"));
  stream += update(1, 0, 1, 1, 16) + zrle.block(hex("80 7856 ff ff 0a"));  // a run beyond the tile
  EXPECT_TRUE(play(stream, 2, 1)) << gRDP_Err_String();
  EXPECT_THAT(surface->snapshot(), ElementsAre(0x1234, 0x5678));
}

TEST(VncProtocol, ZrleAtItsWorstIsLargerThanRawAndStillDecodes) {
  const Picture picture = noisyPicture(64, 64 * 30);
  const std::string pixels = pixelBytes(picture);
  std::string tiles;
  for (size_t i = 0; i < pixels.size(); i += 2) {
    if (i % (64 * 64 * 2) == 0) tiles += '\x80';
    tiles += pixels.substr(i, 2) + '\0';
  }
  ScopedSurface surface(picture.width, picture.height);
  play(update(0, 0, 64, picture.height, 16) + Deflater().block(tiles), 64, picture.height);
  EXPECT_EQ(gRDP_Err_String(), "");
  EXPECT_EQ(difference(picture, surface->snapshot()), "");
}

TEST(VncInput, WhatWasPressedIsWhatIsReleased) {
  const auto down = [](uint16_t code) { return buffered_input{kInputScanCode, 0, code}; };
  const auto up = [](uint16_t code) { return buffered_input{kInputScanCode, kKeyReleased, code}; };
  const auto mouse = [](uint16_t flags) { return buffered_input{kInputMouse, flags, 1, 2}; };
  const auto character = [](char16_t unit, bool pressed = true) {
    return buffered_input{kInputUnicode, pressed ? uint16_t{0} : kKeyReleased, unit};
  };
  const std::pair<std::vector<buffered_input>, std::string> cases[] = {
      {{down(42), down(43), up(42), up(43)},
       "0401 0000 0000ffe1  0401 0000 0000007c  0400 0000 0000007c  0400 0000 0000ffe1"},
      // Shift+Tab goes back, also when the Shift is let go first.
      {{down(54), down(15), up(54), up(15)},
       "0401 0000 0000ffe1  0401 0000 0000fe20  0400 0000 0000ffe1  0400 0000 0000fe20"},
      // A character that needs Shift holds Shift_L, unless one is held, until it is let go or
      // another key goes down.
      {{character('~'), character('~', false), character('`'), character('`', false)},
       "0401 0000 0000ffe1  0401 0000 0000007e  0400 0000 0000007e  0400 0000 0000ffe1"
       "0401 0000 00000060  0400 0000 00000060"},
      // The servers that add no Shift of their own type '<' by the key left of Z, without Shift.
      {{character('<'), character('<', false), character('>'), character('>', false)},
       "0401 0000 0000003c  0400 0000 0000003c  0401 0000 0000ffe1  0401 0000 0000003e"
       "0400 0000 0000003e  0400 0000 0000ffe1"},
      // Those servers type '<' with Shift as '>', so a held Shift_L is let go for it, however it
      // comes: from the text area as Shift with the key of ',', or from a keyboard, repeating.
      {{down(54), down(42), down(51), up(51), up(42), up(54)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c"
       "0401 0000 0000ffe1  0400 0000 0000ffe1"},
      {{down(54), character('<'), character('<'), character('<', false), character('>'),
        character('>', false), up(54)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000003c  0401 0000 0000003c"
       "0400 0000 0000003c  0401 0000 0000ffe1  0401 0000 0000003e  0400 0000 0000003e"
       "0400 0000 0000ffe1"},
      // A Shift let go meanwhile stays up; any other key gets its Shift back first.
      {{down(54), character('<'), up(54), character('<', false), character('a'),
        character('a', false)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c"
       "0401 0000 00000061  0400 0000 00000061"},
      {{down(54), character('<'), down(30), character('<', false), up(30), up(54)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000003c  0401 0000 0000ffe1"
       "0401 0000 00000061  0400 0000 0000003c  0400 0000 00000061  0400 0000 0000ffe1"},
      {{down(54), character('|'), character('|', false), up(54)},
       "0401 0000 0000ffe1  0401 0000 0000007c  0400 0000 0000007c  0400 0000 0000ffe1"},
      {{character('@'), down(30), character('@', false), up(30)},
       "0401 0000 0000ffe1  0401 0000 00000040  0400 0000 0000ffe1  0401 0000 00000061"
       "0400 0000 00000040  0400 0000 00000061"},
      {{down(30), down(42), down(30), up(30)},
       "0401 0000 00000061  0400 0000 00000061  0401 0000 0000ffe1  0401 0000 00000041"
       "0400 0000 00000041  0400 0000 0000ffe1"},
      {{down(41), down(224), {kInputUnicode, 0, 0x20AC}}, ""},
      // A button, like a key, gets the Shift that was let go for a '<' back, once the '<' is up:
      // the desktop would go on repeating it with the Shift. Its key's release sends nothing more.
      {{down(54), character('<'), mouse(0x9000), mouse(0x1000), character('<', false), up(54)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c"
       "0401 0000 0000ffe1  0501 00010002  0500 00010002  0400 0000 0000ffe1"},
      // Shift_L stays down until the last Shift is let go: the other key's, or a chord's own.
      {{down(54), down(54), up(54), down(75), up(75), up(54)},
       "0401 0000 0000ffe1  0401 0000 0000ff51  0400 0000 0000ff51  0400 0000 0000ffe1"},
      {{down(54), down(54), down(42), down(30), up(30), up(42), up(54), down(75), up(75), up(54)},
       "0401 0000 0000ffe1  0401 0000 00000041  0400 0000 00000041  0401 0000 0000ff51"
       "0400 0000 0000ff51  0400 0000 0000ffe1"},
      // A Shift let go for a '<' stays up while either is held, and comes back only if one is.
      {{down(54), down(54), character('<'), up(54), character('<', false), up(54)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c"
       "0401 0000 0000ffe1  0400 0000 0000ffe1"},
      {{down(54), down(54), character('<'), up(54), up(54), character('<', false), down(30)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c"
       "0401 0000 00000061"},
      // A release whose press a full ring refused counts no Shift.
      {{up(54), down(54), down(54), up(54), up(54)},
       "0400 0000 0000ffe1  0401 0000 0000ffe1  0400 0000 0000ffe1"},
      {{mouse(0x9000), mouse(0x0800), mouse(0xA000), mouse(0x2000)},
       "0501 00010002  0501 00010002  0504 00010002  0500 00010002"},
  };
  for (const auto& [events, messages] : cases) {
    rfb::InputMapper mapper;
    ByteWriter out;
    for (const buffered_input& event : events) mapper.vnc_buffer_send_input(event, out);
    EXPECT_EQ(toHex(out.span()), toHex(*fromHex(messages)));
  }

  // With Ctrl, Alt, AltGr or Super held, '<' is part of a shortcut and keeps the user's Shift.
  for (const buffered_input modifier :
       {down(29), down(56), buffered_input{kInputScanCode, kKeyExtended, 56}, down(91),
        down(125)}) {
    rfb::InputMapper mapper;
    ByteWriter out;
    for (const buffered_input& event :
         {modifier, down(54), character('<'), character('<', false)}) {
      mapper.vnc_buffer_send_input(event, out);
    }
    const std::string sent = toHex(out.span());
    EXPECT_EQ(sent.substr(16), toHex(*fromHex("0401 0000 0000ffe1  0401 0000 0000003c"
                                              "0400 0000 0000003c")))
        << modifier.p1;
  }
}

// With the table of the local keyboard, whose layout the desktop is taken to have, a character goes
// with the Shift or AltGr of the first key that types it there, by every road; a shortcut keeps the
// Shift as held, and so does a key that types the same with Shift, or that goes by its position.
// Without one, the US rule holds.
TEST(VncInput, ACharacterGoesWithTheShiftOfTheLocalKeyboardsTable) {
  using enum KeyLevel;
  const auto down = [](uint16_t code) { return buffered_input{kInputScanCode, 0, code}; };
  const auto up = [](uint16_t code) { return buffered_input{kInputScanCode, kKeyReleased, code}; };
  const auto character = [](char16_t unit, bool pressed = true) {
    return buffered_input{kInputUnicode, pressed ? uint16_t{0} : kKeyReleased, unit};
  };
  // A keyboard's key that has no Latin-1 character.
  const auto key = [](uint16_t code, bool pressed = true) {
    return buffered_input{kInputScanCode, uint16_t(kKeyAsHeld | (pressed ? 0 : kKeyReleased)),
                          code};
  };
  const auto mouse = [](uint16_t flags) { return buffered_input{kInputMouse, flags, 1, 2}; };
  const buffered_input wheel{kInputWheel, 0, kWheelDown};
  const auto table = [](std::initializer_list<std::pair<char16_t, KeyLevel>> levels) {
    LocalKeyTable keys{};
    for (const auto& [key, level] : levels) keys[static_cast<uint8_t>(key)] = level;
    return keys;
  };
  const LocalKeyTable uk = table({{'<', Shifted}, {'#', Plain}, {'a', Plain}, {' ', Either}});
  const LocalKeyTable german = table({{'<', Plain}, {'+', Plain}, {';', Shifted}});
  const LocalKeyTable germanAltGr = table({{'@', AltGr}, {u'æ', AltGr}, {u'·', AltGr}});
  // The Latin-1 characters of a Czech and a Russian keyboard, whose number row and letters
  // type others.
  const LocalKeyTable czech = table({{'2', Shifted}, {'3', Shifted}, {';', Plain}});
  const LocalKeyTable russian = table({{',', Shifted}, {'.', Plain}, {'3', Plain}, {';', Shifted}});
  const LocalKeyTable usInternational = table({{'"', ShiftedAltGr}, {'\'', AltGr}});
  const std::vector<buffered_input> shiftComma = {down(54), down(42), down(51),
                                                  up(51),   up(42),   up(54)};
  struct Case {
    std::optional<LocalKeyTable> keys;
    std::vector<buffered_input> events;
    const char* messages;
    rfb::KeyTable server = rfb::KeyTable::X;
  };
  const Case cases[] = {
      // A UK keyboard's '<', from the text area and from a keyboard, keeps its Shift, and one
      // without gets it.
      {uk, shiftComma,
       "0401 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c  0400 0000 0000ffe1"},
      {uk,
       {down(54), character('<'), character('<'), character('<', false), up(54)},
       "0401 0000 0000ffe1  0401 0000 0000003c  0401 0000 0000003c  0400 0000 0000003c"
       "0400 0000 0000ffe1"},
      {uk,
       {character('<'), character('<', false)},
       "0401 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c  0400 0000 0000ffe1"},
      // Its '#' goes without Shift, also as Shift with the key of 3 from the text area.
      {uk, {character('#'), character('#', false)}, "0401 0000 00000023  0400 0000 00000023"},
      {uk,
       {down(54), down(42), down(4), up(4), up(42), up(54)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 00000023  0400 0000 00000023"
       "0401 0000 0000ffe1  0400 0000 0000ffe1"},
      // A space types with Shift too, which stays as held.
      {uk,
       {down(54), down(57), up(57), up(54)},
       "0401 0000 0000ffe1  0401 0000 00000020  0400 0000 00000020  0400 0000 0000ffe1"},
      // A German '<' and '+' go without Shift, and ';' with it, also from the text area.
      {german, shiftComma,
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c"
       "0401 0000 0000ffe1  0400 0000 0000ffe1"},
      {german, {character('+'), character('+', false)}, "0401 0000 0000002b  0400 0000 0000002b"},
      {german,
       {down(39), up(39)},
       "0401 0000 0000ffe1  0401 0000 0000003b  0400 0000 0000003b  0400 0000 0000ffe1"},
      // With Ctrl held, the chord is the user's.
      {german,
       {down(29), character('+'), character('+', false), up(29)},
       "0401 0000 0000ffe3  0401 0000 0000002b  0400 0000 0000002b  0400 0000 0000ffe3"},
      // Its '@' goes with AltGr and without Shift, also as Shift with the key of 2 from the text
      // area, and keeps the AltGr while it repeats.
      {germanAltGr,
       {character('@'), character('@'), character('@', false)},
       "0401 0000 0000fe03  0401 0000 00000040  0401 0000 00000040  0400 0000 00000040"
       "0400 0000 0000fe03"},
      {germanAltGr,
       {down(54), down(42), down(3), up(3), up(42), up(54)},
       "0401 0000 0000ffe1  0401 0000 0000fe03  0400 0000 0000ffe1  0401 0000 00000040"
       "0400 0000 00000040  0400 0000 0000fe03  0401 0000 0000ffe1  0400 0000 0000ffe1"},
      // With Ctrl held, a UK '#' keeps the Shift as held too.
      {uk,
       {down(29), down(54), character('#'), character('#', false), up(54), up(29)},
       "0401 0000 0000ffe3  0401 0000 0000ffe1  0401 0000 00000023  0400 0000 00000023"
       "0400 0000 0000ffe1  0400 0000 0000ffe3"},
      // A character on the fourth level goes with Shift and AltGr, by every road, and keeps them
      // while it repeats.
      {usInternational,
       {character('"'), character('"'), character('"', false)},
       "0401 0000 0000fe03  0401 0000 0000ffe1  0401 0000 00000022  0401 0000 00000022"
       "0400 0000 00000022  0400 0000 0000ffe1  0400 0000 0000fe03"},
      {usInternational,
       {down(54), down(42), down(40), up(40), up(42), up(54)},
       "0401 0000 0000ffe1  0401 0000 0000fe03  0401 0000 00000022  0400 0000 00000022"
       "0400 0000 0000fe03  0400 0000 0000ffe1"},
      // A key that goes as its US keysym, since its character is not in Latin-1, goes with the
      // Shift as held: the desktop types the Czech 'ě', the Russian 'б', 'Ю' and '№' from it.
      {czech, {key(3), key(3, false)}, "0401 0000 00000032  0400 0000 00000032"},
      {russian,
       {key(51), key(51, false), key(54), key(52), key(52, false), key(4), key(4, false),
        key(54, false)},
       "0401 0000 0000002c  0400 0000 0000002c  0401 0000 0000ffe1  0401 0000 0000002e"
       "0400 0000 0000002e  0401 0000 00000033  0400 0000 00000033  0400 0000 0000ffe1"},
      // A letter's key goes as the capital while a Shift is held, as a US keyboard sends it, and
      // the capital is let go even once the Shift is up: the Russian 'Ф', then 'ф'.
      {russian,
       {key(54), key(30), key(54, false), key(30, false), key(30), key(30, false)},
       "0401 0000 0000ffe1  0401 0000 00000041  0400 0000 0000ffe1  0400 0000 00000041"
       "0401 0000 00000061  0400 0000 00000061"},
      // Like any other key, it gets back the Shift let go for a character, and lets go of the
      // modifiers added for one, even one with the same keysym.
      {russian,
       {key(54), character('.'), key(52), key(52, false), character('.', false), key(54, false)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000002e  0401 0000 0000ffe1"
       "0401 0000 0000002e  0400 0000 0000002e  0400 0000 0000002e  0400 0000 0000ffe1"},
      {czech,
       {character('2'), key(3), key(3, false), character('2', false)},
       "0401 0000 0000ffe1  0401 0000 00000032  0400 0000 0000ffe1  0401 0000 00000032"
       "0400 0000 00000032  0400 0000 00000032"},
      // A button or a wheel step while a character is held with modifiers of its own lets go of
      // it first, then of those modifiers, so that the desktop does not repeat it with the user's.
      // The local keyboard repeating it presses it anew; its release sends nothing more.
      {uk,
       {character('<'), wheel, character('<'), character('<', false)},
       "0401 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c  0400 0000 0000ffe1"
       "0510 00000000  0500 00000000  0401 0000 0000ffe1  0401 0000 0000003c"
       "0400 0000 0000003c  0400 0000 0000ffe1"},
      {german,
       {down(54), character('<'), wheel, character('<'), character('<', false), up(54)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c"
       "0401 0000 0000ffe1  0510 00000000  0500 00000000  0400 0000 0000ffe1"
       "0401 0000 0000003c  0400 0000 0000003c  0401 0000 0000ffe1  0400 0000 0000ffe1"},
      {german,
       {down(54), character('<'), mouse(0x9000), mouse(0x1000), character('<'),
        character('<', false), up(54)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c"
       "0401 0000 0000ffe1  0501 00010002  0500 00010002  0400 0000 0000ffe1"
       "0401 0000 0000003c  0400 0000 0000003c  0401 0000 0000ffe1  0400 0000 0000ffe1"},
      {germanAltGr,
       {character('@'), mouse(0x9000), character('@'), mouse(0x1000), character('@', false)},
       "0401 0000 0000fe03  0401 0000 00000040  0400 0000 00000040  0400 0000 0000fe03"
       "0501 00010002  0401 0000 0000fe03  0401 0000 00000040  0400 0000 00000040"
       "0400 0000 0000fe03  0500 00010002"},
      // Each of two such characters, held across a click each, is let go of only once.
      {germanAltGr,
       {character(u'æ'), mouse(0x9000), mouse(0x1000), character(u'·'), mouse(0x9000),
        mouse(0x1000), character(u'æ', false), character(u'·', false)},
       "0401 0000 0000fe03  0401 0000 000000e6  0400 0000 000000e6  0400 0000 0000fe03"
       "0501 00010002  0500 00010002  0401 0000 0000fe03  0401 0000 000000b7"
       "0400 0000 000000b7  0400 0000 0000fe03  0501 00010002  0500 00010002"},
      {germanAltGr,
       {character(u'æ'), wheel, character(u'·'), wheel, character(u'æ', false),
        character(u'·', false)},
       "0401 0000 0000fe03  0401 0000 000000e6  0400 0000 000000e6  0400 0000 0000fe03"
       "0510 00000000  0500 00000000  0401 0000 0000fe03  0401 0000 000000b7"
       "0400 0000 000000b7  0400 0000 0000fe03  0510 00000000  0500 00000000"},
      {usInternational,
       {character('"'), wheel, character('"', false)},
       "0401 0000 0000fe03  0401 0000 0000ffe1  0401 0000 00000022  0400 0000 00000022"
       "0400 0000 0000ffe1  0400 0000 0000fe03  0510 00000000  0500 00000000"},
      // So does a chord's character, whose key may go down again.
      {german,
       {down(54), down(42), down(51), mouse(0x9000), mouse(0x1000), down(51), up(51), up(42),
        up(54)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c"
       "0401 0000 0000ffe1  0501 00010002  0500 00010002  0400 0000 0000ffe1"
       "0401 0000 0000003c  0400 0000 0000003c  0401 0000 0000ffe1  0400 0000 0000ffe1"},
      {german,
       {down(54), down(42), down(51), wheel, up(51), up(42), up(54)},
       "0401 0000 0000ffe1  0400 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c"
       "0401 0000 0000ffe1  0510 00000000  0500 00000000  0400 0000 0000ffe1"},
      // A character that the table has on no level goes by the US rule.
      {german,
       {character('@'), character('@', false)},
       "0401 0000 0000ffe1  0401 0000 00000040  0400 0000 00000040  0400 0000 0000ffe1"},
      {std::nullopt,
       {character('+'), character('+', false)},
       "0401 0000 0000ffe1  0401 0000 0000002b  0400 0000 0000002b  0400 0000 0000ffe1"},
      // The console of a virtual machine keeps a table of its own.
      {german,
       {character('+'), character('+', false)},
       "0401 0000 0000ffe1  0401 0000 0000002b  0400 0000 0000002b  0400 0000 0000ffe1",
       rfb::KeyTable::VirtualMachine},
      {uk, shiftComma,
       "0401 0000 0000ffe1  0401 0000 0000003c  0400 0000 0000003c  0400 0000 0000ffe1",
       rfb::KeyTable::VirtualMachine},
  };
  for (const Case& test : cases) {
    rfb::InputMapper mapper(test.server);
    mapper.setLocalKeys(test.keys);
    ByteWriter out;
    for (const buffered_input& event : test.events) mapper.vnc_buffer_send_input(event, out);
    EXPECT_EQ(toHex(out.span()), toHex(*fromHex(test.messages))) << test.messages;
  }
}

// Whatever the order in which a few keys are held and let go, with clicks, wheel steps and the
// local keyboard's repeat among them, the desktop is never sent the release of a key that is up,
// and is left with nothing down: a virtual machine's console would pass either on to its guest.
TEST(VncInput, NoKeyIsLetGoWhileUpAndNoneIsLeftDown) {
  using enum KeyLevel;
  const auto character = [](char16_t unit) { return buffered_input{kInputUnicode, 0, unit}; };
  // A character of each level of the table, one that lets go of a held Shift without it, a Shift,
  // and a key that goes by its position.
  const buffered_input keys[] = {
      character('a'),
      character(';'),
      character('@'),
      character('"'),
      character('<'),
      {kInputScanCode, 0, 54},
      {kInputScanCode, kKeyAsHeld, 3},
  };
  constexpr size_t kKeys = std::size(keys);
  LocalKeyTable table{};
  table['a'] = Plain;
  table[';'] = Shifted;
  table['@'] = AltGr;
  table['"'] = ShiftedAltGr;
  enum Step : uint8_t { kClick = kKeys, kWheel, kRepeat };

  // The desktop's side: the keys and buttons down, and a key released while up.
  struct Desktop {
    std::array<uint32_t, 8> keysDown{};
    size_t keyCount = 0;
    uint8_t buttons = 0;
    std::optional<uint32_t> releasedWhileUp;

    void take(ByteSpan messages) {
      for (size_t at = 0; at < messages.size(); at += messages[at] == 5 ? 6 : 8) {
        if (messages[at] == 5) {
          buttons = messages[at + 1];
          continue;
        }
        const uint32_t keysym = messages[at + 4] << 24 | messages[at + 5] << 16 |
                                messages[at + 6] << 8 | messages[at + 7];
        uint32_t* const end = keysDown.data() + keyCount;
        uint32_t* const down = std::find(keysDown.data(), end, keysym);
        if (messages[at + 1]) {
          if (down == end) keysDown.at(keyCount++) = keysym;
        } else if (down == end) {
          releasedWhileUp = keysym;
        } else {
          *down = end[-1];
          --keyCount;
        }
      }
    }
  };
  struct State {
    rfb::InputMapper mapper;
    Desktop desktop;
    std::array<uint8_t, kKeys> phase{};  // 0 up, 1 held, 2 let go
    std::optional<size_t> repeating;     // the last key pressed, while it is held
  };

  size_t orders = 0;
  size_t faulty = 0;
  std::string firstFault;
  std::vector<uint8_t> steps;
  ByteWriter out;
  const auto send = [&out](State& state, const buffered_input& event) {
    out.clear();
    state.mapper.vnc_buffer_send_input(event, out);
    state.desktop.take(out.span());
  };
  const auto describe = [&] {
    std::string text;
    for (const uint8_t step : steps) {
      text += step == kClick    ? "click "
              : step == kWheel  ? "wheel "
              : step == kRepeat ? "repeat "
                                : std::to_string(step & 0x7F) + (step & 0x80 ? "up " : "down ");
    }
    return text;
  };
  // Every order of the chosen keys' presses and releases, with up to `extras` clicks, wheel steps
  // and repeats while a key is held.
  const std::function<void(const State&, int)> walk = [&](const State& state, int extras) {
    if (state.desktop.releasedWhileUp) {
      if (faulty++ == 0) {
        firstFault =
            describe() + "-> released while up: " + std::to_string(*state.desktop.releasedWhileUp);
      }
      return;
    }
    bool anyHeld = false;
    bool anyLeft = false;
    for (size_t key = 0; key < kKeys; ++key) {
      if (state.phase[key] == 0 || state.phase[key] == 1) anyLeft = true;
      anyHeld = anyHeld || state.phase[key] == 1;
    }
    if (!anyLeft) {
      ++orders;
      if (state.desktop.keyCount == 0 && state.desktop.buttons == 0) return;
      if (faulty++ == 0) firstFault = describe() + "-> left down";
      return;
    }
    for (size_t key = 0; key < kKeys; ++key) {
      if (state.phase[key] != 0 && state.phase[key] != 1) continue;
      State next = state;
      buffered_input event = keys[key];
      if (next.phase[key]++ == 1) {
        event.flags |= kKeyReleased;
        if (next.repeating == key) next.repeating.reset();
      } else {
        next.repeating = event.type == kInputUnicode || (event.flags & kKeyAsHeld)
                             ? std::optional(key)
                             : std::nullopt;
      }
      steps.push_back(static_cast<uint8_t>(key | (event.flags & kKeyReleased ? 0x80 : 0)));
      send(next, event);
      walk(next, extras);
      steps.pop_back();
    }
    if (extras == 0 || !anyHeld) return;
    for (const Step step : {kClick, kWheel, kRepeat}) {
      if (step == kRepeat && !state.repeating) continue;
      State next = state;
      steps.push_back(step);
      if (step == kClick) {
        send(next, {kInputMouse, kMouseButton1 | kMousePressed, 1, 2});
        send(next, {kInputMouse, kMouseButton1, 1, 2});
      } else if (step == kWheel) {
        send(next, {kInputWheel, 0, kWheelDown});
      } else {
        send(next, keys[*state.repeating]);
      }
      walk(next, extras - 1);
      steps.pop_back();
    }
  };

  const std::pair<std::optional<LocalKeyTable>, rfb::KeyTable> servers[] = {
      {table, rfb::KeyTable::X},
      {std::nullopt, rfb::KeyTable::X},
  };
  for (const auto& [localKeys, server] : servers) {
    // Each set of two or three keys; the others count as let go already.
    for (uint32_t chosen = 0; chosen < (1U << kKeys); ++chosen) {
      const int count = std::popcount(chosen);
      if (count < 2 || count > 3) continue;
      State start{.mapper = rfb::InputMapper(server)};
      start.mapper.setLocalKeys(localKeys);
      for (size_t key = 0; key < kKeys; ++key) start.phase[key] = chosen & (1U << key) ? 0 : 2;
      walk(start, 2);
    }
  }
  EXPECT_EQ(faulty, 0U) << "of " << orders << " orders; the first: " << firstFault;
  EXPECT_GT(orders, 100000U);
}

// The console of a virtual machine knows no ISO_Left_Tab: there Shift+Tab is Tab with Shift_L held.
// Its own table types '<' with Shift_L held as Shift with the key of ',', so that Shift stays.
TEST(VncInput, TheConsoleOfAVirtualMachineIsSentTabAndLessWithShift) {
  using enum rfb::KeyTable;
  const std::pair<const char*, rfb::KeyTable> names[] = {
      {"QEMU", VirtualMachine},
      {"QEMU (lab)", VirtualMachine},
      {"QEMU ()", VirtualMachine},
      {"QEMU (a) (b)", VirtualMachine},
      {"QEMUX", X},
      {"QEMU lab", X},
      {"QEMU (lab", VirtualMachine},
      {"qemu", X},
      {"x11 desktop", X},
      {"", X},
  };
  for (const auto& [name, table] : names) EXPECT_EQ(rfb::keyTableOf(name), table) << name;

  rfb::InputMapper mapper(VirtualMachine);
  ByteWriter out;
  for (const uint16_t code : {54, 15, 42, 51}) {
    mapper.vnc_buffer_send_input({kInputScanCode, 0, code}, out);
  }
  for (const uint16_t code : {51, 42, 15, 54}) {
    mapper.vnc_buffer_send_input({kInputScanCode, kKeyReleased, code}, out);
  }
  EXPECT_EQ(toHex(out.span()),
            toHex(*fromHex("0401 0000 0000ffe1  0401 0000 0000ff09  0401 0000 0000003c"
                           "0400 0000 0000003c  0400 0000 0000ff09  0400 0000 0000ffe1")));
}

}  // namespace
}  // namespace zerb::test
