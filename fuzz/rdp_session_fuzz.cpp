// Everything that a server sends, from its connection confirm to the end of the session.
#include <sys/socket.h>

#include <thread>

#include "base/socket.h"
#include "desktop/drawing_bridge.h"
#include "rdp/connect.h"
#include "rdp/session_loop.h"

using namespace zerb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto ends = socketPair();
  const int serverEnd = ends.second.get();
  if (sendAll(serverEnd, {data, size}, 0s) != IoStatus::Ok) return 0;
  shutdown(serverEnd, SHUT_WR);
  std::thread listener([serverEnd] {
    std::array<uint8_t, 4096> ignored;
    while (recvSome(serverEnd, ignored, Deadline::never()).status == IoStatus::Ok) continue;
  });

  {
    const ScopedSurface surface(64, 64);
    const StopSignal stop;
    rdp_session session({}, stop);
    // Without TLS, the input's bytes reach the parsers as they are.
    session.nla_flags = 0;
    session.socket = std::make_unique<SslSocket>(std::move(ends.first), &stop);
    if (runConnectionSequence(session) == ConnectOutcome::Connected) runSessionLoop(session);
  }
  listener.join();
  return 0;
}
