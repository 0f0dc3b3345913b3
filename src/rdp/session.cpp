#include "rdp/session.h"

#include <sys/socket.h>

#include "desktop/error_log.h"
#include "rdp/gateway/relay.h"
#include "rdp/mcs.h"
#include "rdp/security_header.h"
#include "rdp/x224.h"

namespace zerb {

rdp_session::rdp_session(ClientSettings settings, const StopSignal& stop)
    : settings(std::move(settings)), stop(stop) {}

rdp_session::~rdp_session() = default;

bool rdp_session::sendOnChannel(rdp_pdu& pdu, uint16_t channelId, uint16_t securityFlags) {
  rdpcore::sec_packer(pdu, securityFlags, security.get());
  rdpcore::mcs_packer(pdu, userChannelId, channelId);
  rdpcore::x224_packer(pdu);
  return rdp_pdu_send(pdu);
}

bool rdp_session::rdp_pdu_send(rdp_pdu& pdu) {
  const IoStatus status = socket->SSL_SEND(pdu.bytes(), kRdpStepTimeout);
  if (status != IoStatus::Ok && status != IoStatus::Stopped) ::shutdown(socket->fd(), SHUT_RDWR);
  return status == IoStatus::Ok;
}

void rdp_session::reportIoFailure(IoStatus status) const {
  if (stop.requested()) return;
  switch (status) {
    case IoStatus::TimedOut:
      client_err_printf("The remote computer did not answer in time.\n");
      break;
    case IoStatus::Closed: client_err_printf("The remote computer closed the connection.\n"); break;
    default: client_err_printf("The connection to the remote computer was lost.\n"); break;
  }
}

}  // namespace zerb
