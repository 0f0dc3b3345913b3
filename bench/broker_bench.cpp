// The tunnel's throughput each way, against a plain copy through the same TLS server.
#include <future>

#include "broker/tunnel.h"
#include "figure.h"
#include "support/scripted_broker.h"

using namespace zerb;

namespace {

constexpr size_t kBatch = 8 * 1024 * 1024;
constexpr size_t kFrameData = 10200;

enum class Direction { Down, Up };

// The server's half. It does as little as it can, so that the client is what is measured.
void sourceOrSink(test::Peer& client, Direction direction, const std::string& block) {
  while (direction == Direction::Down ? client.write(block) : !client.readSome().empty()) {
  }
}

double secondsPerBatch(SslSocket& socket, Direction direction) {
  Bytes buffer(64 * 1024);
  const auto moveBatch = [&] {
    for (size_t moved = 0; moved < kBatch; moved += buffer.size()) {
      const IoStatus status = direction == Direction::Down ? socket.recvExact(buffer, 30s)
                                                           : socket.SSL_SEND(buffer, 30s);
      if (status != IoStatus::Ok) std::abort();
    }
  };
  // The best of several batches must not be one that the buffers on the way simply swallowed.
  for (int warmUp = 0; warmUp < 4; ++warmUp) moveBatch();
  return bench::secondsPerCall([&] {
    for (int batch = 0; batch < 8; ++batch) moveBatch();
  });
}

double plainSeconds(Direction direction) {
  const test::ScriptedServer server(
      [=](test::Peer& client) { sourceOrSink(client, direction, std::string(256 * 1024, 'x')); });
  const test::TlsFront front(server.port());
  const SslConnection connection = broker::connectTo({true, "127.0.0.1", front.port()}, {});
  return secondsPerBatch(*connection.socket, direction);
}

double tunnelSeconds(Direction direction) {
  // Frames without a sequence number are never taken for repeats, so one block can go out again.
  std::string frames;
  for (int count = 0; count < 25; ++count) {
    frames += "27E6\r\nD;0;0;1;27D8;" + std::string(kFrameData, 'x') + ";\r\n";
  }
  std::promise<int> listenerPort;
  const test::ScriptedServer server([&](test::Peer& client) {
    client.readUntil("\r\n\r\n");
    client.write(test::TunnelPeer::kAnswerHead);
    test::TunnelPeer tunnel(client);
    tunnel.authenticate();
    listenerPort.set_value(tunnel.requestListener());
    tunnel.send("raise-rp", tunnel.nextMessage().properties);
    sourceOrSink(client, direction, frames);
  });
  const test::TlsFront front(server.port());
  const broker::Tunnel tunnel({true, "127.0.0.1", front.port()}, "id", false);
  const auto port = static_cast<uint16_t>(listenerPort.get_future().get());
  const SslConnection local = broker::connectTo({false, "127.0.0.1", port}, {});
  return secondsPerBatch(*local.socket, direction);
}

}  // namespace

int main() {
  const test::TrustedAuthority trusted;
  bench::reportAtLeast("broker: tunnel throughput down / plain TLS",
                       plainSeconds(Direction::Down) / tunnelSeconds(Direction::Down), 0.334);
  bench::reportAtLeast("broker: tunnel throughput up / plain TLS",
                       plainSeconds(Direction::Up) / tunnelSeconds(Direction::Up), 0.334);
}
