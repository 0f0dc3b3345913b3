#include "rdp/dispatcher.h"

#include "rdp/mcs.h"
#include "rdp/per.h"
#include "rdp/protocol_error.h"
#include "rdp/x224.h"

namespace zerb::rdpcore {
namespace {

constexpr uint8_t kFastPathSaltedChecksum = 0x40;
constexpr uint8_t kFastPathEncrypted = 0x80;

Dispatcher::Result continueIf(bool succeeded) {
  return succeeded ? Dispatcher::Result::Continue : Dispatcher::Result::Failed;
}

bool failedItsCheck() {
  client_err_printf("Data from the remote computer was damaged or changed on its way.\n");
  return false;
}

}  // namespace

Dispatcher::Dispatcher(rdp_session& session)
    : session_(session),
      licensing_({session.settings.user, session.settings.clientName, session.serverKey}),
      share_(session) {}

Dispatcher::Result Dispatcher::receive(MutableByteSpan frame) {
  if (ByteReader(frame).u8() == kTpktVersion) return rdp_slow_path(frame);
  return continueIf(rdp_fast_path(frame));
}

bool Dispatcher::rdp_fast_path(MutableByteSpan frame) {
  ByteReader in(frame);
  const uint8_t flags = in.u8();
  readPerLength(in);
  if (!(flags & kFastPathEncrypted)) return share_.receiveFastPath(in.rest());

  if (!session_.security) return failedItsCheck();
  const auto updates =
      session_.security->open(frame.last(in.remaining()), flags & kFastPathSaltedChecksum);
  return updates ? share_.receiveFastPath(*updates) : failedItsCheck();
}

Dispatcher::Result Dispatcher::rdp_slow_path(MutableByteSpan frame) {
  ByteReader in(frame);
  const X224Type type = readX224Header(in);
  if (type == X224Type::DisconnectRequest || isDisconnectUltimatum(in)) return Result::Disconnected;
  const std::optional<uint16_t> channelId = readSendDataIndication(in);
  if (type != X224Type::Data || !channelId) return continueIf(damaged("a message"));
  return continueIf(receivePacket(frame.last(in.remaining()), *channelId));
}

bool Dispatcher::receivePacket(MutableByteSpan packet, uint16_t channelId) {
  const std::optional<SecuredPacket> opened = hasSecurityHeader(packet, channelId)
                                                  ? openPacket(packet, session_.security.get())
                                                  : SecuredPacket{.data = packet};
  if (!opened) return failedItsCheck();

  if (channelId != session_.ioChannelId) {
    if (session_.channels) session_.channels->vchannel_handler(opened->data, channelId);
    return true;
  }
  if (opened->flags & kSecLicensePacket) return receiveLicensing(opened->data);
  if (opened->flags & kSecRedirectionPacket) return damaged("a redirection");
  return share_.receiveSlowPath(opened->data);
}

// Without encryption only licensing has the header, and a server may leave licensing out.
bool Dispatcher::hasSecurityHeader(ByteSpan packet, uint16_t channelId) const {
  if (session_.security) return true;
  if (channelId != session_.ioChannelId || share_.hasBeenActive()) return false;
  return (ByteReader(packet).u16le() & kSecLicensePacket) && !Share::isShareMessage(packet);
}

bool Dispatcher::receiveLicensing(ByteSpan message) {
  const Bytes answer = licensing_.receive(message);
  if (!answer.empty()) {
    session_.sendStream.pdu_init().bytes(answer);
    session_.sendOnChannel(session_.sendStream, session_.ioChannelId, kSecLicensePacket);
  }
  return licensing_.state() != Licensing::State::Failed;
}

}  // namespace zerb::rdpcore
