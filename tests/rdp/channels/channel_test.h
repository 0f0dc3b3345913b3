// The virtual channels of a session without a connection: a test plays the server's part.
#pragma once

#include <gmock/gmock.h>

#include "desktop/connect_settings.h"
#include "desktop/error_log.h"
#include "rdp/channels/virtual_channels.h"

namespace zerb::test {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

inline Bytes hex(std::string_view digits) {
  return fromHex(digits).value();
}

inline Bytes operator+(Bytes front, ByteSpan back) {
  append(front, back);
  return front;
}

// Bytes that differ from their neighbours, so that a misplaced piece shows.
inline Bytes pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i % 251);
  return bytes;
}

struct Chunk {
  std::string channel;
  uint32_t totalLength = 0;
  uint32_t flags = 0;
  Bytes data;
};

// A message from the server and what the client is to answer, in hexadecimal.
struct Exchange {
  const char* what;
  std::string message;
  std::vector<std::string> answers;
};

class ChannelTest : public testing::Test {
 protected:
  static constexpr uint16_t kFirstId = 1004;

  ChannelTest() { clearErrorLog(); }
  ~ChannelTest() override {
    gChannelSwitches = {};
    gSoundQualityPref = kSoundMedium;
  }

  // The server gives ids to the first `joined` channels.
  void start(channels::ChannelHooks& hooks = channels::ChannelHooks::none(),
             SoundMode mode = SoundMode::OnDevice, size_t joined = kMaxStaticChannels) {
    ClientSettings settings;
    settings.soundMode = mode;
    layer = vchannel_init(
        settings, bulk, [this](rdp_pdu& pdu, uint16_t id) { record(ByteSpan(pdu.bytes()), id); },
        hooks);
    std::vector<uint16_t> ids;
    while (ids.size() < joined) ids.push_back(uint16_t(kFirstId + ids.size()));
    layer->setChannelIds(ids);
  }

  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const ChannelDefinition& channel : layer->definitions()) names.push_back(channel.name);
    return names;
  }

  // A name that was not announced stands for an id that the client does not know.
  int receiveChunk(const std::string& channel, size_t totalLength, uint32_t flags, ByteSpan data) {
    const std::vector<std::string> known = names();
    const auto id = uint16_t(kFirstId + (std::ranges::find(known, channel) - known.begin()));
    return layer->vchannel_handler(
        ByteWriter().u32le(uint32_t(totalLength)).u32le(flags).bytes(data).span(), id);
  }

  // In chunks of 1600 bytes; the result is the last one's.
  int receive(const std::string& channel, ByteSpan message) {
    for (size_t offset = 0;; offset += 1600) {
      const bool last = offset + 1600 >= message.size();
      const ByteSpan data = message.subspan(offset, last ? message.size() - offset : 1600);
      const int result = receiveChunk(channel, message.size(), (offset == 0) + 2 * last, data);
      if (last) return result;
    }
  }

  std::vector<Chunk> sentChunks() {
    while (layer->vchannel_data_send() == 0) continue;
    return std::exchange(sent_, {});
  }

  // The messages sent since the last call, in hexadecimal.
  std::vector<std::string> sent() {
    std::vector<std::string> messages;
    for (const Chunk& chunk : sentChunks()) {
      if (chunk.flags & 1) messages.emplace_back();
      messages.back() += toHex(chunk.data);
    }
    return messages;
  }

  void expectExchanges(const std::string& channel, const std::vector<Exchange>& exchanges) {
    for (const Exchange& exchange : exchanges) {
      receive(channel, hex(exchange.message));
      std::vector<std::string> answers;
      for (const std::string& answer : exchange.answers) answers.push_back(toHex(hex(answer)));
      EXPECT_EQ(sent(), answers) << exchange.what;
    }
  }

  // One round of the session loop, without waiting. Returns how many descriptors were ready.
  int pollOnce() {
    std::vector<pollfd> descriptors;
    layer->addPollDescriptors(descriptors);
    const int ready = poll(descriptors.data(), descriptors.size(), 0);
    layer->vchannel_poll(descriptors);
    return ready;
  }

  BulkContext bulk;
  std::unique_ptr<ChannelLayer> layer;

 private:
  void record(ByteReader in, uint16_t id) {
    sent_.push_back({names().at(id - kFirstId), in.u32le(), in.u32le(), toBytes(in.rest())});
  }

  std::vector<Chunk> sent_;
};

}  // namespace zerb::test
