/*
 * Starts programs with posix_spawn, gathers their output in a scratch file and ends them with the
 * test. The spawn helper looks up the program, builds its environment and sets up its descriptors,
 * signals and process group; a Process calls it twice, for a guardian and then for the program
 * itself. The program's exit code is collected once, by running or kill, and kept in exitCode_,
 * because an ended process can be waited for only once. The destructor and the constructor's
 * failure path share kill, so it must cope with half-built objects.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace zerb::test {
namespace {

std::string searchPath() {
  const char* path = getenv("PATH");
  return std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
}

std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  std::istringstream folders(searchPath());
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(name + " is not installed; ./dev test installs it");
}

std::vector<std::string> environmentFor(const Command& command) {
  std::map<std::string, std::string> changes = command.env;
  changes.try_emplace("PATH", searchPath());
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    // A changed variable is left out here even when its new value is empty. The loop below then
    // does not add it, which removes it.
    if (!changes.contains(text.substr(0, text.find('=')))) result.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (!value.empty()) result.push_back(name + "=" + value);
  }
  return result;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts `command` in process group `group`, or in a new one for 0.
pid_t spawn(const Command& command, int input, const std::string& outputFile, pid_t group) {
  const std::string program = findProgram(command.argv.at(0));
  std::vector<std::string> argv = command.argv;
  std::vector<std::string> env = environmentFor(command);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The actions run in this order. The output file is opened before the folder changes, so a
  // relative name still means the test's folder, and descriptors from 3 upwards are closed after
  // the input has been duplicated.
  posix_spawn_file_actions_adddup2(&files, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outputFile.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
  if (!command.folder.empty()) posix_spawn_file_actions_addchdir_np(&files, command.folder.c_str());

  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, group);
  // Blocked and ignored signals would otherwise be inherited by the child.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &files, &attributes, pointersTo(argv).data(),
                                pointersTo(env).data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (error != 0) throw std::runtime_error("cannot start " + program + ": " + strerror(error));
  return pid;
}

int decodeStatus(int status) {
  // A program killed by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return decodeStatus(status);
}

int entriesIn(const char* folder) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

// A guardian leads the child's process group and reads a pipe that only the test can write to.
// However the test ends, the pipe closes and the guardian kills the group, grandchildren included.
Process::Process(const Command& command) {
  const int input = open(scratch_.write("input", command.input).c_str(), O_RDONLY | O_CLOEXEC);
  int ends[2];
  if (input < 0 || pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("out of descriptors");
  lifeline_ = ends[1];
  try {
    // The guardian goes first because its pid becomes the group that the program joins. Both pipe
    // ends close on exec, so neither child keeps a write end that would hold the pipe open.
    guardian_ = spawn({{"/bin/sh", "-c", "read line; kill -KILL 0"}}, ends[0], "/dev/null", 0);
    pid_ = spawn(command, input, scratch_.file("output"), guardian_);
  } catch (...) {
    // The destructor does not run when the constructor throws, so the cleanup happens here.
    close(ends[0]);
    close(input);
    kill();
    throw;
  }
  close(ends[0]);
  close(input);
}

Process::~Process() {
  kill();
}

bool Process::running() {
  int status = 0;
  if (!exitCode_ && waitpid(pid_, &status, WNOHANG) == pid_) exitCode_ = decodeStatus(status);
  return !exitCode_;
}

std::optional<int> Process::wait(std::chrono::milliseconds limit) {
  if (!waitUntil([this] { return !running(); }, limit)) return std::nullopt;
  return exitCode_;
}

void Process::signal(int number) {
  // Once the program has been waited for, its pid may belong to another process, hence the check.
  if (running()) ::kill(pid_, number);
}

void Process::kill() {
  // A second call, such as the destructor's after an explicit kill, does nothing.
  if (lifeline_ < 0) return;
  if (guardian_ > 0) {
    ::kill(-guardian_, SIGKILL);
    reap(guardian_);
  }
  if (pid_ > 0 && !exitCode_) {
    ::kill(pid_, SIGKILL);  // It may have left the group.
    exitCode_ = reap(pid_);
  }
  close(lifeline_);
  lifeline_ = -1;
}

std::string Process::output() const {
  return readFile(scratch_.file("output"));
}

std::string run(const Command& command) {
  Process process(command);
  // A timeout gives an empty optional, which also differs from 0 and so counts as a failure.
  if (process.wait(kPatience * 4) != 0) {
    throw std::runtime_error(command.argv[0] + " failed:\n" + process.output());
  }
  return process.output();
}

int threadCount() {
  return entriesIn("/proc/self/task");
}

int descriptorCount() {
  // The count includes the descriptor that reads the folder, so compare two counts instead of
  // relying on one.
  return entriesIn("/proc/self/fd");
}

}  // namespace zerb::test
