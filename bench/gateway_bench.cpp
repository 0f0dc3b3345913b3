// The gateway relay against a plain TLS copy on loopback, in each direction. The peers run in a
// child process, so that only the client's allocations and memory are counted.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

#include "figure.h"
#include "rdp/gateway/relay.h"
#include "support/scripted_gateway.h"
#include "support/tls_stream.h"

namespace zerb {
namespace {

constexpr size_t kPiece = 64 * 1024;
// 512 pieces of 64 KiB make each copy 32 MiB.
constexpr size_t kPieces = 512;
constexpr double kMiB = 1024 * 1024;
constexpr std::string_view kUpload = "u";
constexpr std::string_view kDownload = "d";

struct Ports {
  uint16_t gateway = 0;
  uint16_t computer = 0;
  uint16_t plainTls = 0;
};

// Takes or gives a copy's worth of bytes for each command.
template <typename Stream>
void serveCopies(Stream& stream) {
  const std::string piece(kPiece, 'x');
  // An empty read means that the client has closed the connection, which ends the loop.
  for (std::string command; !(command = stream.read(1)).empty();) {
    for (size_t i = 0; i < kPieces; ++i) {
      if (command == kUpload ? stream.read(kPiece).empty() : !stream.write(piece)) return;
    }
    // The echoed byte closes a copy. For an upload it proves that the server has read all 32 MiB,
    // and not just that the bytes fit into buffers on the way.
    stream.write(command);
  }
}

// The child's whole life: start the three servers, send their ports to the parent as six bytes,
// then keep them up until the parent is done.
void runPeers(int parent) {
  const test::Certificate certificate = test::testAuthority().issue();
  const test::ScriptedGateway gateway({.shuffleRecords = false, .checkSignatures = false});
  const test::ScriptedServer computer(serveCopies<test::Peer>);
  const test::ScriptedServer plainTls([&](test::Peer& peer) {
    test::TlsStream stream(peer, certificate);
    serveCopies(stream);
  });
  ByteWriter ports;
  ports.u16le(gateway.port()).u16le(computer.port()).u16le(plainTls.port());
  sendAll(parent, ports.span(), 30s);
  // The parent never writes to this socket, so it becomes readable only when the parent closes its
  // end or dies.
  waitReady(parent, POLLIN, Deadline::never());
}

void require(IoStatus status) {
  if (status != IoStatus::Ok) throw std::runtime_error("the copy failed");
}

// Kept apart from the sending of the command, because the stalled-reader test sends that itself
// and calls this later to drain the reply.
void transfer(SslSocket& socket, std::string_view command) {
  // Static, so that the buffer is allocated once and does not show up in the steady-state count.
  static Bytes piece(kPiece);
  for (size_t i = 0; i < kPieces; ++i) {
    require(command == kUpload ? socket.SSL_SEND(piece, 60s) : socket.recvExact(piece, 60s));
  }
  require(socket.recvExact(std::span(piece).first(1), 60s));
}

void copy(SslSocket& socket, std::string_view command) {
  require(socket.SSL_SEND(asBytes(command), 60s));
  transfer(socket, command);
}

// The first two fields of statm are total and resident size in pages: 2560 resident pages of 4096
// bytes give 10 MiB.
double residentMiB() {
  double total = 0;
  double resident = 0;
  std::ifstream("/proc/self/statm") >> total >> resident;
  return resident * static_cast<double>(getpagesize()) / kMiB;
}

void measure(const Ports& ports) {
  // Accepts whatever trust question the test certificates raise, since nobody is there to answer
  // one.
  trust::setAsker([](const auto& question) { question->answer(true); });
  const SslConnection plain = MOCANA_SSL_CONNECTION({.peer = {"localhost", ports.plainTls}}, 30s);
  gateway::tsgw_session relay({{"localhost", ports.gateway},
                               "localhost:" + std::to_string(ports.gateway),
                               "user",
                               "secret",
                               "WORK",
                               "localhost",
                               ports.computer});
  SslSocket relayed(relay.open_tsgw(nullptr));

  for (const std::string_view command : {kDownload, kUpload}) {
    const double baseline = bench::secondsPerCall([&] { copy(*plain.socket, command); });
    const double seconds = bench::secondsPerCall([&] { copy(relayed, command); });
    const std::string direction = command == kUpload ? "upload" : "download";
    // The ratio is baseline time over relay time, so 0.25 lets the relay take four times as long
    // as plain TLS.
    bench::reportAtLeast("gateway " + direction + " / plain TLS", baseline / seconds, 0.25);
  }

  // This must follow the timed copies, by which time buffers have grown to their size. From then
  // on one copy each way may not allocate at all.
  const uint64_t allocations = bench::allocationCount();
  copy(relayed, kDownload);
  copy(relayed, kUpload);
  bench::reportAtMost("gateway allocations in steady state",
                      static_cast<double>(bench::allocationCount() - allocations), 0);

  const double before = residentMiB();
  // Asks for 32 MiB and then reads nothing for a second. The limit of 0.05 lets the client's
  // memory grow by 1.6 MiB meanwhile.
  require(relayed.SSL_SEND(asBytes(kDownload), 60s));
  std::this_thread::sleep_for(1s);
  bench::reportAtMost("gateway memory held / bytes offered to a stalled reader",
                      (residentMiB() - before) / (kPieces * kPiece / kMiB), 0.05);
  transfer(relayed, kDownload);
}

}  // namespace
}  // namespace zerb

int main() {
  using namespace zerb;
  auto [ours, theirs] = socketPair();
  // Only the calling thread survives in a forked child, so this comes before either side starts
  // servers or connections.
  const pid_t child = fork();
  if (child == 0) {
    // If the child kept its copy of the parent's end, it would never see that end close and would
    // wait forever.
    ours.reset();
    runPeers(theirs.get());
    return 0;
  }
  // With this copy closed, a child that dies early ends the read below at once.
  theirs.reset();
  std::array<uint8_t, 6> announced{};
  require(recvExact(ours.get(), announced, 60s));
  ByteReader ports(announced);
  // Braced initializers are evaluated left to right, so the three reads match the order in which
  // runPeers wrote the ports.
  measure({ports.u16le(), ports.u16le(), ports.u16le()});
  // This releases the child from its wait, so it must come before waitpid, or both processes would
  // wait for each other.
  ours.reset();
  waitpid(child, nullptr, 0);
}
