#include "rdp/gateway/relay.h"

#include <algorithm>

#include "desktop/error_log.h"

namespace zerb::gateway {
namespace {

void report(const std::string& message) {
  if (!message.empty()) client_err_printf("Remote desktop gateway: %s.\n", message.c_str());
}

}  // namespace

UniqueFd tsgw_session::open_tsgw(const StopSignal* stop) {
  auto [rdpSide, gatewaySide] = socketPair();
  const Outcome opened =
      rdpSide ? tunnel_.tsgw_open(stop) : Outcome::failure("no local socket could be made");
  if (!opened) {
    report(opened.message);
    client_ui_printf("TSGW: Initialization FAIL\n");
    return {};
  }
  local_ = std::move(gatewaySide);
  running_ = true;
  relay_.emplace("tsgw", [this](const StopSignal&) { tsgw(); });
  gatewaySender_.emplace("send2tsgw", [this](const StopSignal&) { send2tsgw(); });
  rdpSender_.emplace("send2rdp", [this](const StopSignal&) { send2rdp(); });
  client_ui_printf("TSGW: Initialization OK\n");
  return std::move(rdpSide);
}

void tsgw_session::tsgw_trigger_destroy() {
  if (!running_.exchange(false)) return;
  tunnel_.interrupt();
  ::shutdown(local_.get(), SHUT_RDWR);
  toGateway_.close();
  toRdp_.close();
  room_.signal();
}

void tsgw_session::tsgw_destroy() {
  tsgw_trigger_destroy();
  relay_.reset();
  rdpSender_.reset();
  gatewaySender_.reset();
}

// Reads each side only while there is room for what it says, and never blocks on either, so a
// stalled direction cannot stall the other. When a side ends, the sender of its last bytes stops
// the relay once they are delivered.
void tsgw_session::tsgw() {
  while (running_) {
    const Progress gateway = takeFromGateway();
    if (gateway == Progress::Ended) {
      ::shutdown(local_.get(), SHUT_RD);  // Or the core could wait for ever in a send.
      toRdp_.close();
      return;
    }
    const Progress rdp = takeFromRdp();
    if (rdp == Progress::Ended && !sendFailed_) {
      toGateway_.close();
      return;
    }
    toRdp_.wakeConsumer();
    toGateway_.wakeConsumer();
    if (gateway != Progress::Moved && rdp != Progress::Moved) waitForWork(rdp, gateway);
  }
}

tsgw_session::Progress tsgw_session::takeFromRdp() {
  for (size_t taken = 0; taken < BlockQueue::kMaxBatch; ++taken) {
    queueOwedAck();
    tsgw_block* block = ackOwed_ ? nullptr : toGateway_.TSGW_malloc();
    if (!block) return Progress::NoRoom;
    const IoResult read = recvSome(local_.get(), std::span(block->payload).first(kMaxSendData), 0s);
    if (read.status == IoStatus::TimedOut) return Progress::Idle;
    if (read.status != IoStatus::Ok) return Progress::Ended;
    block->acknowledges.reset();
    block->length = read.count;
    toGateway_.enQueueTSGW();
  }
  return Progress::Moved;
}

tsgw_session::Progress tsgw_session::takeFromGateway() {
  for (size_t taken = 0; taken < BlockQueue::kMaxBatch; ++taken) {
    tsgw_block* block = toRdp_.TSGW_malloc();
    if (!block) return Progress::NoRoom;
    const Arrival arrival = tunnel_.tsgw_rx_packet();
    if (arrival.kind == Arrival::Kind::NotYet) return Progress::Idle;
    if (arrival.kind == Arrival::Kind::Ended) {
      report(arrival.message);
      return Progress::Ended;
    }
    if (arrival.kind != Arrival::Kind::Response) continue;
    bytesReceived_ += static_cast<uint32_t>(arrival.length);
    ackOwed_ = true;
    queueOwedAck();
    if (arrival.data.empty()) continue;
    copyBytes(arrival.data, block->payload);
    block->length = arrival.data.size();
    toRdp_.enQueueTSGW();
  }
  return Progress::Moved;
}

// The count is a running one, so while the queue is full one acknowledgement can wait for many.
void tsgw_session::queueOwedAck() {
  tsgw_block* block = ackOwed_ ? toGateway_.TSGW_malloc() : nullptr;
  if (!block) return;
  block->acknowledges = bytesReceived_;
  toGateway_.enQueueTSGW();
  ackOwed_ = false;
}

void tsgw_session::waitForWork(Progress rdp, Progress gateway) {
  pollfd sources[] = {{room_.fd(), POLLIN, 0},
                      {rdp == Progress::Idle ? local_.get() : -1, POLLIN, 0},
                      {gateway == Progress::Idle ? tunnel_.receiveFd() : -1, POLLIN, 0}};
  if (pollUntil(sources, Deadline::never()) < 0) tsgw_trigger_destroy();
  if (sources[0].revents != 0) room_.drain();
}

void tsgw_session::send2tsgw() {
  while (const size_t count = toGateway_.deQueueTSGW()) {
    bool written = true;
    for (size_t i = 0; i < count && written; ++i) {
      const tsgw_block& block = toGateway_.at(i);
      if (block.acknowledges) {
        tunnel_.addAck(*block.acknowledges);
      } else {
        written = tunnel_.addData(block.data());
      }
    }
    toGateway_.TSGW_free(count);
    if (!written || tunnel_.tsgw_send() != IoStatus::Ok) {
      // The server's last words may be on their way; the relay ends when it has passed them on.
      sendFailed_ = true;
      toGateway_.close();
      ::shutdown(local_.get(), SHUT_RD);
      tunnel_.stopReceiving();
      return;
    }
  }
  tsgw_trigger_destroy();
}

void tsgw_session::send2rdp() {
  ByteWriter batch(BlockQueue::kMaxBatch * kMaxPdu);
  while (const size_t count = toRdp_.deQueueTSGW()) {
    batch.clear();
    for (size_t i = 0; i < count; ++i) batch.bytes(toRdp_.at(i).data());
    toRdp_.TSGW_free(count);
    if (sendAll(local_.get(), batch.span(), Deadline::never()) != IoStatus::Ok) break;
  }
  tsgw_trigger_destroy();
}

}  // namespace zerb::gateway
