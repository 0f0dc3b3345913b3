#include "rdp/auth/security_step.h"

#include "desktop/error_log.h"
#include "rdp/auth/credssp.h"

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

// The next attempt begins with the credential prompt. That speaks of a failed logon only when
// there was something to fail with.
void askForCredentials(rdp_session& session) {
  const bool hadCredentials = !session.settings.user.empty() && !session.settings.password.empty();
  if (hadCredentials || (session.nla_flags & kNlaRefusedBefore)) {
    session.nla_flags |= kNlaLogonFailed;
  }
  session.nla_flags |= kNlaPrompt | kNlaRefusedBefore;
}

ConnectOutcome credssp_connect(rdp_session& session) {
  using Outcome = nla::CredsspResult::Outcome;
  if (startTls(session) != ConnectOutcome::Connected) return ConnectOutcome::Failed;
  const ClientSettings& settings = session.settings;
  const nla::CredsspResult result =
      nla::credssp_authenticate(*session.socket, {settings.user, settings.password, settings.domain,
                                                  settings.destination.host, &session.stop});
  switch (result.outcome) {
    case Outcome::Authenticated: return ConnectOutcome::Connected;
    case Outcome::Refused: askForCredentials(session); return ConnectOutcome::Retry;
    case Outcome::Unsupported:
      session.nla_flags &= ~kNlaRequestCredssp;
      return ConnectOutcome::Retry;
    case Outcome::Failed: break;
  }
  if (!result.message.empty()) {
    client_err_printf("Network level authentication failed: %s.\n", result.message.c_str());
  }
  return ConnectOutcome::Failed;
}

ConnectOutcome startCredssp(rdp_session& session) {
  client_ui_printf("RDP: NLA CredSSP Authentication\n");
  const ConnectOutcome outcome = credssp_connect(session);
  if (outcome != ConnectOutcome::Connected) {
    client_ui_printf("RDP: NLA CredSSP Authentication failed\n");
  }
  return outcome;
}

}  // namespace

ConnectOutcome extern_sec_connect(rdp_session& session) {
  switch (session.selectedProtocol) {
    case kProtocolRdp: return ConnectOutcome::Connected;
    case kProtocolTls: return startTls(session);
    case kProtocolCredssp: return startCredssp(session);
    default:
      client_err_printf("The remote computer chose a kind of security that is not supported.\n");
      return ConnectOutcome::Failed;
  }
}

}  // namespace zerb
