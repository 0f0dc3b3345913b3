// The HTTP helpers, and the request for relay credentials against a real web server.

#include <gmock/gmock.h>

#include "crypto/primitives.h"
#include "p2p/base/http_authentication.h"
#include "p2p/base/http_common.h"
#include "p2p/transport/relay_request.h"
#include "support/nginx.h"

namespace zerb::p2p {
namespace {

using Combine = HttpData::HeaderCombine;
using Result = HttpAuthAnswer::Result;

TEST(HttpLeaders, AreParsedAndWrittenBack) {
  const std::pair<const char*, const char*> responses[] = {
      {"HTTP/1.1 200   All is well", "HTTP/1.1 200 All is well"},
      {"HTTP/1.0 404", "HTTP/1.0 404"},
      {"HTTP 200 OK", "HTTP/Unknown 200 OK"},
      {"HTTP/2.0 200 OK", ""},
      {"HTTP/1.2 200 OK", ""},
      {"HTTP/1.1 OK", ""}};
  for (const auto& [line, written] : responses) {
    HttpResponseData response;
    EXPECT_EQ(response.parseLeader(line) ? response.formatLeader() : "", written) << line;
  }

  HttpRequestData request;
  EXPECT_FALSE(request.parseLeader("FETCH /x HTTP/1.1"));
  ASSERT_TRUE(request.parseLeader("get /x?y HTTP/1.0"));
  EXPECT_EQ(request.formatLeader(), "GET /x?y HTTP/1.0");
  EXPECT_FALSE(request.getAbsoluteUri());
  request.changeHeader("host", "a.test:80", Combine::Replace);
  EXPECT_EQ(request.getAbsoluteUri(), "http://a.test/x?y");
  request.path = "https://b.test:8443?q";
  EXPECT_EQ(request.getRelativeUri()->host, "b.test:8443");
  EXPECT_EQ(request.getRelativeUri()->path, "/?q");
  request.verb = HttpVerb::Connect;
  EXPECT_FALSE(request.getRelativeUri());
}

TEST(HttpHeaders, CombineByTheirKindAndDecideKeepAlive) {
  HttpResponseData response;
  for (const char* value : {"1", "2"}) {
    response.changeHeader("X-Other", value, Combine::Automatic);
    response.changeHeader("set-cookie", value, Combine::Automatic);
    response.changeHeader("Age", value, Combine::OnlyWhenAbsent);
    response.changeHeader("ETag", value, Combine::Replace);
  }
  EXPECT_EQ(response.formatHead(),
            "HTTP/1.1 500\r\nX-Other: 1,2\r\nset-cookie: 1\r\nAge: 1\r\nset-cookie: 2\r\n"
            "ETag: 2\r\n\r\n");

  EXPECT_TRUE(HttpShouldKeepAlive(response));
  response.changeHeader("Connection", "close", Combine::Replace);
  EXPECT_FALSE(HttpShouldKeepAlive(response));
  response.changeHeader("Proxy-Connection", "keep-alive", Combine::Replace);
  EXPECT_TRUE(HttpShouldKeepAlive(response));
}

TEST(HttpDates, NameTheSameInstantInEveryZone) {
  for (const char* date : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sun, 06 nov 1994 10:19:37 +0130",
                           "Sun, 06 Nov 1994 07:49:37 -0100", "Sun, 06 Nov 1994 03:49:37 EST"})
    EXPECT_EQ(HttpDateToSeconds(date), 784111777) << date;
  for (const char* date : {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 +01",
                           "Sun, 06 Nov 1994 08:49:37 J", ""})
    EXPECT_FALSE(HttpDateToSeconds(date)) << date;
}

TEST(HttpAuthentication, AnswersEachSchemeOnce) {
  EXPECT_EQ(HttpParseAttributes(R"(Negotiate YQ== a="b, \"c",d=e)"),
            (HttpAttributeList{{"Negotiate", ""}, {"YQ==", ""}, {"a", "b, \"c"}, {"d", "e"}}));

  std::optional<HttpAuthContext> context;
  const auto answer = [&](const std::string& challenge) {
    return HttpAuthenticate(challenge, "GET", "/dir/index.html", {"Mufasa", "Circle Of Life"},
                            context);
  };
  EXPECT_EQ(answer("NTLM").result, Result::Ignore);
  // The example of RFC 2617, whose two inner digests are known.
  const std::string nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
  const std::string challenge =
      R"(Digest realm="testrealm@host.com", qop="auth,auth-int", opaque="5c", nonce=)" + nonce;
  const HttpAttributeList sent = HttpParseAttributes(answer(challenge).response);
  const std::string hashed = "939e7578ed9e3c518a452acee763bce9:" + nonce +
                             ":00000001:" + HttpHasAttribute(sent, "cnonce").value_or("") +
                             ":auth:39aff3a2bab6126f332b942af96d3366";
  EXPECT_EQ(HttpHasAttribute(sent, "response"), toHex(md5({asBytes(hashed)})));
  EXPECT_EQ(HttpHasAttribute(sent, "opaque"), "5c");
  EXPECT_EQ(answer(challenge).result, Result::Credentials);
  EXPECT_EQ(answer("Basic realm=x").result, Result::Ignore);
}

TEST(RelayRequest, GivesTheTokenOnlyToATrustedHost) {
  const test::TempDir folder;
  const test::Nginx host({.tls = true,
                          .directives = "location = /relay/credentials { auth_basic r; "
                                        "auth_basic_user_file " +
                                        folder.write("users", "token:{PLAIN}t0ken\n") + "; }"});
  host.serve("/relay/credentials", "host=turn.test\r\nusername=a\r\npassword=b=c\r\n");
  const StopSignal stop;
  EXPECT_FALSE(requestRelayCredentials({host.address(), "t0ken", "test"}, stop));
  EXPECT_TRUE(host.requests().empty());

  const test::TrustedAuthority trusted;
  EXPECT_FALSE(requestRelayCredentials({host.address(), "t0ken\r\nX: y", "test"}, stop));
  EXPECT_TRUE(host.requests().empty());
  EXPECT_FALSE(requestRelayCredentials({host.address(), "wrong", "test"}, stop));
  const auto granted = requestRelayCredentials({host.address(), "t0ken", "test"}, stop);
  ASSERT_TRUE(granted);
  EXPECT_EQ(granted->server.ToString(), "turn.test:3478");
  EXPECT_EQ(granted->username + " " + granted->password, "a b=c");
}

}  // namespace
}  // namespace zerb::p2p
