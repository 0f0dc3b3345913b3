/*
 * Tests state that is handed between threads or kept for the whole process: the input ring, the
 * error log and the credential prompt. The ring is tried both full and with a sleeping consumer,
 * the log for its order and its cut, and the prompt for answers that come early, in time or not at
 * all.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <future>
#include <semaphore>

#include "desktop/credential_hand_over.h"
#include "desktop/error_log.h"
#include "desktop/input_ring.h"

namespace zerb {
namespace {

// With the default timeout of 0 this asks for the present state without waiting. A failed poll
// counts as not readable.
bool readable(int fd, int milliseconds = 0) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, milliseconds) == 1;
}

TEST(InputRing, AFullRingRefusesPressesAndKeepsOneReleaseForEachKey) {
  InputRing ring;
  std::vector<buffered_input> expected;
  for (uint16_t key = 0; ring.room() > 0; ++key) {
    expected.push_back({kInputScanCode, 0, key, 0});
    ASSERT_TRUE(ring.push(expected.back()));
  }
  EXPECT_FALSE(ring.push({kInputScanCode, 0, 30, 0}));
  EXPECT_FALSE(ring.push({kInputMouse, kMouseMove, 1, 1}));
  EXPECT_FALSE(ring.push({kInputMouse, kMouseButton1 | kMousePressed, 1, 1}));
  // A full ring still takes releases, so that no key stays stuck. Each one is pushed twice and
  // accepted twice, but appears once in the drained events.
  for (const buffered_input release : {buffered_input{kInputScanCode, kKeyReleased, 30, 0},
                                       {kInputScanCode, kKeyReleased, 42, 0},
                                       {kInputMouse, kMouseButton1, 5, 5}}) {
    expected.push_back(release);
    EXPECT_TRUE(ring.push(release));
    EXPECT_TRUE(ring.push(release));
  }

  std::vector<buffered_input> events;
  ring.drain(events);
  EXPECT_EQ(events, expected);
  // Draining must also reset the descriptor, or a sleeping consumer would wake for nothing.
  EXPECT_FALSE(readable(ring.wakeDescriptor()));
}

TEST(InputRing, ASleepingConsumerGetsEveryEventInOrder) {
  constexpr uint16_t kCount = 5000;
  InputRing ring;
  std::jthread producer([&](std::stop_token stop) {
    for (uint16_t next = 0; next < kCount && !stop.stop_requested();) {
      // A refused event is tried again, since next moves on only after success. The stop token
      // ends this loop when a failed assertion leaves the test early; otherwise the thread's
      // destructor would wait for a producer that nobody drains.
      if (ring.push({kInputMouse, kMouseMove, next, 0})) ++next;
    }
  });
  std::vector<buffered_input> events;
  for (uint16_t next = 0; next < kCount;) {
    ASSERT_TRUE(readable(ring.wakeDescriptor(), 20000));
    ring.drain(events);
    ASSERT_FALSE(events.empty());
    for (const buffered_input& event : events) ASSERT_EQ(event.p1, next++);
  }
}

TEST(ErrorLog, KeepsTheNewestFirstAndCutsBetweenCharacters) {
  clearErrorLog();
  std::string umlauts;
  for (size_t i = 0; i < kErrorLogCapacity; ++i) umlauts += "ü";
  // The result is the full length in bytes, although the text is twice as long as the log: each ü
  // takes two bytes in UTF-8.
  EXPECT_EQ(client_err_printf("%s", umlauts.c_str()), int(umlauts.size()));
  client_err_printf("code %d\n", 42);
  EXPECT_TRUE(gRDP_Err_Flag);
  EXPECT_EQ(gRDP_Err_String(), "code 42\n" + umlauts.substr(0, kErrorLogCapacity - 10));
  clearErrorLog();
  EXPECT_FALSE(gRDP_Err_Flag);
}

TEST(CredentialHandOver, AnswersTheWaitingThreadAndRemembersACancel) {
  std::counting_semaphore<> asked(0);
  setNlaPromptHandler([&](bool) { asked.release(); });
  const auto ask = [] { return std::async(std::launch::async, waitForNlaCredentials, true); };

  // An answer that nobody waits for is dropped: the first request below gets "€", not "is".
  handleOKNlaCred("nobody", "is", "waiting");
  auto first = ask();
  asked.acquire();
  handleOKNlaCred("jörg", "€", "home");
  EXPECT_EQ(first.get().value().password, "€");

  auto second = ask();
  asked.acquire();
  handleCancleNlaCred();
  EXPECT_FALSE(second.get());
  // The cancel still holds for this third request, which ends empty without another answer.
  EXPECT_FALSE(ask().get());

  // Setting a handler ends the remembered cancel. This one answers from within its own call, which
  // must neither deadlock nor lose the answer.
  setNlaPromptHandler([](bool) { handleOKNlaCred("next", "session", ""); });
  EXPECT_EQ(ask().get().value().user, "next");
  setNlaPromptHandler(nullptr);
  EXPECT_FALSE(ask().get());
}

}  // namespace
}  // namespace zerb
