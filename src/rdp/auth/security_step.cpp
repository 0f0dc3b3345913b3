#include "rdp/auth/security_step.h"

#include "desktop/error_log.h"

namespace zerb {
namespace {

ConnectOutcome startTls(rdp_session& session) {
  const SslOutcome outcome =
      session.socket->NLA_SSL_connect({session.settings.destination}, kRdpStepTimeout);
  if (outcome) return ConnectOutcome::Connected;
  if (outcome.error != SslError::Stopped) {
    client_err_printf("No secure connection could be made: %s\n", outcome.message.c_str());
  }
  return ConnectOutcome::Failed;
}

}  // namespace

ConnectOutcome extern_sec_connect(rdp_session& session) {
  switch (session.selectedProtocol) {
    case kProtocolRdp: return ConnectOutcome::Connected;
    case kProtocolTls: return startTls(session);
    default:
      client_err_printf("The remote computer chose a kind of security that is not supported.\n");
      return ConnectOutcome::Failed;
  }
}

}  // namespace zerb
