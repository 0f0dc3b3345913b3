// The hand-over between a protocol thread that needs credentials for network level authentication
// and the prompt that asks the user for them.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zerb {

// UTF-8, each at most kMaxNlaCredentialBytes long when it comes from the prompt.
struct NlaCredentials {
  std::string user;
  std::string password;
  std::string domain;
};

inline constexpr size_t kMaxNlaCredentialBytes = 255;

// Called on the protocol thread, with no lock held, to have the prompt shown. It may answer at
// once.
using NlaPromptHandler = std::function<void(bool previousAttemptFailed)>;

// Sets the handler (or none) for a new session, and forgets the last session's cancellation.
void setNlaPromptHandler(NlaPromptHandler handler);

// Protocol thread: has the prompt shown and blocks until it is answered. Returns nothing when the
// user cancels, when the session is being ended and when there is no handler.
std::optional<NlaCredentials> waitForNlaCredentials(bool previousAttemptFailed);

// Answers the waiting thread. Does nothing when none waits.
void handleOKNlaCred(std::string user, std::string password, std::string domain);

// Answers "cancelled" to the waiting thread, if any, and to every later request of this session.
void handleCancleNlaCred();

}  // namespace zerb
