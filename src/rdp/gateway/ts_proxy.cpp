#include "rdp/gateway/ts_proxy.h"

#include <algorithm>

#include "base/text.h"

namespace zerb::gateway {
namespace {

constexpr uint16_t kTransportComponent = 0x5452;
constexpr uint16_t kVersionCapabilities = 0x5643;
constexpr uint16_t kQuarantineRequest = 0x5152;
constexpr uint32_t kHealthCapability = 1;
constexpr uint32_t kStatementOfHealth = 1;
constexpr uint16_t kRdpProtocol = 3;

// To NDR a referent only has to differ from zero; these are the values that gateways have seen.
constexpr uint32_t kVersionReferent = 0x436716C0;
constexpr uint32_t kCapabilitiesReferent = 0x436715F8;
constexpr uint32_t kQuarantineReferent = 0x4381FD18;
constexpr uint32_t kMachineNameReferent = 0x40027DC0;
constexpr uint32_t kResourceNamesReferent = 0x43521BF8;
constexpr uint32_t kResourceNameReferent = 0x43815678;

void writeString(ByteWriter& out, const std::string& text) {
  const Bytes units = toUtf16le(text);
  const auto count = static_cast<uint32_t>(units.size() / 2 + 1);
  out.u32le(count).u32le(0).u32le(count).bytes(units).u16le(0);
}

ContextHandle handleAt(ByteSpan bytes) {
  ContextHandle handle;
  std::ranges::copy(bytes.first(handle.size()), handle.begin());
  return handle;
}

}  // namespace

Bytes createTunnelStub() {
  ByteWriter out;
  out.u32le(kVersionCapabilities).u32le(kVersionCapabilities).u32le(kVersionReferent);
  out.u16le(kTransportComponent).u16le(kVersionCapabilities);
  out.u32le(kCapabilitiesReferent).u32le(1);
  out.u16le(1).u16le(1).u16le(0).align(4);  // Version 1.1, no quarantine capabilities.
  out.u32le(1).u32le(kHealthCapability).u32le(kHealthCapability).u32le(kStatementOfHealth);
  return out.take();
}

Bytes authorizeTunnelStub(const ContextHandle& tunnel) {
  ByteWriter out;
  out.bytes(tunnel).u32le(kQuarantineRequest).u32le(kQuarantineRequest).u32le(kQuarantineReferent);
  out.u32le(0).u32le(kMachineNameReferent).u32le(1);  // No flags, an empty machine name.
  out.u32le(0).u32le(0);                              // No statement of health.
  writeString(out, "");
  return out.take();
}

Bytes createChannelStub(const ContextHandle& tunnel, const std::string& host, uint16_t port) {
  ByteWriter out;
  out.bytes(tunnel).u32le(kResourceNamesReferent).u32le(1);
  out.u32le(0).u16le(0).align(4);  // No alternate names.
  out.u16le(kRdpProtocol).u16le(port);
  out.u32le(1).u32le(kResourceNameReferent);
  writeString(out, host);
  return out.take();
}

void writeSendToServerPrefix(ByteWriter& out, const ContextHandle& channel, size_t dataLength) {
  // This call bypasses NDR: its lengths are big-endian, and the total counts the one length field.
  const auto length = static_cast<uint32_t>(dataLength);
  out.bytes(channel).u32be(length + 4).u32be(1).u32be(length);
}

std::optional<ContextHandle> parseCreateTunnelAnswer(ByteSpan stub) {
  constexpr size_t kTail = sizeof(ContextHandle) + 8;  // The handle, an id and the return value.
  if (stub.size() < kTail || returnValue(stub) != 0u) return std::nullopt;
  const ByteSpan tail = stub.last(kTail);
  const uint32_t handleAttributes = ByteReader(tail).u32le();
  if (handleAttributes != 0) return std::nullopt;
  return handleAt(tail);
}

bool parseAuthorizeTunnelAnswer(ByteSpan stub) {
  constexpr size_t kStatusOffset = 20;
  ByteReader status = ByteReader(stub).at(kStatusOffset, sizeof(uint32_t));
  return status.u32le() == 0 && status.ok();
}

std::optional<ContextHandle> parseCreateChannelAnswer(ByteSpan stub) {
  if (stub.size() < sizeof(ContextHandle) || returnValue(stub) != 0u) return std::nullopt;
  return handleAt(stub);
}

std::optional<uint32_t> returnValue(ByteSpan stub) {
  if (stub.size() < sizeof(uint32_t)) return std::nullopt;
  return ByteReader(stub.last(sizeof(uint32_t))).u32le();
}

}  // namespace zerb::gateway
