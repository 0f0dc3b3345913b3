// An ordered, reliable byte stream over datagrams, with flow and congestion control after TCP's.
// It does no input or output: its owner feeds it datagrams and clock ticks, and sends what it
// produces. There is no closing handshake. docs/peer-to-peer.md has the wire format.
#pragma once

#include <list>
#include <optional>

#include "base/bytes.h"
#include "p2p/transport/receive_buffer.h"

namespace zerb::p2p {

// The owner of a stream. No callback may destroy it.
class IPseudoTcpNotify {
 public:
  enum class WriteResult { Success, TooLarge, Failure };

  virtual ~IPseudoTcpNotify() = default;

  virtual void OnTcpOpen() = 0;
  // These two come once after each Recv or Send that would have blocked; the first data also
  // brings OnTcpReadable.
  virtual void OnTcpReadable() = 0;
  virtual void OnTcpWriteable() = 0;
  virtual void OnTcpClosed(int error) = 0;
  // A path that would block answers Success: to the stream that is a loss like any other.
  virtual WriteResult TcpWritePacket(ByteSpan datagram) = 0;
};

// For one thread. After every call, ask GetNextClock when NotifyClock is due.
class PseudoTcp {
 public:
  enum class TcpState { Listen, SynSent, SynReceived, Established, Closed };

  static constexpr uint32_t kReceiveBufferSize = ReceiveBuffer::kCapacity;
  static constexpr uint32_t kSendBufferSize = 92160;

  // Both ends must start from the same sequence number, and on the wire it is 0.
  PseudoTcp(IPseudoTcpNotify& owner, uint32_t conversation, uint32_t firstSequence = 0);

  // Milliseconds on the project's clock; they wrap.
  static uint32_t Now();

  // These give -1 on failure, and GetError() then has EINVAL, ENOTCONN or EWOULDBLOCK.
  int Connect();
  int Send(ByteSpan data);
  int Recv(MutableByteSpan into);
  // From now on arriving data is dropped. Without `force`, what was sent is still seen through.
  void Close(bool force);

  int GetError() const { return error_; }
  TcpState State() const { return state_; }

  void NotifyMTU(uint16_t mtu);
  void NotifyClock(uint32_t now);
  // False when the datagram is refused.
  bool NotifyPacket(ByteSpan datagram);
  // Milliseconds until NotifyClock is due, perhaps negative. Nothing once Close has run its course.
  std::optional<int32_t> GetNextClock(uint32_t now) const;

 private:
  enum class Shutdown { None, Graceful, Forceful };
  enum class SendFlags { None, DelayedAck, ImmediateAck };
  using WriteResult = IPseudoTcpNotify::WriteResult;

  struct Segment {
    uint32_t conversation;
    uint32_t sequence;
    uint32_t acknowledgement;
    uint8_t flags;
    uint16_t window;
    uint32_t timestamp;
    uint32_t timestampEcho;
    ByteSpan payload;
  };
  // A piece of the send buffer.
  struct SSegment {
    uint32_t sequence;
    uint32_t length;
    bool control;
    int transmissions = 0;
  };
  using SendList = std::list<SSegment>;

  // Sending.
  uint32_t queue(ByteSpan data, bool control);
  uint32_t sendableLength() const;
  void attemptSend(SendFlags flags);
  bool transmit(SendList::iterator segment, uint32_t now);
  bool retransmitOldest(uint32_t now);
  void splitSegment(SendList::iterator segment, uint32_t length);
  WriteResult packet(uint32_t sequence, uint8_t flags, ByteSpan payload);
  uint32_t inFlight() const { return sendNext_ - sendUnacknowledged_; }
  uint32_t probeInterval() const;

  // Receiving.
  static std::optional<Segment> parse(ByteSpan datagram);
  bool process(const Segment& segment);
  bool processControl(ByteSpan payload);
  bool processNewAcknowledgement(const Segment& segment, uint32_t now);
  bool processRepeatedAcknowledgement(const Segment& segment, uint32_t now);
  void processPayload(const Segment& segment);
  void measureRoundTrip(int32_t sample);
  void releaseAcknowledged(uint32_t count);

  void establish();
  void adjustMTU();
  void closedown(int error);
  int fail(int error);

  IPseudoTcpNotify& owner_;
  const uint32_t conversation_;
  TcpState state_ = TcpState::Listen;
  Shutdown shutdown_ = Shutdown::None;
  int error_ = 0;
  bool readEnabled_ = true;
  bool writeEnabled_ = false;

  ReceiveBuffer received_;
  uint32_t receiveNext_;
  uint32_t receiveWindow_ = kReceiveBufferSize;
  uint32_t lastAcknowledged_;  // receiveNext_ and receiveWindow_ as the peer last heard of them
  uint32_t lastAdvertisedWindow_ = kReceiveBufferSize;
  uint32_t lastReceiveTime_;
  uint32_t recentTimestamp_ = 0;
  std::optional<uint32_t> delayedAckTime_;

  Bytes sendBuffer_;  // from sendUnacknowledged_ on
  SendList sendList_;
  ByteWriter datagram_;
  uint32_t sendUnacknowledged_;
  uint32_t sendNext_;
  uint32_t peerWindow_ = 1;
  uint32_t lastSendTime_;
  uint32_t windowProbes_ = 0;  // since the peer's window closed

  uint32_t mss_;
  size_t mssLevel_ = 0;
  uint32_t advisedMtu_;

  std::optional<uint32_t> retransmitBase_;
  uint32_t retransmitTimeout_;
  std::optional<uint32_t> smoothedRtt_;
  uint32_t rttVariance_ = 0;

  uint32_t slowStartThreshold_ = kReceiveBufferSize;
  uint32_t congestionWindow_;
  uint32_t duplicateAcks_ = 0;
  uint32_t recoveryPoint_ = 0;
};

}  // namespace zerb::p2p
