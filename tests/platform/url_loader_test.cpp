/*
 * Loads addresses from local servers and checks that each kind of failure has its own error. The
 * fixture keeps one loader and its last response; start() begins a load, and outcome() runs the
 * event loop until the callback has filled that response. Time limits are tested with a clock that
 * the test moves, and certificates through the asker that the trust code calls.
 */
#include "platform/url_loader.h"

#include <gmock/gmock.h>

#include "crypto/trust.h"
#include "platform/timer.h"
#include "support/nginx.h"
#include "support/ports.h"
#include "support/qt/screen_test.h"
#include "support/scripted_server.h"

namespace zerb::platform {
namespace {

using test::spinUntil;

class UrlLoaderTest : public testing::Test {
 protected:
  // Asker and pin store outlive the test, and the asker set below refers to a local variable of
  // its test, so it must not stay behind.
  ~UrlLoaderTest() override {
    trust::setAsker({});
    trust::setPinStore(nullptr);
  }

  static QUrl toUrl(const std::string& text) { return QUrl(QString::fromStdString(text)); }
  static QUrl loopback(uint16_t port) { return toUrl("http://127.0.0.1:" + std::to_string(port)); }

  void start(const UrlRequest& request) {
    // Without this, outcome() would return at once with the response of the load before.
    response_.reset();
    loader_.load(request, [this](const UrlResponse& response) { response_ = response; });
  }

  UrlResponse outcome() {
    EXPECT_TRUE(spinUntil([this] { return response_.has_value(); }));
    return response_.value_or(UrlResponse{});
  }

  UrlResponse fetch(const UrlRequest& request) {
    start(request);
    return outcome();
  }

  UrlLoader loader_;
  std::optional<UrlResponse> response_;
};

TEST_F(UrlLoaderTest, GetsPostsAndTellsFailuresApart) {
  const test::Nginx server({.postPaths = {"/form"},
                            .directives = "location /escape { return 302 file:///etc/passwd; }"});
  const std::string page(200'000, 'x');
  server.serve("page", page);

  const UrlResponse redirected = fetch({.url = toUrl(server.url("/redirect/page"))});
  EXPECT_TRUE(redirected.succeeded());
  // Compared outside EXPECT_EQ, which would print all 200,000 characters on a failure.
  EXPECT_TRUE(redirected.body.toStdString() == page);
  EXPECT_EQ(redirected.url.path(), "/page");

  const UrlResponse missing = fetch({.url = toUrl(server.url("/missing"))});
  EXPECT_EQ(missing.status, 404);
  EXPECT_FALSE(missing.succeeded());

  // A chunked reply does not state its length beforehand, so the limit has to be applied to the
  // bytes as they come in.
  EXPECT_EQ(fetch({.url = toUrl(server.url("/chunked/page")), .maxSize = 1000}).error,
            UrlError::TooLarge);
  EXPECT_EQ(fetch({.url = toUrl(server.url("/escape"))}).error, UrlError::BadServerResponse);
  EXPECT_EQ(fetch({.url = QUrl("file:///etc/passwd")}).error, UrlError::BadUrl);
  EXPECT_EQ(fetch({.url = loopback(test::freePort())}).error, UrlError::CannotConnect);

  sendAndForget(formRequest(toUrl(server.url("/form")), "data=1"));
  EXPECT_TRUE(spinUntil([&] { return server.requests().back().body == "data=1"; }));
}

TEST_F(UrlLoaderTest, AStalledServerTimesOutAndACancelledLoadIsNeverHeardOf) {
  TestClock clock;
  const test::ScriptedServer server(test::ScriptedServer::staySilent);
  start({.url = loopback(server.port())});
  // The clock may move only once the load has reached the server; the wait for 0 below likewise
  // keeps this connection from being counted for the second load.
  ASSERT_TRUE(spinUntil([&] { return server.openConnections() == 1; }));
  clock.advance(61s);
  EXPECT_EQ(outcome().error, UrlError::TimedOut);
  ASSERT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));

  start({.url = loopback(server.port())});
  ASSERT_TRUE(spinUntil([&] { return server.openConnections() == 1; }));
  loader_.cancel();
  clock.advance(61s);
  ASSERT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));
  EXPECT_FALSE(response_);
}

TEST_F(UrlLoaderTest, AnUnknownCertificateIsPutToTheUserBeforeAnythingIsSent) {
  const test::Nginx server({.tls = true});
  server.serve("page", "hello");
  const UrlRequest request{.url = toUrl(server.url("/page"))};
  EXPECT_EQ(fetch(request).error, UrlError::Certificate);
  {
    // Holds only within this block. After it the certificate is unknown again, and the next load
    // has to ask.
    const test::TrustedAuthority trusted;
    EXPECT_EQ(fetch(request).body, "hello");
  }

  TestClock clock;
  std::vector<std::shared_ptr<TrustQuestion>> questions;
  trust::setAsker([&](auto question) { questions.push_back(question); });
  start(request);
  ASSERT_TRUE(spinUntil([&] { return !questions.empty(); }));
  EXPECT_EQ(questions[0]->certificate().peer, (TlsPeer{"127.0.0.1", server.port()}));
  // The one request allowed here is that of the trusted load above; the load that waits for an
  // answer has sent none.
  EXPECT_LE(server.requests().size(), 1u);
  // The user may take an hour to answer without the load running into its time limit.
  clock.advance(1h);
  fireDueTimers();
  questions[0]->answer(true);
  EXPECT_EQ(outcome().body, "hello");
  // The answer is remembered: the same certificate loads again without a second question.
  EXPECT_EQ(fetch(request).body, "hello");
  EXPECT_EQ(questions.size(), 1u);
}

}  // namespace
}  // namespace zerb::platform
