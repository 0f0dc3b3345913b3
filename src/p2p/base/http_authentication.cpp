#include "p2p/base/http_authentication.h"

#include "base/base64.h"
#include "base/text.h"
#include "crypto/primitives.h"
#include "p2p/base/crypt_string.h"

namespace zerb::p2p {
namespace {

constexpr std::string_view kNonceCount = "00000001";

// An '=' starts a value only when one follows; the padding of a Base64 token does not.
bool endsName(std::string_view rest) {
  if (isAsciiSpace(rest[0])) return true;
  return rest[0] == '=' && rest.size() > 1 && !isAsciiSpace(rest[1]) && rest[1] != '=';
}

char takeCharacter(std::string_view& rest) {
  const char c = rest.front();
  rest.remove_prefix(1);
  return c;
}

std::string takeValue(std::string_view& rest) {
  std::string value;
  if (!rest.starts_with('"')) {
    while (!rest.empty() && !isAsciiSpace(rest[0]) && rest[0] != ',') value += takeCharacter(rest);
    return value;
  }
  rest.remove_prefix(1);
  while (!rest.empty()) {
    const char c = takeCharacter(rest);
    if (c == '"') break;
    value += c == '\\' && !rest.empty() ? takeCharacter(rest) : c;
  }
  return value;
}

// The MD5, in hexadecimal, of the fields with colons between them.
std::string digestOf(std::initializer_list<std::string_view> fields) {
  FormatCryptString joined;
  std::string_view separator;
  for (std::string_view field : fields) joined.Append(std::exchange(separator, ":")).Append(field);
  return toHex(md5({asBytes(joined.GetData())}));
}

std::string basicResponse(const HttpCredentials& credentials) {
  FormatCryptString secret(credentials.user);
  secret.Append(":").Append(credentials.password);
  return base64Encode(asBytes(secret.GetData()));
}

std::string digestResponse(const HttpAttributeList& challenge, std::string_view method,
                           std::string_view uri, const HttpCredentials& credentials) {
  const std::string realm = HttpHasAttribute(challenge, "realm").value_or("");
  const std::string nonce = HttpHasAttribute(challenge, "nonce").value_or("");
  const std::string secret = digestOf({credentials.user, realm, credentials.password});
  const std::string request = digestOf({method, uri});

  std::string response = "username=" + quote(credentials.user) + ", realm=" + quote(realm) +
                         ", nonce=" + quote(nonce) + ", uri=" + quote(uri);
  std::string digest = digestOf({secret, nonce, request});
  if (HttpHasAttribute(challenge, "qop")) {
    const std::string clientNonce = toHex(randomBytes(16));
    digest = digestOf({secret, nonce, kNonceCount, clientNonce, "auth", request});
    response += ", qop=auth, nc=" + std::string(kNonceCount) + ", cnonce=" + quote(clientNonce);
  }
  response += ", response=" + quote(digest);
  if (const auto opaque = HttpHasAttribute(challenge, "opaque"))
    response += ", opaque=" + quote(*opaque);
  return response;
}

}  // namespace

HttpAttributeList HttpParseAttributes(std::string_view data) {
  HttpAttributeList list;
  for (data = trim(data); !data.empty(); data = trim(data)) {
    auto& [name, value] = list.emplace_back();
    while (!data.empty() && !endsName(data)) name += takeCharacter(data);
    if (data.starts_with('=')) {
      data.remove_prefix(1);
      value = takeValue(data);
    }
    if (data.starts_with(',')) data.remove_prefix(1);
  }
  return list;
}

std::optional<std::string> HttpHasAttribute(const HttpAttributeList& list, std::string_view name) {
  for (const auto& [candidate, value] : list)
    if (candidate == name) return value;
  return std::nullopt;
}

std::string quote(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

HttpAuthAnswer HttpAuthenticate(std::string_view challenge, std::string_view method,
                                std::string_view uri, const HttpCredentials& credentials,
                                std::optional<HttpAuthContext>& context) {
  using enum HttpAuthAnswer::Result;
  const HttpAttributeList attributes = HttpParseAttributes(challenge);
  const std::string scheme = attributes.empty() ? "" : attributes.front().first;
  if (context && context->scheme != scheme) return {Ignore, scheme};
  const bool basic = equalsIgnoreCase(scheme, "basic");
  if (!basic && !equalsIgnoreCase(scheme, "digest")) return {Ignore, scheme};
  if (context || credentials.user.empty()) return {Credentials, scheme};

  context = HttpAuthContext{scheme};
  const std::string response =
      basic ? basicResponse(credentials) : digestResponse(attributes, method, uri, credentials);
  return {Response, scheme, scheme + " " + response};
}

}  // namespace zerb::p2p
