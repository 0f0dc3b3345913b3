#include "rdp/channels/agent_channels.h"

#include "base/log.h"
#include "rdp/channels/private_channels.h"
#include "rdp/channels/shared_slot.h"

namespace zerb {
namespace {

using namespace channels;

constexpr auto kLongestVideoWait = 30s;

// One channel as the rest of the program sees it, from session to session.
class PrivateChannel {
 public:
  void setReceiver(ChannelReceiver receiver) { receiver_.set(std::move(receiver)); }

  // Only the agent's channel writes a trace line for every message.
  void addTo(ChannelTable& table, const char* name, bool traced) {
    table.vchannel_add({
        .name = name,
        .options = kOptionInitialized | kOptionLowPriority,
        .handler = [this, traced](const ChannelMessage& in) { return deliver(traced, in.data); },
        .joined =
            [this, &table](ChannelRoute route) {
              outlet_.set({table.sendQueue(), route});
            },
    });
  }

  int send(ByteSpan bytes, Deadline deadline) const {
    const std::shared_ptr<const Outlet> outlet = outlet_.get();
    const std::shared_ptr<SendQueue> queue = outlet->queue.lock();
    return queue && queue->vchannel_pdu_queue(outlet->route, bytes, deadline) ? 0 : -1;
  }

 private:
  struct Outlet {
    std::weak_ptr<SendQueue> queue;
    ChannelRoute route;
  };

  int deliver(bool traced, ByteSpan message) const {
    if (traced) logDebug("Zerbb_handler: %zu bytes", message.size());
    if (const auto receiver = receiver_.get(); *receiver) (*receiver)(message);
    return 0;
  }

  SharedSlot<ChannelReceiver> receiver_;
  SharedSlot<Outlet> outlet_;
};

PrivateChannel kqv_zerbb_vc;
PrivateChannel kqv_vidbst_vc;

}  // namespace

void channels::kqv_zerbb_init(ChannelTable& table) {
  kqv_zerbb_vc.addTo(table, "ZERBB", true);
}

void channels::kqv_vidbst_init(ChannelTable& table) {
  kqv_vidbst_vc.addTo(table, "VIDBST", false);
}

void setZerbbReceiver(ChannelReceiver receiver) {
  kqv_zerbb_vc.setReceiver(std::move(receiver));
}

void setVidbstReceiver(ChannelReceiver receiver) {
  kqv_vidbst_vc.setReceiver(std::move(receiver));
}

int VC_Send_zerbb(ByteSpan bytes) {
  logDebug("VC_Send_zerbb: bytes %zu, data: %d", bytes.size(), ByteReader(bytes).i32le());
  return kqv_zerbb_vc.send(bytes, 0s);
}

int VC_Send_vidbst(ByteSpan bytes) {
  return kqv_vidbst_vc.send(bytes, kLongestVideoWait);
}

}  // namespace zerb
