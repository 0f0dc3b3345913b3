// What the fixtures for real servers have in common. A fixture is ready when its constructor
// returns, keeps its state in a folder of its own and uses loopback only. One that cannot start
// throws std::runtime_error with the server's log, so a missing server fails the test.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace zerb::test {

class Server {
 public:
  virtual ~Server() = default;

  uint16_t port() const { return port_; }
  // "127.0.0.1:PORT".
  std::string address() const;
  const TempDir& dir() const { return dir_; }
  // What the server has logged since it last started.
  std::string log() const;
  // The process that was started last, which may have children in its group.
  pid_t pid() const { return process_->pid(); }

  // Ends the server as a crash would.
  virtual void kill();
  // Starts it again after `kill`, on the same port and with the same state.
  virtual void start();

 protected:
  // A `port` of 0 takes a free one.
  explicit Server(uint16_t port = 0);

  // A command that has the server's folder as its home and working folder, and no way to the
  // user's display or session bus.
  Command confined(std::vector<std::string> argv,
                   std::map<std::string, std::string> env = {}) const;
  // `text` with $DIR, $PORT and each $NAME of `values` filled in.
  std::string expand(std::string text, std::map<std::string, std::string> values = {}) const;
  // Starts the server. Without `ready`, it is ready when it listens on its port.
  void launch(Command command, std::function<bool()> ready = {});
  // Waits for `ready`; throws when `process` ends first or takes too long.
  void awaitReady(Process& process, const std::string& name, const std::function<bool()>& ready);

 private:
  TempDir dir_;
  uint16_t port_;
  Command command_;
  std::function<bool()> ready_;
  std::unique_ptr<Process> process_;
};

}  // namespace zerb::test
