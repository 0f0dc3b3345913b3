// Answers a server's 401 replies with Basic or NTLM authentication.
#pragma once

#include <optional>

#include "base/http_head.h"
#include "crypto/ntlm.h"

namespace zerb::broker {

class HttpAuthenticator {
 public:
  explicit HttpAuthenticator(NtlmIdentity identity) : identity_(std::move(identity)) {}

  // Whether the last answer was the final step, so that another 401 is a refusal.
  bool hasFinished() const { return finished_; }

  // The value of the Authorization field that answers `challenge`; nothing when no scheme that it
  // offers can be used.
  std::optional<std::string> httpauth(const HttpHead& challenge);

 private:
  std::optional<std::string> answerNtlm(std::string_view token);

  NtlmIdentity identity_;
  std::optional<NtlmContext> ntlm_;
  bool finished_ = false;
};

}  // namespace zerb::broker
