// Child processes that never outlive the test, and what a test may leak of its own process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/wait.h"

namespace zerb::test {

struct Command {
  // The program, looked up in PATH and the sbin folders, and its arguments.
  std::vector<std::string> argv;
  // Laid over the test's own environment. An empty value removes the variable.
  std::map<std::string, std::string> env = {};
  // The working folder; empty keeps the test's.
  std::string folder = {};
  // What the program reads on its standard input.
  std::string input = {};
};

// A running program. It and everything it forks are killed when this object goes, and also when
// the test crashes or is killed.
class Process {
 public:
  // Throws std::runtime_error when the program is not installed.
  explicit Process(const Command& command);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // The exit code (128 + N after signal N), or nothing when it still runs after `limit`.
  std::optional<int> wait(std::chrono::milliseconds limit = kPatience);
  // Signals the program itself, not its children.
  void signal(int number);
  // Kills the program and its children, and waits for the program.
  void kill();
  // Its standard output and standard error so far.
  std::string output() const;

 private:
  TempDir scratch_;
  int lifeline_ = -1;
  pid_t guardian_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
};

// Runs a program to its end and returns its output. Throws std::runtime_error, with that output,
// unless it exits with 0.
std::string run(const Command& command);

// The threads and the open descriptors of the test's own process, for finding leaks.
int threadCount();
int descriptorCount();

}  // namespace zerb::test
