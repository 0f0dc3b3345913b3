// The tunnel's throughput each way, against a plain copy through the same TLS server, and the
// memory that it holds while one end reads nothing.
#include <sys/resource.h>

#include <future>
#include <thread>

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

// Gives `use` the local end of a channel through a tunnel whose server runs `serve` once the
// channel is up.
template <typename Use>
auto throughTunnel(const std::function<void(test::Peer&)>& serve, Use use) {
  std::promise<int> listenerPort;
  const test::ScriptedServer server([&](test::Peer& client) {
    client.readUntil("\r\n\r\n");
    client.write(test::TunnelPeer::kAnswerHead);
    test::TunnelPeer tunnel(client);
    tunnel.authenticate();
    listenerPort.set_value(tunnel.requestListener());
    tunnel.send("raise-rp", tunnel.nextMessage().properties);
    serve(client);
  });
  const test::TlsFront front(server.port());
  const broker::Tunnel tunnel({true, "127.0.0.1", front.port()}, "id", false);
  const auto port = static_cast<uint16_t>(listenerPort.get_future().get());
  const SslConnection local = broker::connectTo({false, "127.0.0.1", port}, {});
  return use(*local.socket);
}

// Frames without a sequence number are never taken for repeats, so one block can go out again.
std::string dataFrames() {
  std::string frames;
  for (int count = 0; count < 25; ++count) {
    frames += "27E6\r\nD;0;0;1;27D8;" + std::string(kFrameData, 'x') + ";\r\n";
  }
  return frames;
}

double tunnelSeconds(Direction direction) {
  const std::string frames = dataFrames();
  return throughTunnel([&](test::Peer& client) { sourceOrSink(client, direction, frames); },
                       [&](SslSocket& local) { return secondsPerBatch(local, direction); });
}

// The server floods a channel that the local program does not read.
void stallLocalReader() {
  const std::string frames = dataFrames();
  throughTunnel([&](test::Peer& client) { sourceOrSink(client, Direction::Down, frames); },
                [](SslSocket&) { std::this_thread::sleep_for(2s); });
}

// The local program floods a channel that the server does not read.
void stallServerReader() {
  std::promise<void> released;
  throughTunnel(
      [&](test::Peer& client) {
        released.get_future().wait();
        while (!client.readSome().empty()) {
        }
      },
      [&](SslSocket& local) {
        const Bytes block(64 * 1024);
        for (size_t offered = 0; offered < 1'000'000'000; offered += block.size()) {
          if (local.SSL_SEND(block, 2s) != IoStatus::Ok) break;
        }
        released.set_value();
      });
}

double peakMemory() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

}  // namespace

int main() {
  const test::TrustedAuthority trusted;
  bench::reportAtLeast("broker: tunnel throughput down / plain TLS",
                       plainSeconds(Direction::Down) / tunnelSeconds(Direction::Down), 0.334);
  bench::reportAtLeast("broker: tunnel throughput up / plain TLS",
                       plainSeconds(Direction::Up) / tunnelSeconds(Direction::Up), 0.334);

  // A tunnel that kept whatever one side could not take yet would grow by gigabytes here.
  const double afterCopies = peakMemory();
  stallLocalReader();
  stallServerReader();
  bench::reportAtMost("broker: peak memory, stalled readers / full copies",
                      peakMemory() / afterCopies, 1.1);
}
