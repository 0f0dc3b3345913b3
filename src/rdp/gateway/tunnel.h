// The tunnel through a gateway: two HTTPS channels, an RPC binding signed with NTLM, and a TsProxy
// channel to the RDP server.
//
// Once it is open, one thread may send while another receives; they share no connection.
#pragma once

#include "rdp/gateway/https_channel.h"
#include "rdp/gateway/ts_proxy.h"

namespace zerb::gateway {

constexpr uint16_t kDefaultGatewayPort = 443;

struct GatewaySettings {
  TlsPeer gateway;
  // The gateway's host text as the user wrote it. It is what NTLM is told as our workstation.
  std::string gatewayText;
  std::string user;
  std::string password;
  std::string domain;
  std::string serverHost;
  uint16_t serverPort = 0;
};

// The most RDP bytes that fit one request.
constexpr size_t kMaxSendData = 3999;

// What one PDU from the gateway means to the relay.
struct Arrival {
  enum class Kind {
    NotYet,    // No whole PDU is there; wait for receiveFd().
    Ignored,   // It asks nothing of us.
    Response,  // To be acknowledged. It carries `data` when it came through the receive pipe.
    Ended,     // The tunnel is over, and `message` says why unless that is an ordinary end.
  };

  Kind kind = Kind::NotYet;
  size_t length = 0;
  ByteSpan data = {};
  std::string message = {};
};

Arrival classifyPdu(const Pdu& pdu, uint32_t receivePipeCallId);

class tsgw_tunnel {
 public:
  explicit tsgw_tunnel(GatewaySettings settings);

  // Runs the whole set-up. `stop` is optional, must outlive the tunnel and ends every wait in it.
  Outcome tsgw_open(const StopSignal* stop);

  // Sending: add any number of PDUs, then send them in one go. Adding data fails above
  // kMaxSendData, and sending waits as long as the gateway makes it.
  [[nodiscard]] bool addData(ByteSpan data);
  void addAck(uint32_t bytesReceived);
  IoStatus tsgw_send(Deadline deadline = Deadline::never());

  // Receiving; it never waits. The arrival's data is valid until the next call.
  Arrival tsgw_rx_packet();
  int receiveFd() { return out_.socket().fd(); }

  // From any thread. The first lets what has already arrived be read; the second ends all at once.
  void stopReceiving();
  void interrupt();

 private:
  Outcome open_httpproxy(const StopSignal* stop);
  Outcome open_rpc();
  Outcome bind();
  Outcome tsgw_createtunnel();
  Outcome tsgw_authorizetunnel();
  Outcome tsgw_createchannel();
  Outcome tsgw_setupreceivepipe();
  Outcome opnum_send(Opnum opnum, ByteSpan stub);
  Outcome call(Opnum opnum, ByteSpan stub, Pdu& answer);
  Outcome awaitAnswer(PduType expected, Pdu& answer);

  const GatewaySettings settings_;
  const Cookies cookies_ = Cookies::draw();
  tsgw_channel in_;
  tsgw_channel out_;
  ContextHandle tunnelHandle_{};
  ContextHandle channelHandle_{};
  uint32_t receivePipeCallId_ = 0;
  uint32_t nextCallId_ = 0;
  ByteWriter outgoing_;
  ByteWriter prefix_;
};

}  // namespace zerb::gateway
