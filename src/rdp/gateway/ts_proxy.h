// The stubs of the TsProxy calls (MS-TSGU) and of their answers.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/bytes.h"

namespace zerb::gateway {

enum Opnum : uint16_t {
  kCreateTunnel = 1,
  kAuthorizeTunnel = 2,
  kCreateChannel = 4,
  kSetupReceivePipe = 8,
  kSendToServer = 9,
};

using ContextHandle = std::array<uint8_t, 20>;

Bytes createTunnelStub();
Bytes authorizeTunnelStub(const ContextHandle& tunnel);
Bytes createChannelStub(const ContextHandle& tunnel, const std::string& host, uint16_t port);
// What goes before the data in a TsProxySendToServer stub.
void writeSendToServerPrefix(ByteWriter& out, const ContextHandle& channel, size_t dataLength);

// Each gives nothing, or false, when the gateway said no or its answer is too short.
std::optional<ContextHandle> parseCreateTunnelAnswer(ByteSpan stub);
bool parseAuthorizeTunnelAnswer(ByteSpan stub);
std::optional<ContextHandle> parseCreateChannelAnswer(ByteSpan stub);

// The return value with which every answer ends; nothing when it is too short for one.
std::optional<uint32_t> returnValue(ByteSpan stub);

}  // namespace zerb::gateway
