// Takes the server's frames apart once the connection is set up, and hands each to the layer it is
// for: licensing, the share or a virtual channel.
#pragma once

#include "rdp/licensing.h"
#include "rdp/security_header.h"
#include "rdp/share.h"

namespace zerb::rdpcore {

class Dispatcher {
 public:
  enum class Result {
    Continue,
    Disconnected,  // by the server, in order
    Failed,        // the error log says why
  };

  explicit Dispatcher(rdp_session& session);

  // A whole frame, which is decrypted in place.
  Result receive(MutableByteSpan frame);

  Share& share() { return share_; }

 private:
  Result rdp_slow_path(MutableByteSpan frame);
  bool rdp_fast_path(MutableByteSpan frame);
  bool receivePacket(MutableByteSpan packet, uint16_t channelId);
  bool hasSecurityHeader(ByteSpan packet, uint16_t channelId) const;
  bool receiveLicensing(ByteSpan message);

  rdp_session& session_;
  Licensing licensing_;
  Share share_;
};

}  // namespace zerb::rdpcore
