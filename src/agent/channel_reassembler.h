// The receiving end of a peer-to-peer channel. The network thread feeds it the stream in pieces of
// any size; a thread of its own hands whole messages to the receiver, one at a time and in order.
//
// Whoever opens the channel calls `reset`, opens it (data may arrive meanwhile, and is held), and
// then calls `setConnectionId`; and `reset` again when the channel has closed.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "agent/message_framer.h"

namespace zerb {

class ChannelReassembler {
 public:
  static constexpr std::size_t kCapacity = 64;

  // `receiver` gets header and body as one block. It must not feed or reset this channel.
  explicit ChannelReassembler(std::function<void(ByteSpan)> receiver);
  ~ChannelReassembler();

  // Takes the next piece of the stream, from one thread at a time. No message is ever dropped for
  // lack of room: while kCapacity messages wait, this call waits too, unless flow control is set.
  void handleData(ByteSpan piece);

  // For a feeder that must not block, because the receiver's replies need its thread.
  // `setReading(false)` asks it to feed nothing more after the current piece, and
  // `setReading(true)` to go on. The calls alternate and come from any thread; they must not
  // block, nor call back into this object.
  void setFlowControl(std::function<void(bool reading)> setReading);

  // Delivery starts once the id is 0 or more.
  void setConnectionId(int id);
  int connectionId() const;

  // Drops what is queued or half received, releases a waiting feeder, stops and joins the thread,
  // and sets the connection id to -1. Any thread but the receiver's.
  void reset();

 private:
  void deliverMessages(unsigned resets);
  void requestReading(bool reading);

  const std::function<void(ByteSpan)> receiver_;
  std::mutex threadMutex_;  // orders the starting and joining of `thread_`
  std::thread thread_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  MessageFramer framer_;
  std::deque<Bytes> queue_;
  std::function<void(bool)> setReading_;
  bool reading_ = true;
  int connectionId_ = -1;
  unsigned resetCount_ = 0;
};

}  // namespace zerb
