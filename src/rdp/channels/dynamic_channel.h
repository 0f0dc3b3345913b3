// One dynamic virtual channel: the base of the plug-ins that serve them. For the session thread.
#pragma once

#include <functional>

#include "base/bytes.h"

namespace zerb::channels {

// Made when the server creates the channel; destroyed when it closes it or the session ends.
class dynvc_channel {
 public:
  using Sender = std::function<void(ByteSpan)>;

  explicit dynvc_channel(Sender send) : send_(std::move(send)) {}
  virtual ~dynvc_channel() = default;
  dynvc_channel(const dynvc_channel&) = delete;
  dynvc_channel& operator=(const dynvc_channel&) = delete;

  // Takes one whole message. 0, or -1 when it was dropped.
  virtual int handler(ByteReader message) = 0;
  // Once a round of the session loop.
  virtual void poll() {}

  // Sends one message of any length.
  void send(const ByteWriter& message) const { send_(message.span()); }

 protected:
  // The channel's one outgoing buffer, emptied.
  ByteWriter& compose() {
    out_.clear();
    return out_;
  }

 private:
  Sender send_;
  ByteWriter out_;
};

}  // namespace zerb::channels
