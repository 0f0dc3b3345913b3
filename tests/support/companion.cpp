/*
 * Runs the companion as a child process, with its settings passed as key=value arguments, and
 * learns what it does from the lines it prints. The constructor returns once an "address" line has
 * come. The lists and the connection count are read from the log afresh at each call, so they can
 * grow between two calls.
 */
#include "support/companion.h"

#include <csignal>
#include <sstream>
#include <stdexcept>

#include "support/paths.h"

namespace zerb::test {
namespace {

Command commandFor(const XmppServer& server, const CompanionOptions& options) {
  const auto announced = [](uint16_t port) { return port != 0 ? std::to_string(port) : ""; };
  Command command{
      .argv = {buildPath("tests/companion"), "server=" + std::to_string(server.port()),
               "user=" + options.user, "password=" + options.password, "name=" + options.name,
               "mac=" + options.mac, "version=" + options.version,
               "rdp=" + announced(options.rdpPort), "vnc=" + announced(options.vncPort),
               "compress=" + std::to_string(options.compression),
               "relay-only=" + std::to_string(options.relayOnly)},
      .env = {{"SSL_CERT_FILE", testAuthority().certFile()}}};
  for (const auto& [name, port] : options.channels)
    command.argv.push_back("channel:" + name + "=" + std::to_string(port));
  return command;
}

}  // namespace

Companion::Companion(const XmppServer& server, const CompanionOptions& options)
    : process_(commandFor(server, options)) {
  const auto announced = [this] { return !reports("address").empty(); };
  // An early exit ends the wait at once. The second test of `announced()` tells that case, or a
  // timeout, from success.
  if (!waitUntil([&] { return announced() || !process_.running(); }) || !announced())
    throw std::runtime_error("The companion did not sign in:\n" + log());
  address_ = reports("address").front();
}

std::vector<std::string> Companion::reports(const std::string& kind) const {
  std::vector<std::string> found;
  std::istringstream lines(log());
  // The last line counts only once its newline is there, so a half-written address is never
  // returned.
  for (std::string line; std::getline(lines, line) && !lines.eof();)
    if (line.starts_with(kind + " ")) found.push_back(line.substr(kind.size() + 1));
  return found;
}

int Companion::openConnections() const {
  // Counted first, so a connection that closes between the reads cannot push the result too low.
  // Two desktops, one channel and one "closed" line give 2.
  const auto closed = std::ssize(reports("closed"));
  return static_cast<int>(std::ssize(desktopsOpened()) + std::ssize(channelsOpened()) - closed);
}

void Companion::leave() {
  process_.signal(SIGTERM);
  if (process_.wait() != 0) throw std::runtime_error("The companion did not leave:\n" + log());
}

}  // namespace zerb::test
