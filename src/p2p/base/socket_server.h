// Waits for every descriptor of one thread at once and hands out the events.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/fd.h"

namespace zerb::p2p {

enum DispatcherEvent : uint32_t {
  kEventRead = 0x01,
  kEventWrite = 0x02,
  kEventConnect = 0x04,
  kEventClose = 0x08,  // delivered without being requested
  kEventAccept = 0x10,
};

// Something with a descriptor to watch. While it requests no event it gets none.
class Dispatcher {
 public:
  virtual ~Dispatcher() = default;

  virtual int GetDescriptor() const = 0;
  virtual uint32_t GetRequestedEvents() const = 0;
  // Whether a readable descriptor has in fact reached its end.
  virtual bool IsDescriptorClosed() const { return false; }
  virtual void OnEvent(uint32_t events, int error) = 0;
};

// Another library's event loop, run as part of this one.
class GuestLoop {
 public:
  virtual ~GuestLoop() = default;

  // Appends the descriptors to watch and returns the time by which dispatch() is due regardless.
  virtual Deadline prepare(std::vector<pollfd>& descriptors) = 0;
  // Gets back what prepare() appended.
  virtual void dispatch(std::span<const pollfd> descriptors) = 0;
};

// Only WakeUp may be called from another thread than the one that waits. The server must outlive
// its dispatchers.
class PhysicalSocketServer {
 public:
  // Both may be called from inside a handler. Adding twice changes nothing.
  void Add(Dispatcher* dispatcher);
  void Remove(Dispatcher* dispatcher);
  // Null for none. Not to be changed during a wait.
  void setGuest(GuestLoop* guest) { guest_ = guest; }

  // Returns after one round of events, a wake-up or the deadline; false when polling failed.
  bool Wait(Deadline deadline);
  // Ends the current Wait, or else the next.
  void WakeUp() const { wakeup_.signal(); }

 private:
  Wakeup wakeup_;
  GuestLoop* guest_ = nullptr;
  std::vector<Dispatcher*> dispatchers_;
  // Of the current round: watched_[i] belongs to descriptors_[i], and is null once removed.
  std::vector<Dispatcher*> watched_;
  std::vector<pollfd> descriptors_;
};

// Lets any thread have `handler` run on the server's thread. Signals that come together count as
// one. The handler may destroy the dispatcher.
class EventDispatcher : private Dispatcher {
 public:
  EventDispatcher(PhysicalSocketServer& server, std::function<void()> handler);
  ~EventDispatcher() override;

  void Signal() const { wakeup_.signal(); }

 private:
  int GetDescriptor() const override { return wakeup_.fd(); }
  uint32_t GetRequestedEvents() const override { return kEventRead; }
  void OnEvent(uint32_t events, int error) override;

  PhysicalSocketServer& server_;
  std::function<void()> handler_;
  Wakeup wakeup_;
};

}  // namespace zerb::p2p
