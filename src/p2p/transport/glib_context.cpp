#include "p2p/transport/glib_context.h"

#include <glib.h>

namespace zerb::p2p {

// What GLib wants handed back after the poll.
struct GlibContext::Round {
  int priority = 0;
  std::vector<GPollFD> descriptors;
};

GlibContext::GlibContext(PhysicalSocketServer& server)
    : server_(server), context_(g_main_context_new()), round_(std::make_unique<Round>()) {
  g_main_context_push_thread_default(context_);
  server_.setGuest(this);
}

GlibContext::~GlibContext() {
  server_.setGuest(nullptr);
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

void GlibContext::runOnce(Deadline deadline) {
  std::vector<pollfd> descriptors;
  deadline = std::min(deadline, prepare(descriptors));
  pollUntil(descriptors, deadline);
  dispatch(descriptors);
}

Deadline GlibContext::prepare(std::vector<pollfd>& descriptors) {
  g_main_context_prepare(context_, &round_->priority);
  std::vector<GPollFD>& wanted = round_->descriptors;
  int timeoutMs = -1;
  for (int room = -1; room < std::ssize(wanted);) {
    room = static_cast<int>(wanted.size());
    wanted.resize(
        g_main_context_query(context_, round_->priority, &timeoutMs, wanted.data(), room));
  }
  for (const GPollFD& descriptor : wanted)
    descriptors.push_back({descriptor.fd, static_cast<short>(descriptor.events), 0});
  return timeoutMs < 0 ? Deadline::never() : Deadline(std::chrono::milliseconds(timeoutMs));
}

void GlibContext::dispatch(std::span<const pollfd> descriptors) {
  std::vector<GPollFD>& polled = round_->descriptors;
  for (size_t i = 0; i < polled.size(); ++i) polled[i].revents = descriptors[i].revents;
  if (g_main_context_check(context_, round_->priority, polled.data(),
                           static_cast<int>(polled.size())))
    g_main_context_dispatch(context_);
}

}  // namespace zerb::p2p
