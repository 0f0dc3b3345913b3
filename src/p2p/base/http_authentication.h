// Answering an HTTP challenge with the Basic or the Digest scheme (RFC 2617).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerb::p2p {

// Names and values, in the order of the header. A bare word has an empty value.
using HttpAttributeList = std::vector<std::pair<std::string, std::string>>;

HttpAttributeList HttpParseAttributes(std::string_view data);
// The value of the first attribute with exactly this name.
std::optional<std::string> HttpHasAttribute(const HttpAttributeList& list, std::string_view name);
// In double quotes, with quotes and backslashes escaped.
std::string quote(std::string_view text);

// Remembers that a challenge has been answered, so that refused credentials are not sent again.
struct HttpAuthContext {
  std::string scheme;
};

struct HttpCredentials {
  std::string_view user;
  std::string_view password;
};

struct HttpAuthAnswer {
  enum class Result { Response, Ignore, Credentials };

  Result result = Result::Ignore;
  std::string scheme;
  std::string response;  // for the Authorization header, with Result::Response
};

// Answers the value of a WWW-Authenticate or Proxy-Authenticate header. `context` starts out empty
// and is handed in again with each further challenge to the same request.
HttpAuthAnswer HttpAuthenticate(std::string_view challenge, std::string_view method,
                                std::string_view uri, const HttpCredentials& credentials,
                                std::optional<HttpAuthContext>& context);

}  // namespace zerb::p2p
