#include "broker/http_authenticator.h"

#include "base/base64.h"
#include "base/text.h"

namespace zerb::broker {
namespace {

// What follows the scheme's name, if the scheme is offered.
std::optional<std::string_view> offer(const HttpHead& head, std::string_view scheme) {
  for (const std::string_view field : head.allFields("WWW-Authenticate")) {
    if (equalsIgnoreCase(field.substr(0, field.find(' ')), scheme)) {
      return trim(field.substr(scheme.size()));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> HttpAuthenticator::httpauth(const HttpHead& challenge) {
  if (offer(challenge, "Basic")) {
    finished_ = true;
    return "Basic " + base64Encode(asBytes(identity_.user + ":" + identity_.password));
  }
  const std::optional<std::string_view> token = offer(challenge, "NTLM");
  if (!token || offer(challenge, "Digest")) return std::nullopt;
  return answerNtlm(*token);
}

std::optional<std::string> HttpAuthenticator::answerNtlm(std::string_view token) {
  if (!ntlm_) {
    ntlm_.emplace(identity_);
  } else if (ntlm_->ntlm_parse(base64DecodeLenient(token))) {
    finished_ = true;
  } else {
    return std::nullopt;
  }
  const Bytes message = ntlm_->ntlm_next_msg();
  if (message.empty()) return std::nullopt;
  return "NTLM " + base64Encode(message);
}

}  // namespace zerb::broker
