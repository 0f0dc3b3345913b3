/*
 * Takes one server message at a time off the stream and, for an update, walks its rectangles: each
 * header is checked against the desktop, then a decoder fills the shared pixel buffer, which is
 * drawn through the bridge. setDesktop must come before the first update, because the check
 * measures against its size. A rectangle reader's false fails the whole message; a ZRLE tile that
 * does not decode is forgiven if its zlib stream is sound.
 */
#include "vnc/message_reader.h"

#include "base/log.h"
#include "desktop/drawing_bridge.h"
#include "desktop/error_log.h"
#include "vnc/plain_decoders.h"

namespace zerb::rfb {
namespace {

enum ServerMessage : uint8_t {
  kFramebufferUpdate = 0,
  kSetColourMapEntries = 1,
  kBell = 2,
  kServerCutText = 3,
};

constexpr size_t kColourMapEntrySize = 6;
constexpr int kUntiledBandHeight = 64;

bool reportUnless(bool decoded, const char* encodingName) {
  if (!decoded) client_err_printf("VNC: %s Error\n", encodingName);
  return decoded;
}

// No stride is passed on, so the block must be packed, with its stride equal to the area's width,
// as workspace() makes it.
void vncCopyDataToScreen(const PixelBlock& block, BridgeRect area) {
  cWrapperBitBltSrcCopy(area, {.pixels = block.pixels, .width = area.width, .height = area.height});
}

}  // namespace

MessageReader::MessageReader(ServerStream& in) : in_(in), zrle_(in), zlib_(in, "ZLib") {}

bool MessageReader::vncSessionInit() const {
  if (zrle_.ok() && zlib_.ok()) return true;
  client_err_printf("VNC: Error in %s init\n", zrle_.ok() ? "zlib" : "zrle");
  return false;
}

void MessageReader::setDesktop(DesktopSize desktop) {
  desktop_ = desktop;
  pixels_.resize(desktop.width * kZrleSide);
}

MessageReader::Result MessageReader::vnc_handle_message() {
  const uint8_t type = in_.take(1).u8();
  if (!in_.ok()) return Result::Failed;
  // An unknown type gives no length, so just its one byte is consumed and the next is taken as a
  // type. Of a run of unknown types, one is logged at most: after 0, 7, 9 the log names 7.
  const bool previousKnown = std::exchange(lastTypeKnown_, type <= kServerCutText);
  switch (type) {
    case kFramebufferUpdate: return readUpdate() ? Result::Update : Result::Failed;
    case kSetColourMapEntries:
      in_.skip(3);
      in_.skip(in_.take(2).u16be() * kColourMapEntrySize);
      break;
    case kServerCutText:
      in_.skip(3);
      in_.skip(in_.take(4).u32be());
      break;
    case kBell: break;
    default:
      if (previousKnown) logInfo("VNC: unknown type %d", type);
  }
  return in_.ok() ? Result::Other : Result::Failed;
}

bool MessageReader::readUpdate() {
  in_.skip(1);
  for (uint16_t count = in_.take(2).u16be(); count > 0; --count) {
    if (!readRectangle()) return false;
  }
  return in_.ok();
}

bool MessageReader::readRectangle() {
  ByteReader header = in_.take(12);
  // Braced initialisers are evaluated left to right, so the four fields are read in the order x,
  // y, width, height.
  const BridgeRect area{header.u16be(), header.u16be(), header.u16be(), header.u16be()};
  const int32_t encoding = header.i32be();
  if (!header.ok() || !isOnDesktop(area)) return false;
  // An empty rectangle draws nothing, but some encodings still send a payload for it.
  if (area.empty()) {
    client_err_printf("VNC: zero size rect %dx%d- ignoring\n", area.width, area.height);
  }
  switch (static_cast<Encoding>(encoding)) {
    case Encoding::Raw: return readRaw(area);
    case Encoding::CopyRect: return vncCopyArea(area);
    case Encoding::Rre: return reportUnless(readRre(area), "RRE");
    case Encoding::Hextile: return reportUnless(readHextile(area), "Hextile");
    case Encoding::Zlib: return reportUnless(vncZlibDec(area), "ZLib");
    case Encoding::Zrle: return readZrle(area);
  }
  // Without a known encoding the payload's length is unknown too. An empty rectangle is taken to
  // have none; after any other, the next header could not be found.
  if (area.empty()) return true;
  client_err_printf("VNC: unknown rect encoding %d\n", encoding);
  return false;
}

bool MessageReader::isOnDesktop(BridgeRect area) const {
  if (area.x + area.width <= desktop_.width && area.y + area.height <= desktop_.height) return true;
  client_err_printf("VNC: rect too large: %dx%d at (%d, %d)\n", area.width, area.height, area.x,
                    area.y);
  return false;
}

PixelBlock MessageReader::workspace(int width, int height) {
  const auto columns = static_cast<size_t>(width);
  const auto rows = static_cast<size_t>(height);
  // The buffer only grows here, and each call hands out its start again, so a block is good until
  // the next call and holds old pixels until it is decoded into.
  if (pixels_.size() < columns * rows) pixels_.resize(columns * rows);
  return {std::span(pixels_).first(columns * rows), columns, columns, rows};
}

// A band stays in the processor's cache between decoding and drawing; a whole rectangle would not.
template <typename Decoder>
bool MessageReader::drawInBands(BridgeRect area, int bandHeight, Decoder decode) {
  // A height of 150 with bands of 64 gives 64, 64 and 22 rows. An empty area never calls the
  // decoder, and bands drawn before a failure stay on the screen.
  for (int y = 0; y < area.height && !area.empty(); y += bandHeight) {
    const int height = std::min(bandHeight, area.height - y);
    const PixelBlock band = workspace(area.width, height);
    if (!decode(band)) return false;
    vncCopyDataToScreen(band, {area.x, area.y + y, area.width, height});
  }
  return true;
}

bool MessageReader::vncCopyArea(BridgeRect area) {
  ByteReader corner = in_.take(4);
  const BridgeRect source{corner.u16be(), corner.u16be(), area.width, area.height};
  if (!corner.ok()) return false;
  if (area.empty()) return true;
  if (!isOnDesktop(source)) return false;
  cWrapperBitBlt(source, area.x, area.y);
  return true;
}

bool MessageReader::readRaw(BridgeRect area) {
  return drawInBands(area, kUntiledBandHeight, [this](const PixelBlock& band) {
    return in_.read(asWritableBytes(band.pixels));
  });
}

bool MessageReader::readRre(BridgeRect area) {
  // A subrectangle may lie anywhere in the rectangle, so nothing can be drawn before the last one
  // is read, which rules out bands.
  const PixelBlock rectangle = workspace(area.width, area.height);
  if (!vncRreDec(in_, rectangle)) return false;
  vncCopyDataToScreen(rectangle, area);
  return true;
}

bool MessageReader::readHextile(BridgeRect area) {
  // Kept outside the lambda, because a tile without colours of its own uses those of an earlier
  // tile, even across bands.
  HextileColours colours;
  return drawInBands(area, kHextileSide,
                     [&](const PixelBlock& band) { return vncHextileDec(in_, band, colours); });
}

bool MessageReader::vncZlibDec(BridgeRect area) {
  const auto inflateBand = [this](const PixelBlock& band) {
    return zlib_.read(asWritableBytes(band.pixels)) == band.pixels.size_bytes();
  };
  zlib_.beginBlock();
  return drawInBands(area, kUntiledBandHeight, inflateBand) && zlib_.endBlock();
}

// Some servers' encoders write tiles that cannot be decoded into a sound zlib stream. Read whole,
// such a rectangle leaves the session in step, and it goes on without ZRLE. The user is not told of
// a fault that the session got over, so that it is not blamed for a later end.
bool MessageReader::readZrle(BridgeRect area) {
  const auto decodeBand = [this](const PixelBlock& band) { return zrle_.ZRleDecompress(band); };
  zrle_.beginRectangle();
  const bool decoded = drawInBands(area, kZrleSide, decodeBand);
  if (!reportUnless(zrle_.endRectangle(), "ZRle")) return false;
  if (decoded || zrleLeftOut_) return true;
  logInfo("VNC: ZRle Error, going on without ZRLE");
  // takeZrleFailure() clears zrleFailed_, while zrleLeftOut_ stays set, so later rectangles that
  // do not decode neither log nor ask again.
  zrleLeftOut_ = zrleFailed_ = true;
  return true;
}

}  // namespace zerb::rfb
