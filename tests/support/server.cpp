/*
 * Runs a real server program as a child process in a temporary folder. A derived fixture builds a
 * command with `confined` and `expand` and passes it to `launch`, which keeps the command and the
 * readiness check. `start` can therefore repeat the same launch after `kill`, and `awaitReady`
 * decides whether it worked.
 */
#include "support/server.h"

#include <stdexcept>

#include "support/ports.h"

namespace zerb::test {

Server::Server(uint16_t port) : port_(port != 0 ? port : freePort()) {}

std::string Server::address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

std::string Server::log() const {
  return (process_ ? process_->output() : "") + readFile(dir_.file("server.log"));
}

void Server::kill() {
  process_->kill();
  // A forked child may hold the listening socket for a moment longer.
  std::ignore = waitUntil([this] { return !isListening(port_); });
}

void Server::start() {
  std::filesystem::remove(dir_.file("server.log"));
  process_ = std::make_unique<Process>(command_);
  awaitReady(*process_, command_.argv[0], ready_);
}

Command Server::confined(std::vector<std::string> argv,
                         std::map<std::string, std::string> env) const {
  // `insert` leaves existing keys alone, so a value from the caller wins over the default here, as
  // the bus address of `SecretService` does.
  env.insert({{"HOME", dir_.path()},
              {"XDG_RUNTIME_DIR", dir_.path()},
              {"XDG_CONFIG_HOME", ""},
              {"XDG_DATA_HOME", ""},
              {"XDG_CACHE_HOME", ""},
              {"DISPLAY", ""},
              {"WAYLAND_DISPLAY", ""},
              {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}});
  return {.argv = std::move(argv), .env = std::move(env), .folder = dir_.path()};
}

std::string Server::expand(std::string text, std::map<std::string, std::string> values) const {
  values.insert({{"DIR", dir_.path()}, {"PORT", std::to_string(port_)}});
  for (const auto& [name, value] : values) {
    const std::string mark = "$" + name;
    // The search goes on behind the inserted value, so a value that contains its own mark cannot
    // loop forever. For port 5901, `$PORT` becomes `5901` and `at` moves on by 4.
    for (size_t at = 0; (at = text.find(mark, at)) != std::string::npos; at += value.size()) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

void Server::launch(Command command, std::function<bool()> ready) {
  command_ = std::move(command);
  ready_ = std::move(ready);
  if (!ready_) ready_ = [this] { return isListening(port_); };
  // The qualified call bypasses an override of `start` in a derived class.
  Server::start();
}

void Server::awaitReady(Process& process, const std::string& name,
                        const std::function<bool()>& ready) {
  // A process that dies ends the wait at once. The second check of `running` tells that case from
  // success, and also rejects a `ready` that holds although the process is gone.
  if (waitUntil([&] { return !process.running() || ready(); }) && process.running()) return;
  throw std::runtime_error(name + " did not start:\n" + process.output() +
                           readFile(dir_.file("server.log")));
}

}  // namespace zerb::test
