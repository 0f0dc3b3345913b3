#include "support/relay_service.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <map>
#include <random>
#include <stdexcept>

#include "support/ports.h"

namespace zerb::test {
namespace {

using RealClock = std::chrono::steady_clock;

constexpr auto kOvertakenBy = std::chrono::milliseconds(2);

sockaddr_in loopback(uint16_t port) {
  return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
}

UniqueFd datagramSocket(uint16_t port) {
  UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const sockaddr_in address = loopback(port);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("Cannot bind a datagram socket");
  const int roomy = 4 * 1024 * 1024;
  ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVBUF, &roomy, sizeof roomy);
  return socket;
}

struct Datagram {
  int socket = -1;
  uint16_t port = 0;  // where it came from, and later where it goes
  std::string bytes;
};

std::optional<Datagram> receive(int socket) {
  char bytes[2048];
  sockaddr_in from{};
  socklen_t length = sizeof from;
  const ssize_t count =
      ::recvfrom(socket, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&from), &length);
  if (count < 0) return std::nullopt;
  return Datagram{socket, ntohs(from.sin_port), std::string(bytes, count)};
}

// Sends what is due, and returns how long the next has to wait.
timespec sendDue(std::multimap<RealClock::time_point, Datagram>& underWay) {
  for (; !underWay.empty(); underWay.erase(underWay.begin())) {
    const auto& [due, datagram] = *underWay.begin();
    if (const long wait = (due - RealClock::now()) / 1ns; wait > 0)
      return {wait / 1'000'000'000, wait % 1'000'000'000};
    const sockaddr_in to = loopback(datagram.port);
    ::sendto(datagram.socket, datagram.bytes.data(), datagram.bytes.size(), 0,
             reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  return {.tv_sec = 60};
}

NginxOptions hostOptions(uint16_t turnPort) {
  return {.tls = true,
          .directives = std::string("location = /relay/credentials {") +
                        "if ($http_authorization != 'Bearer " + RelayService::kToken +
                        "') { return 403; } return 200 'port=" + std::to_string(turnPort) +
                        "\\nusername=" + TurnServer::kUser +
                        "\\npassword=" + TurnServer::kPassword + "\\n'; }"};
}

}  // namespace

DatagramLink::DatagramLink(uint16_t targetPort)
    : targetPort_(targetPort),
      port_(freePort()),
      socket_(datagramSocket(port_)),
      thread_("link", [this](const StopSignal& stop) { run(stop); }) {}

void DatagramLink::setQuality(const LinkQuality& quality) {
  const std::lock_guard lock(mutex_);
  quality_ = quality;
}

std::string DatagramLink::traffic() const {
  const std::lock_guard lock(mutex_);
  return traffic_;
}

void DatagramLink::run(const StopSignal& stop) {
  // Each sender gets a socket of its own towards the target, as behind a NAT.
  std::map<uint16_t, UniqueFd> socketOfSender;
  std::multimap<RealClock::time_point, Datagram> underWay;
  std::mt19937 random(1);
  const auto happens = [&](double share) { return std::bernoulli_distribution(share)(random); };
  const auto pass = [&](Datagram datagram) {
    const std::lock_guard lock(mutex_);
    traffic_ += datagram.bytes;
    if (happens(quality_.loss)) return;
    const auto delay = quality_.delay + (happens(quality_.reordering) ? kOvertakenBy : 0ms);
    underWay.emplace(RealClock::now() + delay, std::move(datagram));
  };

  while (!stop.requested()) {
    std::vector<pollfd> sockets{{stop.fd(), POLLIN, 0}, {socket_.get(), POLLIN, 0}};
    for (const auto& [sender, socket] : socketOfSender)
      sockets.push_back({socket.get(), POLLIN, 0});
    const timespec wait = sendDue(underWay);
    ::ppoll(sockets.data(), sockets.size(), &wait, nullptr);

    while (const std::optional<Datagram> outward = receive(socket_.get())) {
      UniqueFd& socket = socketOfSender[outward->port];
      if (!socket) socket = datagramSocket(0);
      pass({socket.get(), targetPort_, outward->bytes});
    }
    for (const auto& [sender, socket] : socketOfSender)
      while (const std::optional<Datagram> back = receive(socket.get()))
        pass({socket_.get(), sender, back->bytes});
  }
}

RelayService::RelayService() : link_(turn_.port()), host_(hostOptions(link_.port())) {}

std::string RelayService::jingleInfo() const {
  return "<stun><server host='127.0.0.1' udp='" + std::to_string(turn_.port()) +
         "'/></stun><relay><token>" + kToken + "</token><server host='" + host_.address() +
         "'/></relay>";
}

}  // namespace zerb::test
