/*
 * Sends requests through the HTTP client and checks the outcome both at a real nginx, for
 * redirects, TLS and basic sign-in, and at scripted servers that return exact bytes. Most cases go
 * through fetch(), which reduces a whole exchange to one pair of error and body that can be
 * compared directly. Where a scripted server records what it received, the test waits until its
 * connections are closed before it reads the record, as that is written on another thread. The
 * cookie jar is tested by itself, without a server.
 */
#include "broker/http_client.h"

#include <gmock/gmock.h>

#include "base/base64.h"
#include "support/nginx.h"
#include "support/scripted_server.h"

namespace zerb::broker {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using Reply = std::pair<HttpError, std::string>;

Reply ok(const std::string& body) {
  return {HttpError::None, body};
}

Reply failed(HttpError error) {
  return {error, ""};
}

// A GET, or a POST when there is a body.
Reply fetch(const std::string& url, const std::string& body = {}, HttpOptions options = {}) {
  // A new jar and connection for each call, so no case inherits cookies or an open connection from
  // another.
  CookieJar cookies;
  http_conn http(url_parse(url).value(), cookies, std::move(options));
  // An error may show up on sending or only on reading. A missing reply is reported as Transfer,
  // so the tables can treat both alike.
  const HttpError error = body.empty() ? http.http_request(HttpMethod::Get) : http.http_write(body);
  if (error != HttpError::None) return failed(error);
  const std::optional<std::string> reply = http.http_read();
  return reply ? ok(*reply) : failed(HttpError::Transfer);
}

// The options hold a function that is called later, so it copies the name and password instead of
// referring to the arguments.
HttpOptions signedInAs(const std::string& user, const std::string& password) {
  return {.credentials = [=] { return NtlmIdentity{user, password, "CORP"}; }};
}

// There is no scheme, so the client speaks plain HTTP to this address.
std::string localUrl(uint16_t port, const std::string& path = "/") {
  return "localhost:" + std::to_string(port) + path;
}

TEST(HttpClient, ReadsChunksFollowsRedirectsAndAnswersBasicAtARealServer) {
  const test::TrustedAuthority trusted;
  const test::Nginx server({.tls = true, .directives = R"(
      location = /relative { absolute_redirect off; return 302 /chunked/file; }
      location = /loop { return 302 /loop; }
      location = /closing { keepalive_timeout 0; alias www/file; })"});
  // About 199 kB of distinct lines, so a chunk that is lost, repeated or out of place changes the
  // result. The line breaks inside must not be taken for the framing of chunks.
  std::string content;
  for (int line = 0; line < 30000; ++line) content += std::to_string(line) + "\r\n";
  server.serve("file", content);

  for (const char* path : {"/file", "/chunked/file", "/redirect/file", "/relative", "/closing"}) {
    // Compared inside EXPECT_TRUE so that a failure doesn't print both bodies.
    EXPECT_TRUE(fetch(server.url(path)) == ok(content)) << path;
  }
  const std::string guarded = server.url("/auth/file");
  EXPECT_TRUE(fetch(guarded, "", signedInAs("u", "secret")) == ok(content));
  EXPECT_EQ(fetch(guarded, "", signedInAs("u", "wrong")), failed(HttpError::Unauthorized));
  EXPECT_EQ(fetch(guarded), failed(HttpError::Unauthorized));
  EXPECT_EQ(fetch(server.url("/missing")), failed(HttpError::BadResponse));
  // The server redirects to the same place without end, so the client has to give up by itself.
  EXPECT_EQ(fetch(server.url("/loop")), failed(HttpError::BadResponse));
}

TEST(HttpClient, ARedirectedPostMayEnterTlsButNeverLeavesIt) {
  const test::TrustedAuthority trusted;
  // Accepts connections and says nothing; its count shows whether the client ever turned to it.
  const test::ScriptedServer eavesdropper(test::ScriptedServer::staySilent);
  // A 307 keeps the method and the body, so following it would send the password in the clear. The
  // client has to refuse before it connects.
  const test::Nginx secure({.tls = true,
                            .postPaths = {"/xml"},
                            .directives = "location = /down { return 307 http://" +
                                          localUrl(eavesdropper.port()) + "; }"});
  secure.serve("file", "page");
  const test::Nginx plain({.directives = "location = /up { return 301 " + secure.url("/xml") +
                                         "; } location = /other { return 303 " +
                                         secure.url("/file") + "; }"});

  // The 301 repeats the post with its body at the TLS server, whereas the 303 turns it into a GET.
  // The TLS server thus sees the post to /xml, the GET of /file and the post to /down, in that
  // order.
  EXPECT_EQ(fetch(localUrl(plain.port(), "/up"), "password"), ok("OK"));
  EXPECT_EQ(fetch(localUrl(plain.port(), "/other"), "password"), ok("page"));
  EXPECT_EQ(fetch(secure.url("/down"), "password"), failed(HttpError::BadResponse));
  EXPECT_EQ(eavesdropper.connectionCount(), 0);
  ASSERT_TRUE(test::waitUntil([&] { return secure.requests().size() == 3; }));
  EXPECT_EQ(secure.requests()[0].body, "password");
  EXPECT_EQ(secure.requests()[1].method, "GET");
}

TEST(HttpClient, FramesEveryKindOfReply) {
  const std::string start = "HTTP/1.1 200 OK\r\n";
  const std::string chunked = start + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  // An interim 100 is skipped, and a length of 2 cuts okay to ok. Without a length the body runs
  // to the end if the server announces the close, and is otherwise empty. A reply with no status
  // line counts as a body, its line breaks reduced to line feeds. Lengths that are cut short or
  // too large to hold are transfer errors, while a redirect to an unusable address is a bad
  // response.
  const std::pair<std::string, Reply> cases[] = {
      {"HTTP/1.1 100 Continue\r\n\r\n" + start + "Content-Length: 2\r\n\r\nokay", ok("ok")},
      {chunked + "4;x=y\r\nbody\r\n0\r\n\r\n", ok("body")},
      {start + "Connection: close\r\n\r\nto the end", ok("to the end")},
      {start + "\r\nunframed", ok("")},
      {"HTTP 200\r\nContent-Length: 3\r\n\r\nold", ok("old")},
      {"<a>\r\n</a>", ok("<a>\n</a>")},
      {"", failed(HttpError::Transfer)},
      {start + "Content-Length: 9\r\n\r\ncut", failed(HttpError::Transfer)},
      {start + "Content-Length: 99999999999\r\n\r\n", failed(HttpError::Transfer)},
      {chunked + "4\r\nbo", failed(HttpError::Transfer)},
      {chunked + "FFFFFFFFFFFFFFFF\r\n", failed(HttpError::Transfer)},
      {"HTTP/1.1 302 Found\r\nLocation: /a b\r\n\r\n", failed(HttpError::BadResponse)},
  };
  for (const auto& [reply, expected] : cases) {
    const test::ScriptedServer server([&reply](test::Peer& client) {
      // Reads the request's head before replying, so the reply can't overtake the request.
      client.readUntil("\r\n\r\n");
      client.write(reply);
    });
    EXPECT_EQ(fetch(localUrl(server.port())), expected) << reply;
  }
}

TEST(HttpClient, RunsTheNtlmHandshakeOnOneConnection) {
  const Bytes challenge = *fromHex(
      "4e544c4d53535000 02000000 0000000038000000 358289e2 0123456789abcdef 0000000000000000"
      "0400040038000000 060070170000000f 00000000");
  // Negotiate comes first, so the client has to look on to the second field for NTLM. The two-byte
  // body must be read off before the connection can carry the next request.
  const auto refusal = [](const std::string& offer) {
    return "HTTP/1.1 401 No\r\nWWW-Authenticate: Negotiate\r\nWWW-Authenticate: " + offer +
           "\r\nContent-Length: 2\r\n\r\nno";
  };
  std::vector<std::string> requests;
  const test::ScriptedServer server([&](test::Peer& client) {
    // The loop belongs to one connection. A client that reconnected between the steps would start
    // again at the first refusal and never get the 204.
    for (const std::string& reply : {refusal("NTLM"), refusal("NTLM " + base64Encode(challenge)),
                                     std::string("HTTP/1.1 204 Done\r\n\r\n")}) {
      // Reading up to the body shows that the post is repeated in full each time, also in the
      // steps that are refused.
      requests.push_back(client.readUntil("body"));
      client.write(reply);
    }
  });
  EXPECT_EQ(fetch(localUrl(server.port(), "/p"), "body", signedInAs("ann", "secret")), ok(""));
  ASSERT_TRUE(test::waitUntil([&] { return server.openConnections() == 0; }));
  // The first request is fixed to the byte, including the order of its fields, and carries no
  // authorization yet. The next two must carry differing NTLM tokens.
  EXPECT_THAT(requests,
              ElementsAre("POST /p HTTP/1.1\r\nHost: localhost\r\nUser-Agent: PLMX/1.0\r\n"
                          "OSVersion: 1.0\r\nContent-Length: 4\r\nKeep-Alive: 300\r\n"
                          "Connection: Keep-Alive\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "Accept: */*\r\n\r\nbody",
                          HasSubstr("Authorization: NTLM TlRMTVNTUAAB"),
                          HasSubstr("Authorization: NTLM TlRMTVNTUAAD")));
}

TEST(HttpClient, AChunkedUploadSendsItsHeadOnce) {
  std::string head;
  std::string chunks;
  const test::ScriptedServer server([&](test::Peer& client) {
    head = client.readUntil("\r\n\r\n");
    // Replies after the head alone, while the pieces of the upload are still to be read.
    client.write("HTTP/1.1 200 OK\r\n\r\n");
    chunks = client.readToEnd();
  });
  {
    CookieJar cookies;
    http_conn http(*url_parse(localUrl(server.port())), cookies, {.chunked = true});
    // The head goes out with the first piece only. Sizes are hexadecimal, so the 11 characters
    // here are announced as b.
    EXPECT_EQ(http.http_write("first piece"), HttpError::None);
    EXPECT_EQ(http.http_write("last"), HttpError::None);
  }
  // The block above has destroyed the connection, which lets readToEnd() return; head and chunks
  // are complete once the count is 0.
  ASSERT_TRUE(test::waitUntil([&] { return server.openConnections() == 0; }));
  EXPECT_THAT(head, HasSubstr("Transfer-Encoding: chunked\r\n"));
  EXPECT_EQ(chunks, "b\r\nfirst piece\r\n4\r\nlast\r\n");
}

// The second a replaces the first one's value but keeps its place and path, so it comes after the
// newer b and is still sent below /broker. Its value runs from the first equals sign: 6=7.
TEST(HttpClient, CookiesGoBackOnlyWhereTheyBelongNewestFirst) {
  const Url url = *url_parse("https://b.c.d:8443/broker/xml");
  EXPECT_EQ(url, (Url{true, "b.c.d", 8443, "/broker/xml"}));
  CookieJar jar;
  for (const char* field : {"a=1; Path=/broker", "b=2; domain=.C.d", "c=3; Path=/other",
                            "d=4; Domain=c.d", "e=5; Domain=.d", "a=6=7; Secure; Path=/other"}) {
    jar.update_cookie(url, field);
  }
  EXPECT_EQ(jar.get_cookie(url), "b=2;a=6=7");
  // The plain address with the path / gets no a, which is now secure and bound to /broker.
  EXPECT_EQ(jar.get_cookie(*url_parse("b.c.d")), "b=2");
  EXPECT_EQ(jar.get_cookie(*url_parse("x.c.d/broker")), "");

  // The host has two labels before .c.d, and the cookie that it sets for that domain is not sent
  // back.
  const Url deeper = *url_parse("a.b.c.d");
  jar.update_cookie(deeper, "f=8; Domain=.c.d");
  EXPECT_EQ(jar.get_cookie(deeper), "");
  // An empty host, a port above 65535, and a line break that would otherwise end up among the
  // request's fields.
  for (const char* bad : {"https://:443", "host:70000", "host/a\r\nX: y"}) {
    EXPECT_FALSE(url_parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace zerb::broker
