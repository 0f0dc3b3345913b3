// What the connection core needs of the virtual channels. Every call is made on the session thread.
#pragma once

#include <poll.h>

#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace zerb {

inline constexpr size_t kMaxStaticChannels = 31;

struct ChannelDefinition {
  std::string name;  // at most eight bytes
  uint32_t options = 0;
};

class ChannelLayer {
 public:
  virtual ~ChannelLayer() = default;

  // The channels to announce, at most kMaxStaticChannels. They are joined in this order.
  virtual std::vector<ChannelDefinition> definitions() const = 0;

  // Once they are joined: one MCS id for each definition, 0 where the server gave none.
  virtual void setChannelIds(std::span<const uint16_t> ids) = 0;

  // A decrypted PDU for any channel but the I/O channel, from its channel header on. The result
  // is not used: a bad message is dropped and the session goes on.
  virtual int vchannel_handler(ByteReader pdu, uint16_t channelId) = 0;

  // Before each wait: appends the descriptors that shall end it, such as a Wakeup that other
  // threads signal when they queue data. A wait lasts 50 ms at most.
  virtual void addPollDescriptors(std::vector<pollfd>& descriptors) = 0;

  // After each wait, with those same descriptors and their results.
  virtual void vchannel_poll(std::span<const pollfd> descriptors) = 0;

  // While this holds, the loop also waits for the socket to become writable, and then calls
  // vchannel_data_send once a round. It starts doing so when the session has been activated.
  virtual bool hasQueuedData() const = 0;

  // Sends one queued PDU with rdp_session::sendOnChannel. 0 when one was sent, otherwise -1.
  virtual int vchannel_data_send() = 0;
};

}  // namespace zerb
