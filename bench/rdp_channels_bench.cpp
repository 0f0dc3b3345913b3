// Steady channel traffic and the sound callback allocate nothing, and data that another thread
// queues ends the session loop's wait at once.
#include <algorithm>
#include <thread>

#include "desktop/connect_settings.h"
#include "figure.h"
#include "rdp/channels/agent_channels.h"
#include "rdp/channels/sound_ring.h"
#include "rdp/channels/virtual_channels.h"

using namespace zerb;

namespace {

// Numbered from 1 in the order in which setChannelIds gets them below.
enum ChannelId : uint16_t { kDevices = 1, kClipboard, kSound, kAgent, kVideo };
constexpr auto kLoopTimeout = 50ms;

// A message as the chunks in which the server sends it.
std::vector<Bytes> chunksOf(ByteSpan message) {
  std::vector<Bytes> chunks;
  for (ByteReader in(message); !in.empty();) {
    // Taken before the read moves the position, while the test for the last chunk comes after it.
    // A message that fits into one chunk therefore carries both flags, and an empty one gives no
    // chunks.
    const bool first = in.position() == 0;
    const ByteSpan data = in.bytes(std::min(in.remaining(), channels::kChunkSize));
    const uint32_t flags =
        (first ? channels::kChunkFirst : 0) | (in.empty() ? channels::kChunkLast : 0);
    // The length field holds the size of the whole message, not of this chunk.
    chunks.push_back(ByteWriter().u32le(uint32_t(message.size())).u32le(flags).bytes(data).take());
  }
  return chunks;
}

// Delivers a message and then sends until nothing is left to send, so that answers do not pile up
// from round to round.
void receive(ChannelLayer& layer, ChannelId id, const std::vector<Bytes>& chunks) {
  for (const Bytes& chunk : chunks) layer.vchannel_handler(chunk, id);
  while (layer.vchannel_data_send() == 0) continue;
}

void reportAllocations(const std::string& name, const std::function<void()>& work) {
  // The first 100 rounds let buffers grow to their size. After that a single allocation in 1000
  // rounds is a miss.
  for (int warmUp = 0; warmUp < 100; ++warmUp) work();
  const uint64_t before = bench::allocationCount();
  for (int round = 0; round < 1000; ++round) work();
  const uint64_t count = bench::allocationCount() - before;
  bench::reportAtMost(name, double(count), 0);
}

// The median time from a send to the end of the wait, as a share of the wait's time-out.
double wakeUpShare(ChannelLayer& layer) {
  std::vector<Duration> delays;
  for (int round = 0; round < 21; ++round) {
    TimePoint sent;
    std::thread sender([&] {
      // The pause gives this function time to be waiting already when the data is queued.
      std::this_thread::sleep_for(2ms);
      sent = Clock::now();
      VC_Send_zerbb(Bytes(12));
    });
    std::vector<pollfd> descriptors;
    layer.addPollDescriptors(descriptors);
    pollUntil(descriptors, kLoopTimeout);
    // Taken before the join, so that the thread's end is not timed. The time of sending is read
    // only after the join, when the other thread no longer writes it.
    const TimePoint woken = Clock::now();
    sender.join();
    delays.push_back(woken - sent);
    // Clears this round's wake-up and data, which could otherwise end the next wait early.
    layer.vchannel_poll(descriptors);
    layer.vchannel_data_send();
  }
  std::ranges::sort(delays);
  // The middle one of 21 sorted delays, so a few slow rounds do not matter. 5 ms of the 50 ms
  // time-out gives 0.1, the limit; a wait that is never woken would come out near 0.96.
  return std::chrono::duration<double>(delays[delays.size() / 2]) / kLoopTimeout;
}

}  // namespace

int main() {
  gSoundQualityPref = kSoundHigh;
  ClientSettings settings;
  settings.soundMode = SoundMode::OnDevice;
  BulkContext bulk;
  const auto layer = vchannel_init(settings, bulk, [](rdp_pdu&, uint16_t) {});
  layer->setChannelIds(std::array<uint16_t, 5>{kDevices, kClipboard, kSound, kAgent, kVideo});
  // Sends each agent message straight back, so that the agent figure covers both directions.
  setZerbbReceiver([](ByteSpan message) { VC_Send_zerbb(message); });
  bench::reportAtMost("channels: wait of queued data / poll time-out", wakeUpShare(*layer), 0.1);

  const auto request = chunksOf(Bytes(20000, 7));
  reportAllocations("channels: allocations in agent traffic",
                    [&] { receive(*layer, kAgent, request); });

  ByteWriter formats;
  // Offers a single format: the count, 1, follows 18 bytes of type and zeroed fields.
  formats.u8(7).zeros(17).u16le(1).u8(0).u16le(6).u8(0);
  // Two channels of 16 bits make 4 bytes a frame, and 44,100 frames a second make 176,400 bytes.
  writeAudioFormat(formats, channels::AUDIO_FORMAT{channels::kFormatPcm, 2, 44100, 176400, 4, 16});
  receive(*layer, kSound, chunksOf(formats.span()));
  // A block of sound comes as two messages, this announcement and then the data, and has to be
  // delivered in that order.
  const auto waveInfo = chunksOf(ByteWriter().u8(2).zeros(15).span());
  const auto waveData = chunksOf(Bytes(16384, 7));
  // Allocated out here, so that the callback's buffer is not counted.
  std::vector<int16_t> buffer(4096);
  reportAllocations("channels: allocations in sound, block to callback", [&] {
    receive(*layer, kSound, waveInfo);
    receive(*layer, kSound, waveData);
    gSndBuf1.audioQOutputCallback(buffer);
  });
}
