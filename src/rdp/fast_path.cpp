#include "rdp/fast_path.h"

#include "rdp/protocol_error.h"

namespace zerb::rdpcore {
namespace {

// An update's first byte holds its code, its place among fragments and this flag.
constexpr uint8_t kCodeMask = 0x0F;
constexpr uint8_t kHasCompressionFlags = 0x80;

enum class Fragment : uint8_t { Single = 0, Last = 1, First = 2, Next = 3 };

constexpr uint8_t kOrders = 0;
constexpr uint8_t kBitmaps = 1;
constexpr uint8_t kPalette = 2;

// Well above what is offered, since servers only estimate the size of what they send.
constexpr size_t kMaxJoinedSize = 16 << 20;

}  // namespace

bool FastPathUpdates::receive(ByteReader in) {
  // What is too short to be an update is padding.
  while (in.remaining() >= 3) {
    const uint8_t header = in.u8();
    const uint8_t compression = header & kHasCompressionFlags ? in.u8() : 0;
    const ByteSpan block = in.bytes(in.u16le());
    if (!in.ok()) return damaged("a screen update");
    const std::optional<ByteSpan> data = bulk_.ZbComprDecompress(block, compression);
    if (!data) return damaged("compressed data");
    if (!receiveFragment(header, *data)) return false;
  }
  return true;
}

bool FastPathUpdates::receiveFragment(uint8_t header, ByteSpan data) {
  const Fragment place{uint8_t(header >> 4 & 0x03)};
  if (place == Fragment::Single) return draw(header & kCodeMask, data);

  if (place == Fragment::First) {
    fragments_.clear();
    joining_ = true;
  }
  if (!joining_ || fragments_.size() + data.size() > kMaxJoinedSize) {
    return damaged("a screen update");
  }
  append(fragments_, data);
  if (place != Fragment::Last) return true;
  joining_ = false;
  return draw(header & kCodeMask, fragments_);
}

bool FastPathUpdates::draw(uint8_t code, ByteReader update) {
  // The number of orders; the others repeat their type here, as on the slow path.
  const uint16_t first = update.u16le();
  switch (code) {
    case kOrders: return screen_.readOrders(update, first);
    case kBitmaps: return screen_.readBitmaps(update);
    case kPalette: return screen_.readPalette(update);
    // The view draws a pointer of its own, so the server's is skipped along with the rest.
    default: return true;
  }
}

}  // namespace zerb::rdpcore
