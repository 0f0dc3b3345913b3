#include "rdp/gcc.h"

#include <array>

#include "rdp/per.h"
#include "rdp/typed_block.h"
#include "rdp/wire_text.h"

namespace zerb::rdpcore {
namespace {

constexpr uint16_t kClientCore = 0xC001;
constexpr uint16_t kClientSecurity = 0xC002;
constexpr uint16_t kClientNetwork = 0xC003;
constexpr uint16_t kClientCluster = 0xC004;
constexpr uint16_t kServerSecurity = 0x0C02;
constexpr uint16_t kServerNetwork = 0x0C03;

// The object identifier of T.124, which opens both messages.
constexpr std::array<uint8_t, 7> kT124Key{0x00, 0x05, 0x00, 0x14, 0x7C, 0x00, 0x01};
// A request for the conference "1", with one set of user data under a four-byte key.
constexpr std::array<uint8_t, 8> kCreateRequest{0x00, 0x08, 0x00, 0x10, 0x00, 0x01, 0xC0, 0x00};
constexpr std::string_view kClientDataKey = "Duca";
constexpr std::string_view kServerDataKey = "McDn";

constexpr size_t kChannelNameSize = 8;

Bytes coreData(const ClientSettings& settings, uint32_t selectedProtocol) {
  constexpr uint32_t kVersion5OrLater = 0x00080004;
  constexpr uint16_t kLegacyEightBits = 0xCA01;
  constexpr uint16_t kSecureAccessSequence = 0xAA03;
  constexpr uint32_t kClientBuild = 3790;
  constexpr uint16_t kDepths15To24 = 0x0007;
  constexpr uint16_t kDepth32 = 0x0008;
  constexpr uint16_t kSupportsErrorInfo = 0x0001;
  constexpr uint16_t kWants32Bits = 0x0002;

  ByteWriter out;
  out.u32le(kVersion5OrLater).u16le(settings.desktopWidth).u16le(settings.desktopHeight);
  out.u16le(kLegacyEightBits).u16le(kSecureAccessSequence);
  out.u32le(settings.keyboardLayout).u32le(kClientBuild);
  writeFixedUnicode(out, settings.clientName, 32);
  out.u32le(kEnhancedKeyboard).u32le(0).u32le(kFunctionKeyCount);
  out.zeros(64);                                  // input method editor
  out.u16le(kLegacyEightBits).u16le(1).u32le(0);  // product id and serial number
  out.u16le(uint16_t(std::min(settings.offer.colorDepth, 24))).u16le(kDepths15To24 | kDepth32);
  out.u16le(kSupportsErrorInfo | (settings.offer.colorDepth == 32 ? kWants32Bits : 0));
  out.zeros(64 + 2);  // digital product id and connection type
  return out.u32le(selectedProtocol).take();
}

// Server redirection is not offered. The console is asked for as session 0.
Bytes clusterData(const ClientSettings& settings) {
  constexpr uint32_t kSessionIdValid = 0x02;
  return ByteWriter().u32le(settings.console ? kSessionIdValid : 0).u32le(0).take();
}

Bytes securityData() {
  using enum EncryptionMethod;
  uint32_t methods = 0;
  for (const auto method : {Rc4Bits40, Rc4Bits56, Rc4Bits128, Fips}) methods |= uint32_t(method);
  return ByteWriter().u32le(methods).u32le(0).take();
}

void write_pdu_net_data(ByteWriter& out, std::span<const ChannelDefinition> channels) {
  ByteWriter body;
  body.u32le(uint32_t(channels.size()));
  for (const ChannelDefinition& channel : channels) {
    const std::string name = channel.name.substr(0, kChannelNameSize);
    body.text(name).zeros(kChannelNameSize - name.size()).u32le(channel.options);
  }
  writeTypedBlock(out, kClientNetwork, body.span());
}

void read_pdu_net_data(ByteReader& in, ServerData& data) {
  data.ioChannelId = in.u16le();
  data.channelIds.clear();
  for (size_t count = in.u16le(); count > 0 && in.ok(); --count) {
    data.channelIds.push_back(in.u16le());
  }
}

void readSecurityData(ByteReader& in, ServerData& data) {
  data.encryptionMethod = EncryptionMethod{in.u32le()};
  in.skip(4);  // the level, which each packet's flags make plain
  if (data.encryptionMethod == EncryptionMethod::None) return;
  const size_t randomSize = in.u32le();
  const size_t certificateSize = in.u32le();
  data.serverRandom = toBytes(in.bytes(randomSize));
  data.certificate = toBytes(in.bytes(certificateSize));
}

std::optional<ServerData> read_pdu_server_data(ByteReader in) {
  ServerData data;
  while (in.remaining() >= kBlockHeaderSize) {
    TypedBlock block = readTypedBlock(in);
    if (block.type == kServerSecurity) readSecurityData(block.body, data);
    if (block.type == kServerNetwork) read_pdu_net_data(block.body, data);
    if (!block.body.ok()) return std::nullopt;
  }
  return data;
}

}  // namespace

Bytes writeConferenceRequest(const ClientSettings& settings, uint32_t selectedProtocol,
                             std::span<const ChannelDefinition> channels) {
  ByteWriter blocks;
  writeTypedBlock(blocks, kClientCore, coreData(settings, selectedProtocol));
  writeTypedBlock(blocks, kClientCluster, clusterData(settings));
  writeTypedBlock(blocks, kClientSecurity, securityData());
  if (!channels.empty()) write_pdu_net_data(blocks, channels);

  ByteWriter request;
  request.bytes(kCreateRequest).text(kClientDataKey);
  writePerLength(request, blocks.size()).bytes(blocks.span());

  ByteWriter out;
  out.bytes(kT124Key);
  return writePerLength(out, request.size()).bytes(request.span()).take();
}

std::optional<ServerData> readConferenceResponse(ByteReader in) {
  in.skip(kT124Key.size());
  readPerLength(in);  // servers send a wrong value here
  in.skip(3);         // choice and node id
  in.skip(in.u8());   // tag
  const uint8_t result = in.u8();
  in.skip(3);  // one set of user data, under a four-byte key
  if (result != 0 || in.text(kServerDataKey.size()) != kServerDataKey) return std::nullopt;
  readPerLength(in);
  return in.ok() ? read_pdu_server_data(in.rest()) : std::nullopt;
}

}  // namespace zerb::rdpcore
