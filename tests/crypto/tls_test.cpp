#include <gmock/gmock.h>

#include <future>

#include "crypto/ssl_socket.h"
#include "support/nginx.h"
#include "support/scripted_server.h"
#include "support/wait.h"

namespace zerb {
namespace {

using testing::HasSubstr;
using testing::SizeIs;

constexpr std::string_view kRequest = "GET /f HTTP/1.0\r\n\r\n";

class TlsTest : public testing::Test {
 protected:
  TlsTest() {
    trust::setPinStore(nullptr);
    trust::setAsker([this](std::shared_ptr<TrustQuestion> question) {
      const std::lock_guard lock(mutex_);
      questions_.push_back(question);
      if (reply_) question->answer(*reply_);
    });
    server_.serve("f", "hello");
  }
  ~TlsTest() override { trust::setAsker(nullptr); }

  std::unique_ptr<SslSocket> socketTo(uint16_t port) {
    return std::make_unique<SslSocket>(tcpConnect("127.0.0.1", port, 30s).socket, &stop_);
  }

  // Reaches the server on loopback, as through a tunnel, and takes it for `peer`.
  SslError connectAs(const TlsPeer& peer) {
    return socketTo(server_.port())->NLA_SSL_connect({.peer = peer}, 30s).error;
  }

  std::vector<std::shared_ptr<TrustQuestion>> questions() {
    const std::lock_guard lock(mutex_);
    return questions_;
  }

