#include "rdp/share.h"

#include "rdp/error_info.h"
#include "rdp/protocol_error.h"

namespace zerb::rdpcore {
namespace {

// The control header: the total length, the version and type, and the sender.
constexpr size_t kControlHeaderSize = 6;
constexpr uint16_t kTypeMask = 0x000F;
constexpr uint16_t kVersion = 0x0010;

constexpr uint8_t kDemandActive = 0x1;
constexpr uint8_t kConfirmActive = 0x3;
constexpr uint8_t kDeactivateAll = 0x6;
constexpr uint8_t kData = 0x7;
constexpr uint8_t kRedirection = 0xA;

// In place of a length, this opens an obsolete flow control message.
constexpr uint16_t kFlowMarker = 0x8000;
constexpr size_t kFlowMessageSize = 8;

constexpr uint16_t kUpdateOrders = 0;
constexpr uint16_t kUpdateBitmaps = 1;
constexpr uint16_t kUpdatePalette = 2;

}  // namespace

enum class Share::DataType : uint8_t {
  Update = 0x02,
  Control = 0x14,
  Input = 0x1C,
  Synchronize = 0x1F,
  RefreshRect = 0x21,
  FontList = 0x27,
  FontMap = 0x28,
  ErrorInfo = 0x2F,
};

bool Share::isShareMessage(ByteReader packet) {
  const size_t size = packet.remaining();
  const size_t length = packet.u16le();
  const uint16_t type = packet.u16le();
  return length == size && (type == (kVersion | kDemandActive) || type == (kVersion | kData));
}

bool Share::receiveSlowPath(ByteReader packet) {
  while (packet.remaining() >= kControlHeaderSize) {
    const size_t length = ByteReader(packet).u16le();
    if (length == kFlowMarker && packet.remaining() < length) {
      packet.skip(kFlowMessageSize);
      continue;
    }
    // Old servers shorten a deactivation to its length and type.
    if (length < 4) return damaged("a message");
    ByteReader message = packet.nested(std::min(length, packet.remaining()));
    message.skip(2);
    const auto type = uint8_t(message.u16le() & kTypeMask);
    message.skip(2);
    if (!receiveMessage(type, message)) return false;
  }
  return true;
}

bool Share::receiveMessage(uint8_t type, ByteReader in) {
  switch (type) {
    case kDemandActive: return receiveDemandActive(in);
    case kData: return receiveData(in);
    case kDeactivateAll: active_ = false; return true;
    case kRedirection:
      client_err_printf("The remote computer wants to pass the session on to another one.\n");
      return false;
    default: return true;
  }
}

bool Share::receiveDemandActive(ByteReader in) {
  const std::optional<ServerCapabilities> server = readDemandActive(in);
  if (!server) return damaged("a list of capabilities");
  if (!gdi::isColorDepth(server->bitsPerPixel) ||
      !cWrapperSetScreenSize(server->desktopWidth, server->desktopHeight)) {
    client_err_printf("A desktop of %d x %d pixels at %d bits cannot be shown.\n",
                      server->desktopWidth, server->desktopHeight, server->bitsPerPixel);
    return false;
  }
  server_ = *server;
  active_ = false;
  screen_.activate(server_.bitsPerPixel);

  writeConfirmActive(session_.sendStream.pdu_init(), session_.settings, server_);
  sendMessage(kConfirmActive);
  sendFinalization();
  return true;
}

bool Share::receiveData(ByteReader in) {
  in.skip(8);  // share id, stream and uncompressed length
  const DataType type{in.u8()};
  const uint8_t compression = in.u8();
  in.skip(2);  // compressed length
  if (!in.ok()) return damaged("a message");
  const std::optional<ByteSpan> data = session_.bulk.ZbComprDecompress(in.rest(), compression);
  if (!data) return damaged("compressed data");

  switch (type) {
    case DataType::Update: return receiveUpdate(*data);
    case DataType::FontMap: becomeActive(); return true;
    case DataType::ErrorInfo: receiveErrorInfo(ByteReader(*data).u32le()); return true;
    // Pointer shapes, logon information and the like mean nothing here.
    default: return true;
  }
}

bool Share::receiveUpdate(ByteReader in) {
  switch (in.u16le()) {
    case kUpdateOrders: {
      in.skip(2);
      const size_t count = in.u16le();
      in.skip(2);
      return screen_.readOrders(in, count);
    }
    case kUpdateBitmaps: return screen_.readBitmaps(in);
    case kUpdatePalette: return screen_.readPalette(in);
    default: return true;
  }
}

void Share::receiveErrorInfo(uint32_t code) {
  if (code == 0) return;
  client_err_printf("%s\n", describeErrorInfo(code).c_str());
  hasGivenReason_ = true;
}

// The font map is the server's last word in an activation.
void Share::becomeActive() {
  if (server_.bitsPerPixel == 0) return;
  active_ = true;
  // What was typed or tapped while connecting was not meant for a desktop that nobody had seen.
  if (!std::exchange(hasBeenActive_, true)) bufferedInputs.clear();
  sendEvents({&input_.locks(), 1});
}

void Share::sendFinalization() {
  constexpr uint16_t kRequestControl = 1;
  constexpr uint16_t kCooperate = 4;
  constexpr uint16_t kFirstAndLastList = 3;
  constexpr uint16_t kFontEntrySize = 50;
  rdp_pdu& pdu = session_.sendStream;

  pdu.pdu_init().u16le(1).u16le(kServerChannelId);
  sendData(DataType::Synchronize);
  for (const uint16_t action : {kCooperate, kRequestControl}) {
    pdu.pdu_init().u16le(action).zeros(6);
    sendData(DataType::Control);
  }
  pdu.pdu_init().zeros(4).u16le(kFirstAndLastList).u16le(kFontEntrySize);
  sendData(DataType::FontList);
}

void Share::sendInput(std::vector<buffered_input>& events) {
  input_.translate(events);
  for (std::span<const buffered_input> rest = events; !rest.empty();) {
    const size_t count = std::min(rest.size(), kMaxInputEvents);
    sendEvents(rest.first(count));
    rest = rest.subspan(count);
  }
}

void Share::sendEvents(std::span<const buffered_input> events) {
  if (server_.fastPathInput) {
    writeFastPathInput(session_.sendStream, events, session_.security.get());
    session_.rdp_pdu_send(session_.sendStream);
  } else {
    writeSlowPathInput(session_.sendStream.pdu_init(), events);
    sendData(DataType::Input);
  }
}

void Share::requestRefresh() {
  if (!server_.refreshRect) return;
  ByteWriter& out = session_.sendStream.pdu_init();
  out.u8(1).zeros(3);  // one rectangle, whose edges are inclusive
  out.u16le(0).u16le(0).u16le(server_.desktopWidth - 1).u16le(server_.desktopHeight - 1);
  sendData(DataType::RefreshRect);
}

void Share::sendData(DataType type) {
  constexpr uint8_t kLowPriorityStream = 1;
  // The length counts from the type on.
  const auto length = uint16_t(session_.sendStream.size() + 4);
  session_.sendStream.prepend([&](ByteWriter& out) {
    out.u32le(server_.shareId).u8(0).u8(kLowPriorityStream).u16le(length).u8(uint8_t(type));
    out.zeros(3);  // not compressed
  });
  sendMessage(kData);
}

void Share::sendMessage(uint8_t type) {
  rdp_pdu& pdu = session_.sendStream;
  const auto length = uint16_t(kControlHeaderSize + pdu.size());
  pdu.prepend([&](ByteWriter& out) {
    out.u16le(length).u16le(kVersion | type).u16le(session_.userChannelId);
  });
  session_.sendOnChannel(pdu, session_.ioChannelId);
}

}  // namespace zerb::rdpcore
