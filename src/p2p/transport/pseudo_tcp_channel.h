// The reliable stream of a connection, running on its ICE path and the library's loop.
#pragma once

#include "p2p/transport/ice_channel.h"
#include "p2p/transport/pseudo_tcp.h"

namespace zerb::p2p {

enum StreamEvent : int { SE_OPEN = 1, SE_READ = 2, SE_WRITE = 4, SE_CLOSE = 8 };
enum class StreamResult { Error, Success, Block, EndOfStream };

struct StreamProgress {
  StreamResult result = StreamResult::Error;
  size_t count = 0;  // bytes moved, whatever the result
};

// Destroy it together with its path, with no turn of the loop between the two.
class PseudoTcpChannel : private IPseudoTcpNotify {
 public:
  // The initiator opens the stream as soon as the path is there; the other side listens.
  PseudoTcpChannel(MessageLoop& loop, IceChannel& path, bool initiator);

  // StreamEvent bits, straight from the loop. Opening sets SE_READ and SE_WRITE too; after that
  // each comes only once a Read or WriteAll has blocked.
  Signal<int> SignalEvent;

  // What had arrived when the path failed can still be read.
  StreamProgress Read(MutableByteSpan into);
  StreamProgress WriteAll(ByteSpan data);
  // Drops what is unread or still to come. SE_CLOSE follows once the peer has all that was written,
  // or the stream has failed.
  void Close();

 private:
  void OnTcpOpen() override { raise(SE_OPEN | SE_READ | SE_WRITE); }
  void OnTcpReadable() override { raise(SE_READ); }
  void OnTcpWriteable() override { raise(SE_WRITE); }
  void OnTcpClosed(int) override { end(); }
  WriteResult TcpWritePacket(ByteSpan datagram) override;

  void onPathWritable();
  void onDatagram(ByteSpan datagram);
  void onClock();
  uint16_t estimateMtu() const;
  void adjustClock();
  void raise(int events);
  void end();

  MessageLoop& loop_;
  IceChannel& path_;
  const bool initiator_;
  PseudoTcp tcp_;
  Timer clock_;
  Timer eventTimer_;
  int pendingEvents_ = 0;
  Bytes heldDatagram_;
  bool closing_ = false;
  bool ended_ = false;
};

}  // namespace zerb::p2p
