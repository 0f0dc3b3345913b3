/*
 * Creates temporary folders and the files in them, and changes environment variables for a scope.
 * Both classes undo their work in the destructor: `TempDir` removes its folder, and `ScopedEnv`
 * puts back the value it saved.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zerb::test {
namespace {

// An absent value removes the variable, which differs from setting it to an empty string.
void applyEnv(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace

// Always under /tmp, and short: servers put Unix sockets here, whose paths hold 107 bytes at most.
TempDir::TempDir() : path_("/tmp/zerb-XXXXXX") {
  // `mkdtemp` replaces the X characters in place, so `path_` holds the real name afterwards.
  if (!mkdtemp(path_.data())) throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code reports a failure without throwing, as a destructor must.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string TempDir::write(std::string_view name, std::string_view content) const {
  const std::filesystem::path target = file(name);
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary);
  // The flush brings a write error out here; the stream's destructor would swallow it.
  if (!(out << content).flush()) throw std::runtime_error("cannot write " + target.string());
  return target;
}

std::string readFile(const std::filesystem::path& path) {
  std::ostringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  return std::move(content).str();
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // The old value is copied first, because changing the variable may invalidate the pointer from
  // `getenv`.
  if (const char* old = getenv(name_.c_str())) old_ = old;
  applyEnv(name_, value);
}

ScopedEnv::~ScopedEnv() {
  applyEnv(name_, old_);
}

}  // namespace zerb::test
