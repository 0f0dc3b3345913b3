/*
 * Exercises the blocking primitives, namely sockets, threads with a stop signal, deadlines and the
 * bounded queue, each with a real second thread where one side has to wait for the other. Real
 * waits have generous limits that a passing run doesn't reach, and the hour-long deadline passes
 * on a test clock.
 */
#include <gtest/gtest.h>

#include "base/bounded_queue.h"
#include "base/socket.h"
#include "base/thread.h"

namespace zerb {
namespace {

TEST(Socket, CarriesMoreThanItsBuffersHoldAndReportsTheClose) {
  const UniqueFd listener = listenLoopback(0);
  EXPECT_EQ(localAddress(listener.get())->host(), "127.0.0.1");
  ConnectResult client = tcpConnect("localhost", localPort(listener.get()), 30s);
  ASSERT_TRUE(client) << client.message;
  const UniqueFd server = acceptConnection(listener.get(), 30s);

  // 8 MiB is more than the connection buffers, so the sender has to block until the reader takes
  // data; on one thread both would wait for ever. The marks, one in each thousand bytes, reveal
  // data that is lost or shifted.
  Bytes sent(8 << 20);
  for (size_t i = 0; i < sent.size(); i += 1000) sent[i] = static_cast<uint8_t>(i / 1000);
  Thread sender("sender", [&](const StopSignal& stop) {
    EXPECT_EQ(sendAll(client.socket.get(), sent, 30s, &stop), IoStatus::Ok);
    // Closing here is what the last read reports as Closed.
    client.socket.reset();
  });
  Bytes received(sent.size());
  EXPECT_EQ(recvExact(server.get(), received, 30s), IoStatus::Ok);
  EXPECT_TRUE(received == sent);
  EXPECT_EQ(recvSome(server.get(), received, 30s).status, IoStatus::Closed);
}

TEST(Socket, SaysWhyAConnectionFailed) {
  // The listener is a temporary and closes with this statement, which leaves a port where nobody
  // listens.
  const uint16_t closedPort = localPort(listenLoopback(0).get());
  EXPECT_EQ(tcpConnect("127.0.0.1", closedPort, 30s).error, ConnectError::Refused);
  EXPECT_EQ(tcpConnect("", 1, 30s).error, ConnectError::UnknownHost);
  StopSignal stop;
  // Requested before the call, so the stop must win over the refusal that this port gives
  // otherwise.
  stop.request();
  EXPECT_EQ(tcpConnect("127.0.0.1", closedPort, 30s, &stop).error, ConnectError::Stopped);
}

TEST(Waiting, EndsOnAStopOrWhenTheClockSkipsPastTheDeadline) {
  TestClock clock;
  // Nothing is ever written to the pair, so a read can end only through the stop or the deadline.
  const auto sockets = socketPair();
  const Deadline deadline(1h);
  IoStatus stopped{}, skipped{};
  const auto read = [&](IoStatus& status) {
    return [&](const StopSignal& stop) {
      uint8_t byte[1];
      status = recvExact(sockets.first.get(), byte, deadline, &stop);
    };
  };
  { Thread reader("stopped", read(stopped)); }
  // The first reader was stopped and joined when its block ended, before the clock moves, so the
  // deadline can't be what ended it.
  Thread reader("skipped", read(skipped));
  clock.advance(1h);
  reader.join();
  EXPECT_EQ(stopped, IoStatus::Stopped);
  EXPECT_EQ(skipped, IoStatus::TimedOut);
}

TEST(BoundedQueue, PushesBackAndLosesNothing) {
  BoundedQueue<int> queue(2);
  ASSERT_TRUE(queue.push(0) && queue.push(1));
  // The queue is full and the wait is zero, so the 2 is refused and not kept; the producer pushes
  // it again.
  EXPECT_FALSE(queue.push(2, 0s));
  Thread producer("producer", [&](const StopSignal&) {
    // These pushes wait for room. Closing after the last one lets pop() hand out what remains and
    // then return nothing, which ends the loop below.
    for (int i = 2; i < 1000; ++i) queue.push(i);
    queue.close();
  });
  int expected = 0;
  while (const auto item = queue.pop()) EXPECT_EQ(*item, expected++);
  EXPECT_EQ(expected, 1000);
}

}  // namespace
}  // namespace zerb
