/*
 * Makes real TLS connections to a local nginx from a worker thread while the test thread plays the
 * user who answers the certificate question. startConnecting() puts the connection's outcome into
 * a future and result() takes it out, so a start has to be followed by its result() before the
 * next one. Both threads share the stop signal, which ends a connection that still waits.
 */
#include "screens/common/certificate_prompter.h"

#include <future>

#include "crypto/ssl_socket.h"
#include "support/nginx.h"
#include "support/qt/screen_test.h"
#include "support/qt/test_profile.h"

namespace zerb {
namespace {

class CertificatePrompterTest : public test::ScreenTest {
 protected:
  CertificatePrompterTest() { window(); }
  // A future from std::async blocks in its destructor until the worker has ended, so the stop has
  // to be requested before the members go.
  ~CertificatePrompterTest() override { stop_.request(); }

  void startConnecting() {
    result_ = std::async(std::launch::async, [this] {
      return MOCANA_SSL_CONNECTION({.peer = {"localhost", server_.port()}}, 30s, &stop_)
          .outcome.error;
    });
  }

  SslError result() {
    if (!test::spinUntil([this] { return result_.wait_for(0s) == std::future_status::ready; })) {
      // After a timeout the stop lets get() return early instead of sitting out the connection's
      // 30 seconds.
      stop_.request();
    }
    return result_.get();
  }

  test::TestProfile profile_;
  test::Nginx server_{{.tls = true}};
  // Optional so that a test can destroy it and build it anew around a restart of the profile.
  std::optional<CertificatePrompter> prompter_{std::in_place};
  StopSignal stop_;
  // Declared last and so destroyed first, while the server and the stop signal that the worker
  // uses still exist.
  std::future<SslError> result_;
};

TEST_F(CertificatePrompterTest, AnAcceptedCertificateIsRememberedAcrossARestartUntilItChanges) {
  startConnecting();
  ASSERT_TRUE(waitForAlert());
  const QString fingerprint = QString::fromStdString(server_.certificate().fingerprint());
  // The message breaks the fingerprint over lines in place of a colon, so the breaks are turned
  // back before the search.
  EXPECT_TRUE(alertMessage().replace('\n', ':').contains(fingerprint));
  answer("Trust");
  EXPECT_EQ(result(), SslError::None);

  prompter_.reset();
  profile_.restart();
  prompter_.emplace();
  startConnecting();
  // Nobody answers here: success means that the trust was read back from the profile.
  EXPECT_EQ(result(), SslError::None);

  server_.changeCertificate(test::testAuthority().issue());
  startConnecting();
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alert()->title(), "Certificate Has Changed");
  answer("Cancel");
  EXPECT_EQ(result(), SslError::Untrusted);
}

TEST_F(CertificatePrompterTest, ADisconnectTakesTheQuestionDown) {
  startConnecting();
  ASSERT_TRUE(waitForAlert());
  stop_.request();
  // Stopped, not the Untrusted that a Cancel gives.
  EXPECT_EQ(result(), SslError::Stopped);
  EXPECT_TRUE(test::spinUntil([this] { return !alert(); }));
}

TEST_F(CertificatePrompterTest, Screenshots) {
  for (const test::Form form : test::kAllForms) {
    useForm(form);
    startConnecting();
    ASSERT_TRUE(waitForAlert());
    screenshot("certificate-question");
    answer("Cancel");
    EXPECT_EQ(result(), SslError::Untrusted);
  }
}

}  // namespace
}  // namespace zerb