  test::Nginx server_{{.tls = true}};
  StopSignal stop_;
  std::optional<bool> reply_ = true;  // Nothing leaves the question open.

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<TrustQuestion>> questions_;
};

TEST_F(TlsTest, ATrustedChainConnectsAndReportsPendingBytesAndTheClose) {
  const test::TrustedAuthority trusted;
  for (const char* host : {"localhost", "127.0.0.1"}) {
    const SslConnection connection = MOCANA_SSL_CONNECTION({.peer = {host, server_.port()}}, 30s);
    ASSERT_TRUE(connection.outcome) << connection.outcome.message;
    SslSocket& socket = *connection.socket;
    std::array<uint8_t, 8> piece;
    EXPECT_EQ(socket.SSL_RECV(piece, 0s).status, IoStatus::TimedOut);
    ASSERT_EQ(socket.SSL_SEND(asBytes(kRequest), 30s), IoStatus::Ok);
    ASSERT_EQ(socket.recvExact(piece, 30s), IoStatus::Ok);
    EXPECT_TRUE(socket.NLA_SSL_cachedData());

    std::string rest;
    IoResult read;
    while ((read = socket.SSL_RECV(piece, 30s)).status == IoStatus::Ok) {
      rest += asText(std::span(piece).first(read.count));
    }
    EXPECT_EQ(read.status, IoStatus::Closed);
    EXPECT_TRUE(rest.ends_with("hello"));
  }
  EXPECT_THAT(questions(), SizeIs(0));
}

TEST_F(TlsTest, AnUnknownIssuerAsksOnceForEachHostAndPortAndAgainWhenTheCertificateChanges) {
  const std::string first = server_.certificate().fingerprint();
  EXPECT_EQ(connectAs({"localhost", 443}), SslError::None);
  EXPECT_EQ(connectAs({"LocalHost", 443}), SslError::None);
  ASSERT_THAT(questions(), SizeIs(1));
  const UntrustedCertificate asked = questions()[0]->certificate();
  EXPECT_EQ(asked.problem, CertificateProblem::UnknownIssuer);
  EXPECT_EQ(asked.fingerprint, first);
  EXPECT_EQ(asked.subject, "CN=localhost");
  EXPECT_FALSE(asked.hasChanged());

  EXPECT_EQ(connectAs({"localhost", 444}), SslError::None);
  EXPECT_THAT(questions(), SizeIs(2));

  server_.changeCertificate(test::testAuthority().issue());
  EXPECT_EQ(connectAs({"localhost", 443}), SslError::None);
  EXPECT_EQ(connectAs({"localhost", 443}), SslError::None);
  ASSERT_THAT(questions(), SizeIs(3));
  EXPECT_EQ(questions()[2]->certificate().previousFingerprint, first);
}

TEST_F(TlsTest, TheNameIsThatOfTheRealDestinationAndNotOfTheLocalEnd) {
  const test::TrustedAuthority trusted;
  for (const char* host : {"office.example", "10.0.0.7", ""}) {
    const size_t before = questions().size();
    EXPECT_EQ(connectAs({host, 3389}), SslError::None);
    EXPECT_EQ(connectAs({host, 3389}), SslError::None);
    ASSERT_THAT(questions(), SizeIs(before + 1)) << host;
    EXPECT_EQ(questions().back()->certificate().problem, CertificateProblem::WrongName);
    EXPECT_EQ(questions().back()->certificate().peer, (TlsPeer{host, 3389}));
  }
}

TEST_F(TlsTest, AfterARefusalTheServerHasReceivedNoApplicationByte) {
  test::TcpTap tap(server_.port());
  reply_ = false;
  for (const bool withAsker : {true, false}) {
    if (!withAsker) trust::setAsker(nullptr);
    const auto socket = socketTo(tap.port());
    EXPECT_EQ(socket->NLA_SSL_connect({.peer = {"localhost", 443}}, 30s).error,
              SslError::Untrusted);
    EXPECT_EQ(socket->SSL_SEND(asBytes(kRequest), 30s), IoStatus::Failed);
  }
  ASSERT_TRUE(test::waitUntil([&] { return tap.openConnections() == 0; }));
  EXPECT_THAT(tap.fromClient(), testing::Not(HasSubstr("GET")));

  // The server logs in order, so a later request shows that there was none before it.
  const auto control = socketTo(server_.port());
  ASSERT_TRUE(control->NLA_SSL_connect({.acceptAnyCertificate = true}, 30s));
  control->SSL_SEND(asBytes("GET /control HTTP/1.0\r\n\r\n"), 30s);
  ASSERT_TRUE(test::waitUntil([&] { return !server_.requests().empty(); }));
  EXPECT_EQ(server_.requests().front().target, "/control");
}

TEST_F(TlsTest, AFailedHandshakeNeverFallsBackToPlainText) {
  std::promise<std::string> received;
  test::ScriptedServer plain([&](test::Peer& peer) {
    peer.write("HTTP/1.1 400 Bad Request\r\n\r\n");
    received.set_value(peer.readToEnd());
  });
  auto socket = socketTo(plain.port());
  EXPECT_EQ(socket->NLA_SSL_connect({.peer = {"localhost", 443}}, 30s).error, SslError::Failed);
  EXPECT_EQ(socket->SSL_SEND(asBytes("password"), 30s), IoStatus::Failed);
  socket.reset();
  EXPECT_THAT(received.get_future().get(), testing::Not(HasSubstr("password")));
}

TEST_F(TlsTest, TimeOutsStandStillWhileTheQuestionIsUp) {
  TestClock clock;
  reply_.reset();
  const trust::PausingDeadline watchdog(10min);
  auto result = std::async(std::launch::async, [&] { return connectAs({"localhost", 443}); });
  ASSERT_TRUE(test::waitUntil([&] { return !questions().empty(); }));
  clock.advance(1h);
  EXPECT_TRUE(trust::isAsking());
  EXPECT_FALSE(watchdog.expired());
  questions()[0]->answer(true);
  EXPECT_EQ(result.get(), SslError::None);

  EXPECT_FALSE(watchdog.expired());
  clock.advance(10min);
  EXPECT_TRUE(watchdog.expired());
}

TEST_F(TlsTest, ADisconnectWithdrawsTheQuestionAndALateAnswerPinsNothing) {
  reply_.reset();
  for (const size_t round : {1, 2}) {
    const auto socket = socketTo(server_.port());
    auto result = std::async(std::launch::async, [&] {
      return socket->NLA_SSL_connect({.peer = {"localhost", 443}}, 30s).error;
    });
    ASSERT_TRUE(test::waitUntil([&] { return questions().size() == round; }));
    bool takenDown = false;
    questions().back()->whenWithdrawn([&] { takenDown = true; });
    round == 1 ? socket->interrupt() : stop_.request();
    EXPECT_EQ(result.get(), SslError::Stopped);
    EXPECT_TRUE(takenDown);
    EXPECT_FALSE(trust::isAsking());
    questions().back()->answer(true);
  }
}

TEST_F(TlsTest, OneThreadReceivesWhileAnotherSends) {
  test::ScriptedServer echo([](test::Peer& peer) {
    for (std::string data; !(data = peer.readSome()).empty();) peer.write(data);
  });
  const test::TlsFront front(echo.port());
  const auto socket = socketTo(front.port());
  ASSERT_TRUE(socket->NLA_SSL_connect({.peer = {"localhost", 443}}, 30s));

  // More than the buffers on the way can hold, so neither side finishes without the other.
  const Bytes sent = randomBytes(32 << 20);
  auto sending = std::async(std::launch::async, [&] { return socket->SSL_SEND(sent, 120s); });
  Bytes received(sent.size());
  EXPECT_EQ(socket->recvExact(received, 120s), IoStatus::Ok);
  EXPECT_EQ(sending.get(), IoStatus::Ok);
  EXPECT_TRUE(received == sent);
}

}  // namespace
}  // namespace zerb
