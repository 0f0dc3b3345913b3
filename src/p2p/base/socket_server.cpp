#include "p2p/base/socket_server.h"

#include <algorithm>
#include <cerrno>

#include "base/log.h"
#include "base/socket.h"
#include "base/text.h"

namespace zerb::p2p {
namespace {

short pollFlags(uint32_t requested) {
  short flags = 0;
  if (requested & (kEventRead | kEventAccept)) flags |= POLLIN;
  if (requested & (kEventWrite | kEventConnect)) flags |= POLLOUT;
  return flags;
}

uint32_t eventsOf(const Dispatcher& dispatcher, short ready, int error) {
  const uint32_t requested = dispatcher.GetRequestedEvents();
  if (requested & kEventAccept) return kEventAccept;
  if (error != 0) return kEventClose;
  uint32_t events = 0;
  if (ready & (POLLIN | POLLHUP))
    events |= dispatcher.IsDescriptorClosed() ? kEventClose : kEventRead;
  if (ready & POLLOUT) events |= (requested & kEventConnect) ? kEventConnect : kEventWrite;
  return events;
}

}  // namespace

void PhysicalSocketServer::Add(Dispatcher* dispatcher) {
  if (std::find(dispatchers_.begin(), dispatchers_.end(), dispatcher) == dispatchers_.end())
    dispatchers_.push_back(dispatcher);
}

void PhysicalSocketServer::Remove(Dispatcher* dispatcher) {
  std::erase(dispatchers_, dispatcher);
  std::replace(watched_.begin(), watched_.end(), dispatcher, static_cast<Dispatcher*>(nullptr));
}

bool PhysicalSocketServer::Wait(Deadline deadline) {
  watched_.clear();
  descriptors_.clear();
  for (Dispatcher* dispatcher : dispatchers_) {
    const short flags = pollFlags(dispatcher->GetRequestedEvents());
    if (flags == 0) continue;
    watched_.push_back(dispatcher);
    descriptors_.push_back({dispatcher->GetDescriptor(), flags, 0});
  }
  const size_t wakeupIndex = descriptors_.size();
  descriptors_.push_back({wakeup_.fd(), POLLIN, 0});
  if (guest_) deadline = std::min(deadline, guest_->prepare(descriptors_));

  if (pollUntil(descriptors_, deadline) < 0) {
    logWarning("poll: %s", errorText(errno).c_str());
    return false;
  }

  if (descriptors_[wakeupIndex].revents) wakeup_.drain();
  if (guest_) guest_->dispatch(std::span(descriptors_).subspan(wakeupIndex + 1));
  for (size_t i = 0; i < watched_.size(); ++i) {
    const pollfd& polled = descriptors_[i];
    if (!watched_[i] || polled.revents == 0 || watched_[i]->GetDescriptor() != polled.fd) continue;
    const int error = (polled.revents & POLLERR) ? pendingSocketError(polled.fd) : 0;
    if (const uint32_t events = eventsOf(*watched_[i], polled.revents, error))
      watched_[i]->OnEvent(events, error);
  }
  return true;
}

EventDispatcher::EventDispatcher(PhysicalSocketServer& server, std::function<void()> handler)
    : server_(server), handler_(std::move(handler)) {
  server_.Add(this);
}

EventDispatcher::~EventDispatcher() {
  server_.Remove(this);
}

void EventDispatcher::OnEvent(uint32_t, int) {
  wakeup_.drain();
  const std::function<void()> handler = handler_;
  handler();
}

}  // namespace zerb::p2p
