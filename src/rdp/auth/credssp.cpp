#include "rdp/auth/credssp.h"

#include "crypto/ber.h"
#include "rdp/auth/spnego.h"
#include "rdp/auth/ts_request.h"

namespace zerb::nla {
namespace {

using Outcome = CredsspResult::Outcome;

constexpr Duration kStepTimeout = 30s;
constexpr size_t kMaxReply = 128 * 1024;

class Exchange {
 public:
  Exchange(SslSocket& socket, const Logon& logon)
      : socket_(socket),
        logon_(logon),
        mechanism_(spnego_init(logon)),
        publicKey_(socket.NLA_SSL_get_pubKey()) {}

  CredsspResult run() {
    while (!sentPublicKey_) {
      if (!credssp_reqauth() || !credssp_pdu_recv() || !takeReply()) return failure();
    }
    if (!credssp_send_cred()) return failure();
    return {Outcome::Authenticated};
  }

 private:
  enum class Step { Build, Send, Receive, Parse };

  // The public key travels with the mechanism's last token, or alone if the server had the last.
  bool credssp_reqauth() {
    step_ = Step::Build;
    problem_ = "the logon could not be prepared";
    Bytes token;
    if (!mechanism_->is_last_msg()) {
      token = mechanism_->next_msg();
      if (token.empty()) return false;
    }
    Bytes sealedKey;
    if (mechanism_->is_last_msg()) {
      if (publicKey_.empty()) return false;
      sealedKey = mechanism_->encrypt_msg(publicKey_);
      sentPublicKey_ = true;
    }
    return send({.negoToken = token, .pubKeyAuth = sealedKey});
  }

  bool credssp_send_cred() {
    return send({.authInfo = mechanism_->encrypt_msg(credssp_fillCred(logon_))});
  }

  bool send(const TsRequest& request) {
    step_ = Step::Send;
    problem_ = "the connection broke";
    io_ = socket_.NLA_SSL_write(credssp_TSReq(request), kStepTimeout);
    return io_ == IoStatus::Ok;
  }

  // Reads exactly one request, since what follows it belongs to the session.
  bool credssp_pdu_recv() {
    step_ = Step::Receive;
    problem_ = "the server's answer could not be read";
    const Deadline deadline(kStepTimeout);
    reply_.clear();
    if (!receive(2, deadline) || reply_[0] != ber::kSequence) return false;
    if (!receive(ber::extraLengthBytes(reply_[1]), deadline)) return false;
    ByteReader header(reply_);
    const size_t length = ber::readHeader(header).length;
    return header.ok() && length <= kMaxReply && receive(length, deadline);
  }

  bool receive(size_t count, Deadline deadline) {
    reply_.resize(reply_.size() + count);
    io_ = socket_.recvExact(std::span(reply_).last(count), deadline);
    return io_ == IoStatus::Ok;
  }

  bool takeReply() {
    step_ = Step::Parse;
    problem_ = "the server's answer is not valid";
    const std::optional<TsRequest> reply = credssp_parse(reply_);
    if (!reply) return false;
    serverReportedError_ = reply->errorCode != 0;
    if (serverReportedError_) return false;
    const bool tokenExpected = !sentPublicKey_ || !reply->negoToken.empty();
    if (tokenExpected && !mechanism_->parse(reply->negoToken)) return false;
    problem_ = "the server did not prove its identity, so the password was not sent";
    return !sentPublicKey_ || credssp_checkPubKey(reply->pubKeyAuth);
  }

  // The server adds 1 to the first byte, so that our own message cannot be played back to us.
  bool credssp_checkPubKey(ByteSpan sealedEcho) {
    Bytes expected = publicKey_;
    ++expected.front();
    const std::optional<Bytes> echo = mechanism_->decrypt_msg(sealedEcho);
    return echo && constantTimeEqual(*echo, expected);
  }

  // Version 2 has no message for it. Servers hang up or send an alert, and recent ones answer a
  // wrong or expired password with the alert for an internal error.
  bool wasRefused() const {
    const int alert = socket_.fatalAlert();
    return io_ == IoStatus::Closed || serverReportedError_ ||
           alert == TlsConnection::kAlertAccessDenied ||
           (alert == TlsConnection::kAlertInternalError && sentPublicKey_);
  }

  CredsspResult failure() const {
    if (io_ == IoStatus::Stopped || (logon_.stop && logon_.stop->requested())) return {};
    if (socket_.NLA_SSL_check_expire() && step_ != Step::Build && step_ != Step::Receive) {
      return {Outcome::Unsupported};
    }
    if (wasRefused()) return {Outcome::Refused};
    return {Outcome::Failed, io_ == IoStatus::TimedOut ? "the server did not answer" : problem_};
  }

  SslSocket& socket_;
  const Logon& logon_;
  const std::unique_ptr<Mechanism> mechanism_;
  const Bytes publicKey_;
  Bytes reply_;
  bool sentPublicKey_ = false;

  // What is known about a failure, should the current step end in one.
  Step step_ = Step::Build;
  const char* problem_ = "";
  IoStatus io_ = IoStatus::Ok;
  bool serverReportedError_ = false;
};

}  // namespace

CredsspResult credssp_authenticate(SslSocket& socket, const Logon& logon) {
  CredsspResult result = Exchange(socket, logon).run();
  if (result.outcome != Outcome::Authenticated) socket.NLA_SSL_close();
  return result;
}

}  // namespace zerb::nla
