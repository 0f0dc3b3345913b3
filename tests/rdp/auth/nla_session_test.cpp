// Whole sessions against a real server that insists on network level authentication.
#include <gmock/gmock.h>

#include "desktop/credential_hand_over.h"
#include "desktop/error_log.h"
#include "support/desktop_servers.h"
#include "support/rdp_client.h"
#include "support/scripted_gateway.h"

namespace zerb::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Runs whole client sessions with saved or typed credentials and compares the desktop that arrives
// with the server's. In place of a dialog, a prompt handler records each prompt and replies from a
// list given by the test. The constructor installs an empty list, so an unexpected prompt is
// cancelled and the session ends instead of waiting. The handler refers to the fixture and is
// therefore removed in the destructor.
class NlaSession : public testing::Test {
 protected:
  NlaSession() { answerPromptsWith({}); }
  ~NlaSession() override { setNlaPromptHandler({}); }

  // When the answers run out, the prompt is cancelled.
  void answerPromptsWith(std::vector<NlaCredentials> answers) {
    prompts_.clear();
    // The answers are captured by copy, since the parameter is gone by the time a prompt comes.
    setNlaPromptHandler([this, answers](bool logonFailed) {
      prompts_.push_back(logonFailed);
      // The prompt is already counted here, so the first one has size 1 and takes answers[0]; with
      // two answers the third prompt is cancelled.
      if (prompts_.size() > answers.size()) return handleCancleNlaCred();
      const NlaCredentials& answer = answers[prompts_.size() - 1];
      handleOKNlaCred(answer.user, answer.password, answer.domain);
    });
  }

  static connect_settings settingsFor(const NlaServer& server, const std::string& user,
                                      const std::string& password) {
    connect_settings settings = rdpSettings(server.port());
    settings.user = user;
    settings.password = password;
    settings.nla = true;
    return settings;
  }

  static void expectDesktop(NlaServer& server, const connect_settings& settings) {
    // Below 32 bits this server swaps the colours of some dithered runs, so there are none.
    Picture picture = noisyPicture(640, 480);
    picture.fill(50, 40, 300, 200, 0x0000FF);
    server.desktop().paint(picture);
    RdpClient client(settings);
    // An empty text means no difference. The session must also end normally and leave the error
    // log empty, even if earlier logons within it were refused.
    EXPECT_EQ(client.differenceFrom(server.desktop()), "");
    EXPECT_EQ(client.disconnect(), kRdpEnded);
    EXPECT_EQ(gRDP_Err_String(), "");
  }

  TrustedAuthority trusted_;
  // The logon-failed flag of each prompt. Read it once the session has ended.
  std::vector<bool> prompts_;
};

struct Variant {
  const char* name;
  NlaOptions server;
  // False leaves authentication off in the saved entry; the logon must succeed all the same,
  // because the server insists on it.
  bool entryHasNla = true;
};

// GoogleTest finds this function by its argument's type and prints the name where it would
// otherwise dump the bytes of the structure.
void PrintTo(const Variant& variant, std::ostream* out) {
  *out << variant.name;
}

class RightPassword : public NlaSession, public testing::WithParamInterface<Variant> {};

TEST_P(RightPassword, ReachesTheDesktopWithoutAPrompt) {
  const NlaOptions& options = GetParam().server;
  NlaServer server(options);
  connect_settings settings = settingsFor(server, options.user, options.password);
  settings.nla = GetParam().entryHasNla;
  expectDesktop(server, settings);
  EXPECT_THAT(prompts_, IsEmpty());
}

// The long password has 89 characters, which take one, two or three bytes each in UTF-8, so a
// length counted in the wrong unit shows.
const Variant kVariants[] = {
    {"Plain", {}},
    {"Rsa4096", {.rsaBits = 4096}},
    {"LongAndNotAscii", {.password = "pä€пароль" + std::string(80, 'p')}},
    {"EntryWithoutNla", {}, false},
};

// The names become part of the test names, so they must be unique and without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Nla, RightPassword, testing::ValuesIn(kVariants),
                         [](const auto& info) { return info.param.name; });

TEST_F(NlaSession, AWrongPasswordAsksAgainUntilItIsRight) {
  NlaServer server;
  answerPromptsWith({{"user", "still wrong", ""}, {"user", "secret", ""}});
  expectDesktop(server, settingsFor(server, "user", "wrong"));
  // The saved password and the first typed one both fail, so each of the two prompts follows a
  // failed logon.
  EXPECT_THAT(prompts_, ElementsAre(true, true));
}

TEST_F(NlaSession, MissingCredentialsAreNoFailedLogonAndCancellingEndsTheSession) {
  const NlaServer server;
  answerPromptsWith({{"", "", ""}});
  RdpClient client(settingsFor(server, "", ""));
  EXPECT_EQ(client.result(), kRdpEnded);
  // The first prompt comes before any attempt, hence false. The empty answer then counts as a
  // failed logon, and the second prompt finds the list used up and is cancelled.
  EXPECT_THAT(prompts_, ElementsAre(false, true));
}

TEST_F(NlaSession, ADomainInTheUserNameIsSplitOffWhetherSavedOrTyped) {
  NlaServer server;
  const ScriptedGateway gateway({.host = "127.0.0.1"});
  connect_settings saved = settingsFor(server, "WORK\\user", "secret");
  // Contradicts the domain in the user name; the logon must still succeed without a prompt.
  saved.domain = "OTHER";
  saved.gatewayHost = gateway.address();
  expectDesktop(server, saved);
  EXPECT_THAT(prompts_, IsEmpty());

  answerPromptsWith({{"WORK\\user", "secret", ""}});
  // The wrong saved password forces the prompt whose answer has the domain in front of the user
  // name.
  expectDesktop(server, settingsFor(server, "user", "wrong"));
}

TEST_F(NlaSession, WorksThroughAGateway) {
  NlaServer server;
  const ScriptedGateway gateway({.host = "127.0.0.1"});
  connect_settings settings = settingsFor(server, "user", "secret");
  settings.domain = "WORK";
  settings.gatewayHost = gateway.address();
  settings.nla = false;
  expectDesktop(server, settings);
  // Looked at after expectDesktop() has ended the session, so that it covers the whole connection.
  EXPECT_THAT(gateway.complaints(), IsEmpty());
}

}  // namespace
}  // namespace zerb::test
