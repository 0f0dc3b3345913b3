// While one exists, no file of this process can grow beyond a size: writes fail as on a full disk.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace zerb::test {

class FullDisk {
 public:
  explicit FullDisk(rlim_t fileSize) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &before_);
    const rlimit limit{fileSize, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() { setrlimit(RLIMIT_FSIZE, &before_); }

 private:
  rlimit before_{};
};

}  // namespace zerb::test
