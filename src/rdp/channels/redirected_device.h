// Serves the server's requests to one device, and completes those that had to wait.
#pragma once

#include <poll.h>

#include <functional>
#include <optional>
#include <set>

#include "rdp/channels/device_backend.h"

namespace zerb::channels {

struct IoRequest {
  uint32_t fileId = 0;
  uint32_t completionId = 0;
  uint32_t major = 0;
  uint32_t minor = 0;
  ByteReader parameters;
};

struct IoCompletion {
  DeviceStatus status = kStatusSuccess;
  uint32_t result = 0;
  ByteSpan reply = {};
};

class RedirectedDevice {
 public:
  using Responder = std::function<void(uint32_t completionId, const IoCompletion&)>;

  // Without a backend every request is refused.
  RedirectedDevice(rdpdr_device device, DeviceBackend* backend, Responder respond)
      : device_(std::move(device)), backend_(backend), respond_(std::move(respond)) {}

  rdpdr_device& record() { return device_; }

  void serve(IoRequest request);

  // The descriptors on which requests wait, and the same after the wait.
  void addPollDescriptors(std::vector<pollfd>& descriptors) const;
  void completePending(std::span<const pollfd> descriptors);

 private:
  struct Pending {
    int handle = 0;
    uint32_t completionId = 0;
    uint32_t length = 0;
  };
  // Nothing when the completion comes later, or never.
  using Answer = std::optional<IoCompletion>;

  Answer dispatch(IoRequest& request);
  Answer create(IoRequest& request);
  Answer close();
  Answer read(IoRequest& request);
  Answer write(IoRequest& request);
  Answer control(IoRequest& request);
  Answer serveDisk(IoRequest& request);
  Answer controlDirectory(IoRequest& request);
  IoCompletion queryDirectory(ByteReader& in);
  IoCompletion replyWith(DeviceStatus status, size_t capacity) const;
  IoCompletion readPending(const Pending& pending);

  bool rdpdr_check_handle(uint32_t fileId);
  void rdpdr_abort_io(DeviceStatus status);
  void rdpdr_check_notify();
  void complete(std::optional<Pending>& pending, const IoCompletion& completion);

  rdpdr_device device_;
  DeviceBackend* backend_;
  Responder respond_;
  // What the backend has opened. No other file id from the server is ever taken for a handle.
  std::set<int> openHandles_;
  std::optional<Pending> pendingRead_;
  std::optional<Pending> pendingWrite_;
  std::optional<Pending> pendingControl_;
  std::optional<Pending> pendingNotify_;
  Bytes readBuffer_;
  ByteWriter reply_;
};

}  // namespace zerb::channels
