#include "rdp/capabilities.h"

#include <array>

#include "rdp/graphics/caches.h"
#include "rdp/typed_block.h"

namespace zerb::rdpcore {
namespace {

enum class SetType : uint16_t {
  General = 1,
  Bitmap = 2,
  Order = 3,
  Control = 5,
  Activation = 7,
  Pointer = 8,
  Share = 9,
  ColorCache = 10,
  Sound = 12,
  Input = 13,
  Font = 14,
  Brush = 15,
  GlyphCache = 16,
  OffscreenCache = 17,
  BitmapCacheRevision2 = 19,
  VirtualChannel = 20,
  MultifragmentUpdate = 26,
};

constexpr uint16_t kInputScanCodes = 0x0001;
constexpr uint16_t kInputFastPath = 0x0008;
constexpr uint16_t kInputUnicode = 0x0010;
constexpr uint16_t kInputFastPath2 = 0x0020;

// The largest fast-path update that the server may send in fragments.
constexpr uint32_t kMaxFragmentedUpdate = 0x3F0000;

void readSet(SetType type, ByteReader in, ServerCapabilities& server) {
  switch (type) {
    case SetType::General:
      in.skip(18);
      server.refreshRect = in.u8() != 0;
      break;
    case SetType::Bitmap:
      server.bitsPerPixel = in.u16le();
      in.skip(6);
      server.desktopWidth = in.u16le();
      server.desktopHeight = in.u16le();
      break;
    case SetType::Input:
      server.fastPathInput = in.u16le() & (kInputFastPath | kInputFastPath2);
      break;
    default: break;
  }
}

Bytes generalSet() {
  constexpr uint16_t kUnix = 4;
  constexpr uint16_t kNativeXServer = 7;
  constexpr uint16_t kProtocolVersion = 0x0200;
  constexpr uint16_t kFastPathOutput = 0x0001;
  constexpr uint16_t kLongCredentials = 0x0004;
  constexpr uint16_t kNoBitmapCompressionHeader = 0x0400;
  ByteWriter out;
  out.u16le(kUnix).u16le(kNativeXServer).u16le(kProtocolVersion).zeros(4);
  return out.u16le(kFastPathOutput | kLongCredentials | kNoBitmapCompressionHeader).zeros(8).take();
}

Bytes bitmapSet(const ServerCapabilities& server) {
  constexpr uint8_t kMaySkipAlpha = 0x08;
  ByteWriter out;
  out.u16le(server.bitsPerPixel).u16le(1).u16le(1).u16le(1);  // 1, 4 and 8 bits, as all must claim
  out.u16le(server.desktopWidth).u16le(server.desktopHeight).zeros(2);
  out.u16le(1).u16le(1);  // resizing and compression
  out.u8(0).u8(kMaySkipAlpha);
  return out.u16le(1).zeros(2).take();  // several rectangles in an update
}

Bytes orderSet(const ClientSettings& settings) {
  // Positions in the table of supported orders, which are not the orders' own numbers.
  enum OrderIndex { DstBlt = 0, PatBlt = 1, ScrBlt = 2, MemBlt = 3, LineTo = 8, OpaqueRect = 10 };
  std::array<uint8_t, 32> supported{};
  for (const OrderIndex order : {DstBlt, PatBlt, ScrBlt, LineTo, OpaqueRect}) supported[order] = 1;
  supported[MemBlt] = settings.offerMemBlt;

  constexpr uint16_t kNegotiatesOrders = 0x02;
  constexpr uint16_t kZeroBoundsDeltas = 0x08;
  constexpr uint16_t kColorIndices = 0x20;
  ByteWriter out;
  out.zeros(20).u16le(1).u16le(20).zeros(2);  // the fixed granularity of saved desktop areas
  out.u16le(1).u16le(0);                      // order level and font count
  out.u16le(kNegotiatesOrders | kZeroBoundsDeltas | kColorIndices).bytes(supported);
  return out.zeros(20).take();  // text flags, further orders, saved desktop size and code page
}

Bytes bitmapCacheSet() {
  ByteWriter out;
  out.zeros(3).u8(gdi::kBitmapCacheCells.size());
  for (const uint16_t cells : gdi::kBitmapCacheCells) out.u32le(cells);
  return out.zeros(36 - out.size()).take();
}

Bytes inputSet(const ClientSettings& settings) {
  ByteWriter out;
  out.u16le(kInputScanCodes | kInputUnicode | kInputFastPath | kInputFastPath2).zeros(2);
  out.u32le(settings.keyboardLayout).u32le(kEnhancedKeyboard).u32le(0).u32le(kFunctionKeyCount);
  return out.zeros(64).take();
}

// The support level is none, because text fragments are not cached: text is to come as bitmaps.
// Some servers send plain glyphs regardless, and those are drawn.
Bytes glyphCacheSet() {
  ByteWriter out;
  for (const uint16_t cellSize : {4, 4, 8, 8, 16, 32, 64, 128, 256}) out.u16le(254).u16le(cellSize);
  out.u16le(64).u16le(2048);
  return out.u16le(256).u16le(256).zeros(4).take();
}

Bytes words(std::initializer_list<uint16_t> values) {
  ByteWriter out;
  for (const uint16_t value : values) out.u16le(value);
  return out.take();
}

}  // namespace

std::optional<ServerCapabilities> readDemandActive(ByteReader in) {
  ServerCapabilities server{.shareId = in.u32le()};
  const size_t descriptorSize = in.u16le();
  in.skip(2 + descriptorSize);
  size_t count = in.u16le();
  in.skip(2);
  for (; count > 0 && !in.empty(); --count) {
    const TypedBlock set = readTypedBlock(in);
    readSet(SetType{set.type}, set.body, server);
  }
  return in.ok() ? std::optional(server) : std::nullopt;
}

void writeConfirmActive(ByteWriter& out, const ClientSettings& settings,
                        const ServerCapabilities& server) {
  constexpr uint16_t kNever = 2;
  constexpr uint16_t kPointerCacheSize = 20;
  constexpr uint16_t kServerMayCompressChannels = 1;
  const std::initializer_list<std::pair<SetType, Bytes>> sets = {
      {SetType::General, generalSet()},
      {SetType::Bitmap, bitmapSet(server)},
      {SetType::Order, orderSet(settings)},
      {SetType::BitmapCacheRevision2, bitmapCacheSet()},
      {SetType::ColorCache, words({gdi::kColorTableCount, 0})},
      {SetType::Activation, Bytes(8)},
      {SetType::Control, words({0, 0, kNever, kNever})},
      {SetType::Pointer, words({1, kPointerCacheSize, kPointerCacheSize})},
      {SetType::Share, Bytes(4)},
      {SetType::Input, inputSet(settings)},
      {SetType::Sound, words({1, 0})},
      {SetType::Font, words({1, 0})},
      {SetType::GlyphCache, glyphCacheSet()},
      {SetType::Brush, Bytes(4)},
      {SetType::OffscreenCache, Bytes(8)},
      {SetType::VirtualChannel, words({kServerMayCompressChannels, 0})},
      {SetType::MultifragmentUpdate, ByteWriter().u32le(kMaxFragmentedUpdate).take()},
  };

  ByteWriter combined;
  combined.u16le(uint16_t(sets.size())).zeros(2);
  for (const auto& [type, body] : sets) writeTypedBlock(combined, uint16_t(type), body);

  const std::string descriptor = settings.clientName + '\0';
  out.u32le(server.shareId).u16le(kServerChannelId);
  out.u16le(uint16_t(descriptor.size())).u16le(uint16_t(combined.size()));
  out.text(descriptor).bytes(combined.span());
}

}  // namespace zerb::rdpcore
