// The GLib context on which the ICE agents run, driven by the library's own loop so that they
// share its thread.
#pragma once

#include <memory>
#include <vector>

#include "p2p/base/socket_server.h"

using GMainContext = struct _GMainContext;

namespace zerb::p2p {

// Made, used and destroyed on the server's thread, whose default context it is meanwhile.
class GlibContext : private GuestLoop {
 public:
  explicit GlibContext(PhysicalSocketServer& server);
  ~GlibContext() override;
  GlibContext(const GlibContext&) = delete;
  GlibContext& operator=(const GlibContext&) = delete;

  GMainContext* get() const { return context_; }
  // Serves this context alone for one round.
  void runOnce(Deadline deadline);

 private:
  Deadline prepare(std::vector<pollfd>& descriptors) override;
  void dispatch(std::span<const pollfd> descriptors) override;

  struct Round;

  PhysicalSocketServer& server_;
  GMainContext* context_;
  std::unique_ptr<Round> round_;
};

}  // namespace zerb::p2p
