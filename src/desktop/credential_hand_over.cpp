/*
 * Hands the user's NLA credentials from the thread that collects them to the one that waits in
 * waitForNlaCredentials(). The prompt handler is called without the lock and may answer at once or
 * later; an answer or a cancel wakes the waiting thread.
 */
#include "desktop/credential_hand_over.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace zerb {
namespace {

std::mutex blocking_ui_mutex;
std::condition_variable blocking_ui_cond;

// Guarded by the mutex.
NlaPromptHandler promptHandler;
bool waiting = false;
bool cancelled = false;
std::optional<NlaCredentials> answer;

}  // namespace

void setNlaPromptHandler(NlaPromptHandler handler) {
  std::lock_guard lock(blocking_ui_mutex);
  promptHandler.swap(handler);
  // A thread of the last session that has not woken yet must still find its answer.
  cancelled = waiting;
  blocking_ui_cond.notify_all();
}

std::optional<NlaCredentials> waitForNlaCredentials(bool previousAttemptFailed) {
  std::unique_lock lock(blocking_ui_mutex);
  if (cancelled || !promptHandler) return std::nullopt;
  // Set before the handler runs, since handleOKNlaCred() drops an answer that nobody is waiting
  // for.
  waiting = true;
  const NlaPromptHandler handler = promptHandler;
  lock.unlock();
  handler(previousAttemptFailed);
  lock.lock();
  blocking_ui_cond.wait(lock, [] { return cancelled || answer; });
  waiting = false;
  if (cancelled) answer.reset();
  return std::exchange(answer, std::nullopt);
}

void handleOKNlaCred(std::string user, std::string password, std::string domain) {
  std::lock_guard lock(blocking_ui_mutex);
  if (!waiting) return;
  answer = NlaCredentials{std::move(user), std::move(password), std::move(domain)};
  blocking_ui_cond.notify_all();
}

void handleCancleNlaCred() {
  std::lock_guard lock(blocking_ui_mutex);
  // Kept even when nobody waits, so that a wait that starts afterwards returns empty without
  // prompting.
  cancelled = true;
  blocking_ui_cond.notify_all();
}

}  // namespace zerb
