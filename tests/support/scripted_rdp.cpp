/*
 * Plays the server's side of an RDP connection up to the active session, mostly with example
 * messages from a data file. The steps of ScriptedRdp read the client's frames, largely without
 * checking them, and write the next example, patched where a test needs other values. They share
 * one connection and keep no record of progress, so they must run in the order of runAllSteps().
 * The free functions build and split frames for tests that need no connection.
 */
#include "support/scripted_rdp.h"

#include <fstream>
#include <stdexcept>

#include "support/paths.h"

namespace zerb::test {
namespace {

// The TPKT header takes 4 bytes and the X.224 data header 3.
constexpr size_t kMcsOffset = 7;

// Zero when the bytes are too few to tell.
size_t frameLength(ByteSpan start) {
  if (start.size() < 4) return 0;
  // A first byte of 3 means TPKT, with its length in the third and fourth bytes. Otherwise the
  // length has one byte, or two if the top bit is set: 81 2C is 300.
  if (start[0] == 3) return start[2] << 8 | start[3];
  return start[1] & 0x80 ? (start[1] & 0x7F) << 8 | start[2] : start[1];
}

// Replaces the first match only, and throws if there is none. Lengths inside the message are not
// adjusted, so callers put in as many bytes as they take out.
Bytes replaced(const Bytes& message, const std::string& hexFrom, ByteSpan to) {
  std::string text = toHex(message);
  return hexBytes(text.replace(text.find(hexFrom), hexFrom.size(), toHex(to)));
}

}  // namespace

Bytes hexBytes(std::string_view text) {
  return fromHex(text).value();
}

// An example is a line "name =" followed by indented lines of hex digits, and ends at the first
// line without an indent.
Bytes rdpExample(const std::string& name) {
  std::ifstream file(sourcePath("tests/rdp/data/messages.txt"));
  std::string line;
  while (std::getline(file, line) && line != name + " =") continue;
  std::string digits;
  while (std::getline(file, line) && line.starts_with(' ')) digits += line;
  if (digits.empty()) throw std::runtime_error("no example named " + name);
  return hexBytes(digits);
}

// The spans point into `stream`, which must outlive them. An incomplete frame at the end is left
// out.
std::vector<ByteSpan> rdpFrames(ByteSpan stream) {
  std::vector<ByteSpan> frames;
  for (size_t length; (length = frameLength(stream)) > 0 && length <= stream.size();) {
    frames.push_back(stream.first(length));
    stream = stream.subspan(length);
  }
  return frames;
}

Bytes fastPathFrame(uint8_t header, ByteSpan update) {
  ByteWriter out;
  // The 6 bytes are the first byte, a two-byte length, the update's header and its two-byte size.
  // The long form is used even for short frames: an update of 10 bytes gives 80 10.
  out.u8(0).u16be(uint16_t(0x8000 | (6 + update.size())));
  return out.u8(header).u16le(uint16_t(update.size())).bytes(update).take();
}

Bytes ScriptedRdp::readFrame() {
  std::string frame = peer_.read(2);
  // A fast-path frame may be as short as three bytes.
  if (frame.size() == 2 && frame[0] != 3 && frame[1] > 2) {
    return toBytes(asBytes(frame + peer_.read(size_t(frame[1]) - 2)));
  }
  frame += peer_.read(2);
  const size_t length = frameLength(asBytes(frame));
  return length < 4 ? Bytes() : toBytes(asBytes(frame + peer_.read(length - 4)));
}

Bytes ScriptedRdp::readPacket() {
  const Bytes frame = readFrame();
  ByteReader in(frame);
  // Past the 6 bytes of the MCS header comes the packet's length, which has a second byte if its
  // top bit is set.
  in.skip(kMcsOffset + 6);
  if (in.u8() & 0x80) in.skip(1);
  return toBytes(in.rest());
}

void ScriptedRdp::sendPacket(ByteSpan packet, uint16_t channel) {
  ByteWriter out;
  // The 15 bytes are 7 of TPKT and X.224, 6 of MCS header and 2 of length. That last length has 14
  // bits, so a packet must be shorter than 16384 bytes.
  out.u16be(0x0300).u16be(uint16_t(15 + packet.size())).bytes(hexBytes("02f080 68 0001"));
  write(out.u16be(channel).u8(0x70).u16be(uint16_t(0x8000 | packet.size())).bytes(packet).span());
}

void ScriptedRdp::sendShareData(uint8_t type, ByteSpan body) {
  // The header's 18 bytes count too, and both length fields get the same total: 22 for a body of
  // 4.
  const auto length = uint16_t(18 + body.size());
  ByteWriter out;
  out.u16le(length).bytes(hexBytes("1700 ea03 ea030100 00 01")).u16le(length).u8(type).zeros(3);
  sendPacket(out.bytes(body).span());
}

void ScriptedRdp::negotiate() {
  readFrame();
  write(rdpExample("server_x224_connection_confirm"));
}

void ScriptedRdp::exchangeSettings() {
  readFrame();
  // With no encryption method or level, and with a data block that no client knows for the core's.
  const Bytes response = rdpExample("server_mcs_connect_response");
  write(
      replaced(replaced(response, "0200000002000000", Bytes(8)), "010c0c00", hexBytes("770c0c00")));
}

std::vector<uint16_t> ScriptedRdp::joinChannels() {
  // The client sends two requests here, to erect the domain and to attach a user, and only the
  // second has an answer.
  readFrame();
  readFrame();
  write(rdpExample("server_attach_user_confirm"));

  std::vector<uint16_t> joined;
  // The first frame that is not a join request ends the loop and is used up, which is why
  // license() sends without reading.
  for (Bytes frame; (frame = readFrame()).size() == 12 && frame[kMcsOffset] == 0x38;) {
    joined.push_back(ByteReader(frame).at(10, 2).u16be());
    // The confirmation names the channel twice, as requested and as joined.
    const Bytes twice = ByteWriter().u16be(joined.back()).u16be(joined.back()).take();
    write(replaced(rdpExample("server_join_confirm_io_channel"), "03eb03eb", twice));
  }
  return joined;
}

void ScriptedRdp::license() {
  // The high flags are rubbish, as they are from real servers.
  ByteWriter out;
  sendPacket(
      out.u16le(0x0080).u16le(0xBCF1).bytes(rdpExample("server_licence_valid_client")).span());
}

void ScriptedRdp::activate(uint16_t width, uint16_t height) {
  const Bytes size = ByteWriter().u16le(width).u16le(height).take();
  // The example's own size is 1280 by 1024, which is 00 05 00 04 with the low bytes first.
  sendPacket(replaced(rdpExample("server_demand_active"), "00050004", size));
  for (int confirmAndFinalization = 0; confirmAndFinalization < 5; ++confirmAndFinalization) {
    readFrame();
  }
  // One packet may hold several messages.
  ByteWriter out;
  out.bytes(rdpExample("server_synchronize")).bytes(rdpExample("server_control_cooperate"));
  sendPacket(
      out.bytes(rdpExample("server_control_granted")).bytes(rdpExample("server_font_map")).span());
  // Returns only after a sixth frame from the client, beyond the five read above.
  readFrame();
}

void ScriptedRdp::runAllSteps() {
  negotiate();
  exchangeSettings();
  joinChannels();
  license();
  activate();
}

}  // namespace zerb::test
