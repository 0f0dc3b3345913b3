#include "p2p/transport/pseudo_tcp.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/clock.h"
#include "base/log.h"

namespace zerb::p2p {
namespace {

constexpr size_t kLargestDatagram = 65535;
constexpr uint8_t kFlagControl = 0x02;
constexpr uint8_t kFlagReset = 0x04;
constexpr uint8_t kConnectMessage[] = {0};

// Our header with those of UDP, IP and a relay.
constexpr uint32_t kPacketOverhead = 116;
// The plateaus of RFC 1191.
constexpr uint32_t PACKET_MAXIMUMS[] = {65535, 32000, 17914, 8166, 4352,
                                        2002,  1492,  1006,  508,  296};
constexpr size_t kLowestLevel = std::size(PACKET_MAXIMUMS) - 1;
constexpr uint32_t kRefillThreshold =
    (PseudoTcp::kSendBufferSize + PseudoTcp::kReceiveBufferSize) / 2;
constexpr uint32_t kFastRetransmitAcks = 3;
constexpr uint32_t kWindowUpdateSegments = 3;
constexpr int kMaxTransmissions = 15;
constexpr int kMaxConnectTransmissions = 30;

// Milliseconds.
constexpr uint32_t DEF_RTO = 3000;
constexpr uint32_t MIN_RTO = 250;
constexpr uint32_t MAX_RTO = 60000;
constexpr uint32_t kAckDelay = 100;
constexpr int32_t kIdleClock = 4000;
constexpr int32_t kClosedClock = 60000;
constexpr int32_t kZeroWindowGiveUp = 15000;
// Well within the give-up time, so that a reader that only pauses is heard from often enough.
constexpr uint32_t kLongestProbeInterval = 4000;

// How far `a` is ahead of `b`. Times and sequence numbers both wrap.
int32_t ahead(uint32_t a, uint32_t b) {
  return static_cast<int32_t>(a - b);
}

}  // namespace

PseudoTcp::PseudoTcp(IPseudoTcpNotify& owner, uint32_t conversation, uint32_t firstSequence)
    : owner_(owner),
      conversation_(conversation),
      receiveNext_(firstSequence),
      lastAcknowledged_(firstSequence),
      lastReceiveTime_(Now()),
      sendUnacknowledged_(firstSequence),
      sendNext_(firstSequence),
      lastSendTime_(Now()),
      mss_(PACKET_MAXIMUMS[kLowestLevel] - kPacketOverhead),
      advisedMtu_(PACKET_MAXIMUMS[0]),
      retransmitTimeout_(DEF_RTO),
      congestionWindow_(2 * mss_) {}

uint32_t PseudoTcp::Now() {
  return static_cast<uint32_t>(Clock::now().time_since_epoch() / 1ms);
}

int PseudoTcp::fail(int error) {
  error_ = error;
  return -1;
}

int PseudoTcp::Connect() {
  if (state_ != TcpState::Listen) return fail(EINVAL);
  state_ = TcpState::SynSent;
  logInfo("State: TCP_SYN_SENT");
  queue(kConnectMessage, true);
  attemptSend(SendFlags::None);
  return 0;
}

int PseudoTcp::Send(ByteSpan data) {
  if (state_ != TcpState::Established) return fail(ENOTCONN);
  if (sendBuffer_.size() == kSendBufferSize) {
    writeEnabled_ = true;
    return fail(EWOULDBLOCK);
  }
  const uint32_t accepted = queue(data, false);
  attemptSend(SendFlags::None);
  return static_cast<int>(accepted);
}

int PseudoTcp::Recv(MutableByteSpan into) {
  if (state_ != TcpState::Established) return fail(ENOTCONN);
  if (received_.readable() == 0) {
    readEnabled_ = true;
    return fail(EWOULDBLOCK);
  }
  const uint32_t count = received_.read(into);
  if (received_.room() - receiveWindow_ >= std::min(kReceiveBufferSize / 2, mss_)) {
    const bool wasClosed = receiveWindow_ == 0;
    receiveWindow_ = received_.room();
    // After a burst the sender has used up the window it knows of, and has nothing to send that
    // would draw an acknowledgement with the new one.
    const uint32_t unannounced =
        (receiveNext_ + receiveWindow_) - (lastAcknowledged_ + lastAdvertisedWindow_);
    if (wasClosed || unannounced >= kWindowUpdateSegments * mss_)
      attemptSend(SendFlags::ImmediateAck);
  }
  return static_cast<int>(count);
}

void PseudoTcp::Close(bool force) {
  logDebug("Close: (%s)", force ? "true" : "false");
  shutdown_ = force ? Shutdown::Forceful : Shutdown::Graceful;
}

void PseudoTcp::NotifyMTU(uint16_t mtu) {
  advisedMtu_ = std::max<uint32_t>(mtu, PACKET_MAXIMUMS[kLowestLevel]);
  if (state_ == TcpState::Established) adjustMTU();
}

void PseudoTcp::adjustMTU() {
  mssLevel_ = 0;
  while (PACKET_MAXIMUMS[mssLevel_] > advisedMtu_) ++mssLevel_;
  mss_ = advisedMtu_ - kPacketOverhead;
  slowStartThreshold_ = std::max(slowStartThreshold_, 2 * mss_);
  congestionWindow_ = std::max(congestionWindow_, mss_);
}

void PseudoTcp::establish() {
  state_ = TcpState::Established;
  logInfo("State: TCP_ESTABLISHED");
  adjustMTU();
  owner_.OnTcpOpen();
}

void PseudoTcp::closedown(int error) {
  sendBuffer_.clear();
  sendList_.clear();
  state_ = TcpState::Closed;
  logInfo("State: TCP_CLOSED");
  owner_.OnTcpClosed(error);
}

uint32_t PseudoTcp::probeInterval() const {
  return std::min(retransmitTimeout_ << std::min(windowProbes_, 4u), kLongestProbeInterval);
}

void PseudoTcp::NotifyClock(uint32_t now) {
  if (state_ == TcpState::Closed) return;
  if (retransmitBase_ && ahead(now, *retransmitBase_ + retransmitTimeout_) >= 0) {
    if (!retransmitOldest(now)) return;
    slowStartThreshold_ = std::max(inFlight() / 2, 2 * mss_);
    congestionWindow_ = mss_;
    const uint32_t limit = state_ == TcpState::Established ? MAX_RTO : DEF_RTO;
    retransmitTimeout_ = std::min(limit, 2 * retransmitTimeout_);
    retransmitBase_ = now;
  }
  if (peerWindow_ == 0 && ahead(now, lastSendTime_ + probeInterval()) >= 0) {
    if (ahead(now, lastReceiveTime_) >= kZeroWindowGiveUp) return closedown(ECONNABORTED);
    packet(sendNext_ - 1, 0, {});
    lastSendTime_ = now;
    ++windowProbes_;
  }
  if (delayedAckTime_ && ahead(now, *delayedAckTime_ + kAckDelay) >= 0) packet(sendNext_, 0, {});
}

std::optional<int32_t> PseudoTcp::GetNextClock(uint32_t now) const {
  const bool owesSomething =
      state_ == TcpState::Established && (!sendBuffer_.empty() || delayedAckTime_);
  if (shutdown_ == Shutdown::Forceful || (shutdown_ == Shutdown::Graceful && !owesSomething))
    return std::nullopt;
  if (state_ == TcpState::Closed) return kClosedClock;

  int32_t wait = kIdleClock;
  if (delayedAckTime_) wait = std::min(wait, ahead(*delayedAckTime_ + kAckDelay, now));
  if (retransmitBase_) wait = std::min(wait, ahead(*retransmitBase_ + retransmitTimeout_, now));
  if (peerWindow_ == 0) wait = std::min(wait, ahead(lastSendTime_ + probeInterval(), now));
  return wait;
}

uint32_t PseudoTcp::queue(ByteSpan data, bool control) {
  const auto queued = static_cast<uint32_t>(sendBuffer_.size());
  const auto length =
      static_cast<uint32_t>(std::min<size_t>(data.size(), kSendBufferSize - queued));
  if (length == 0) return 0;
  SSegment* last = sendList_.empty() ? nullptr : &sendList_.back();
  if (last && last->control == control && last->transmissions == 0)
    last->length += length;
  else
    sendList_.push_back({sendUnacknowledged_ + queued, length, control});
  append(sendBuffer_, data.first(length));
  return length;
}

// The size of the next new segment, or 0 when it is better to wait.
uint32_t PseudoTcp::sendableLength() const {
  // Limited transmit (RFC 3042).
  const uint32_t extra = duplicateAcks_ < kFastRetransmitAcks ? duplicateAcks_ * mss_ : 0;
  const uint32_t window = std::min(peerWindow_, congestionWindow_ + extra);
  const uint32_t usable = window - std::min(window, inFlight());
  uint32_t length = std::min(static_cast<uint32_t>(sendBuffer_.size()) - inFlight(), mss_);
  // Silly-window avoidance (RFC 813), then Nagle's rule.
  if (length > usable) length = usable * 4 >= window ? usable : 0;
  return inFlight() > 0 && length < mss_ ? 0 : length;
}

void PseudoTcp::attemptSend(SendFlags flags) {
  const uint32_t now = Now();
  if (ahead(now, lastSendTime_ + retransmitTimeout_) > 0) congestionWindow_ = mss_;

  while (const uint32_t length = sendableLength()) {
    const auto segment = std::find_if(sendList_.begin(), sendList_.end(),
                                      [](const SSegment& s) { return s.transmissions == 0; });
    splitSegment(segment, length);
    if (!transmit(segment, now)) return logDebug("attemptSend: transmit failed");
    flags = SendFlags::None;
  }

  if (flags == SendFlags::None) return;
  if (flags == SendFlags::ImmediateAck || delayedAckTime_)
    packet(sendNext_, 0, {});
  else
    delayedAckTime_ = now;
}

void PseudoTcp::splitSegment(SendList::iterator segment, uint32_t length) {
  if (segment->length <= length) return;
  sendList_.insert(std::next(segment), {segment->sequence + length, segment->length - length,
                                        segment->control, segment->transmissions});
  segment->length = length;
}

bool PseudoTcp::transmit(SendList::iterator segment, uint32_t now) {
  const int limit = state_ == TcpState::Established ? kMaxTransmissions : kMaxConnectTransmissions;
  if (segment->transmissions >= limit) {
    logDebug("transmit: too many retransmits");
    return false;
  }
  const ByteSpan queued = ByteSpan(sendBuffer_).subspan(segment->sequence - sendUnacknowledged_);
  const uint8_t flags = segment->control ? kFlagControl : 0;
  uint32_t length = std::min(segment->length, mss_);
  for (WriteResult result;
       (result = packet(segment->sequence, flags, queued.first(length))) != WriteResult::Success;
       length = mss_) {
    do {
      if (result == WriteResult::Failure || mssLevel_ == kLowestLevel) {
        logDebug("transmit: %s",
                 result == WriteResult::Failure ? "packet failed" : "MTU too small");
        return false;
      }
      mss_ = PACKET_MAXIMUMS[++mssLevel_] - kPacketOverhead;
      congestionWindow_ = 2 * mss_;
    } while (mss_ >= length);
    logInfo("transmit: mss reduced to %u", mss_);
  }

  splitSegment(segment, length);
  if (segment->transmissions++ == 0) sendNext_ += length;
  if (!retransmitBase_) retransmitBase_ = now;
  return true;
}

// False when that failed and the stream is closed.
bool PseudoTcp::retransmitOldest(uint32_t now) {
  if (sendList_.empty() || transmit(sendList_.begin(), now)) return true;
  closedown(ECONNABORTED);
  return false;
}

PseudoTcp::WriteResult PseudoTcp::packet(uint32_t sequence, uint8_t flags, ByteSpan payload) {
  const uint32_t now = Now();
  datagram_.clear();
  datagram_.u32be(conversation_).u32be(sequence).u32be(receiveNext_);
  datagram_.u8(0).u8(flags).u16be(static_cast<uint16_t>(receiveWindow_));
  datagram_.u32be(now).u32be(recentTimestamp_).bytes(payload);
  lastAcknowledged_ = receiveNext_;
  lastAdvertisedWindow_ = receiveWindow_;

  const WriteResult result = owner_.TcpWritePacket(datagram_.span());
  if (result != WriteResult::Success && !payload.empty()) return result;
  delayedAckTime_.reset();
  if (!payload.empty()) lastSendTime_ = now;
  return WriteResult::Success;
}

bool PseudoTcp::NotifyPacket(ByteSpan datagram) {
  if (datagram.size() > kLargestDatagram) {
    logDebug("NotifyPacket: packet too large");
    return false;
  }
  const std::optional<Segment> segment = parse(datagram);
  return segment && process(*segment);
}

std::optional<PseudoTcp::Segment> PseudoTcp::parse(ByteSpan datagram) {
  ByteReader in(datagram);
  Segment segment{
      .conversation = in.u32be(), .sequence = in.u32be(), .acknowledgement = in.u32be()};
  in.skip(1);
  segment.flags = in.u8();
  segment.window = in.u16be();
  segment.timestamp = in.u32be();
  segment.timestampEcho = in.u32be();
  segment.payload = in.rest();
  if (!in.ok()) return std::nullopt;
  return segment;
}

bool PseudoTcp::process(const Segment& segment) {
  if (segment.conversation != conversation_) {
    logDebug("process: wrong conversation");
    return false;
  }
  const uint32_t now = Now();
  lastReceiveTime_ = now;
  if (state_ == TcpState::Closed) {
    logDebug("process: closed");
    return false;
  }
  if (segment.flags & kFlagReset) {
    closedown(ECONNRESET);
    return false;
  }
  if ((segment.flags & kFlagControl) && !processControl(segment.payload)) return false;

  if (lastAcknowledged_ - segment.sequence < segment.payload.size())
    recentTimestamp_ = segment.timestamp;

  const uint32_t acknowledged = segment.acknowledgement - sendUnacknowledged_;
  if (acknowledged == 0) {
    if (!processRepeatedAcknowledgement(segment, now)) return false;
  } else if (acknowledged <= inFlight()) {
    if (!processNewAcknowledgement(segment, now)) return false;
  }
  if (peerWindow_ > 0) windowProbes_ = 0;
  processPayload(segment);
  return true;
}

bool PseudoTcp::processControl(ByteSpan payload) {
  if (payload.empty()) {
    logDebug("process: Missing control code");
    return false;
  }
  if (payload[0] != kConnectMessage[0]) {
    logDebug("process: Unknown control code: %c", static_cast<char>(payload[0]));
    return false;
  }
  if (state_ == TcpState::Listen) {
    state_ = TcpState::SynReceived;
    logInfo("State: TCP_SYN_RECEIVED");
    queue(kConnectMessage, true);
  } else if (state_ == TcpState::SynSent) {
    establish();
  }
  return true;
}

// RFC 6298.
void PseudoTcp::measureRoundTrip(int32_t sample) {
  if (sample < 0) return;
  const uint32_t rtt = std::min(static_cast<uint32_t>(sample), MAX_RTO);
  if (smoothedRtt_) {
    const auto deviation = static_cast<uint32_t>(std::abs(ahead(rtt, *smoothedRtt_)));
    rttVariance_ = (3 * rttVariance_ + deviation) / 4;
    smoothedRtt_ = (7 * *smoothedRtt_ + rtt) / 8;
  } else {
    smoothedRtt_ = rtt;
    rttVariance_ = rtt / 2;
  }
  retransmitTimeout_ = std::clamp(*smoothedRtt_ + std::max(1u, 4 * rttVariance_), MIN_RTO, MAX_RTO);
}

void PseudoTcp::releaseAcknowledged(uint32_t count) {
  sendUnacknowledged_ += count;
  sendBuffer_.erase(sendBuffer_.begin(), sendBuffer_.begin() + count);
  while (count > 0) {
    splitSegment(sendList_.begin(), count);
    count -= sendList_.front().length;
    sendList_.pop_front();
  }
}

bool PseudoTcp::processNewAcknowledgement(const Segment& segment, uint32_t now) {
  if (segment.timestampEcho != 0) measureRoundTrip(ahead(now, segment.timestampEcho));
  peerWindow_ = segment.window;
  const uint32_t acknowledged = segment.acknowledgement - sendUnacknowledged_;
  releaseAcknowledged(acknowledged);
  retransmitBase_ = inFlight() > 0 ? std::optional(now) : std::nullopt;

  if (duplicateAcks_ < kFastRetransmitAcks) {
    duplicateAcks_ = 0;
    const uint32_t growth = congestionWindow_ < slowStartThreshold_
                                ? mss_
                                : std::max(1u, mss_ * mss_ / congestionWindow_);
    congestionWindow_ += growth;
  } else if (ahead(sendUnacknowledged_, recoveryPoint_) >= 0) {
    congestionWindow_ = std::min(slowStartThreshold_, inFlight() + mss_);
    duplicateAcks_ = 0;
  } else {
    // NewReno: an acknowledgement short of the recovery point shows the next loss.
    if (!retransmitOldest(now)) return false;
    congestionWindow_ += mss_ - std::min(acknowledged, congestionWindow_);
  }

  if (state_ == TcpState::SynReceived && !(segment.flags & kFlagControl)) establish();
  if (writeEnabled_ && sendBuffer_.size() < kRefillThreshold) {
    writeEnabled_ = false;
    owner_.OnTcpWriteable();
  }
  return true;
}

bool PseudoTcp::processRepeatedAcknowledgement(const Segment& segment, uint32_t now) {
  peerWindow_ = segment.window;
  if (!segment.payload.empty()) return true;
  duplicateAcks_ = inFlight() > 0 ? duplicateAcks_ + 1 : 0;
  if (duplicateAcks_ > kFastRetransmitAcks) congestionWindow_ += mss_;
  if (duplicateAcks_ != kFastRetransmitAcks) return true;

  if (!retransmitOldest(now)) return false;
  recoveryPoint_ = sendNext_;
  slowStartThreshold_ = std::max(inFlight() / 2, 2 * mss_);
  congestionWindow_ = slowStartThreshold_ + kFastRetransmitAcks * mss_;
  return true;
}

void PseudoTcp::processPayload(const Segment& segment) {
  ByteSpan payload = segment.payload;
  SendFlags flags = payload.empty() ? SendFlags::None : SendFlags::DelayedAck;
  uint32_t gap = segment.sequence - receiveNext_;
  if (gap != 0) flags = SendFlags::ImmediateAck;
  if (ahead(segment.sequence, receiveNext_) < 0) {
    payload = payload.subspan(std::min<size_t>(receiveNext_ - segment.sequence, payload.size()));
    gap = 0;
  }

  uint32_t arrived = 0;
  if ((segment.flags & kFlagControl) || shutdown_ != Shutdown::None) {
    if (gap == 0) receiveNext_ += static_cast<uint32_t>(payload.size());
  } else {
    arrived = received_.store(gap, payload);
    receiveNext_ += arrived;
    // The buffer may have had more room than the window announced.
    receiveWindow_ -= std::min(arrived, receiveWindow_);
    if (arrived > payload.size()) flags = SendFlags::ImmediateAck;
  }
  attemptSend(flags);
  if (arrived > 0 && std::exchange(readEnabled_, false)) owner_.OnTcpReadable();
}

}  // namespace zerb::p2p
