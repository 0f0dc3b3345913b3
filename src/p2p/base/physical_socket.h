// Sockets that never block, and that announce on the server's thread when to try again.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <vector>

#include "base/socket.h"
#include "p2p/base/signal.h"
#include "p2p/base/signal_thread.h"
#include "p2p/base/socket_address.h"
#include "p2p/base/socket_server.h"

namespace zerb::p2p {

// Whether an errno value only means "not now".
bool IsBlockingError(int error);

// A call that fails gives -1, false or nothing, and GetError() then has the errno value.
//
// Each event is announced once. A read is announced again only after a Recv, a write only after a
// Send that would have blocked. A slot may close the socket but must not destroy it.
class PhysicalSocket : private Dispatcher {
 public:
  enum class Type { Stream, Datagram };
  enum class State { Closed, Connecting, Connected };
  enum class Option { DontFragment, ReceiveBuffer, SendBuffer, NoDelay };

  // It has no descriptor until Connect or Bind.
  PhysicalSocket(PhysicalSocketServer& server, Type type);
  // Takes over a connected stream socket.
  PhysicalSocket(PhysicalSocketServer& server, UniqueFd connected);
  ~PhysicalSocket() override;

  Signal<> SignalConnectEvent;
  Signal<> SignalReadEvent;  // on a listener: a connection waits
  Signal<> SignalWriteEvent;
  Signal<int> SignalCloseEvent;  // with the error, or 0 at the end of the stream

  // Looks a name up in the background and tries its addresses in turn. For a stream, true means
  // that a connect or close event will follow.
  bool Connect(const SocketAddress& address);
  // The address must be in numbers.
  bool Bind(const SocketAddress& address);
  bool Listen(int backlog);
  std::unique_ptr<PhysicalSocket> Accept();
  void Close();

  ssize_t Send(ByteSpan bytes);
  ssize_t SendTo(ByteSpan bytes, const ResolvedAddress& to);
  // The end of the stream reads as "would block", and the close event follows.
  ssize_t Recv(MutableByteSpan into);
  ssize_t RecvFrom(MutableByteSpan into, ResolvedAddress& from);

  State GetState() const { return state_; }
  int GetError() const { return error_; }
  // Empty when there is none.
  SocketAddress GetLocalAddress() const;
  SocketAddress GetRemoteAddress() const;
  // A size that passes nearly every path. Nothing unless the socket is connected.
  std::optional<uint16_t> EstimateMTU();
  std::optional<int> GetOption(Option option);
  bool SetOption(Option option, int value);

 private:
  using AsyncResolver = SignalThread<std::vector<ResolvedAddress>>;

  int GetDescriptor() const override { return socket_.get(); }
  uint32_t GetRequestedEvents() const override { return requested_; }
  bool IsDescriptorClosed() const override;
  void OnEvent(uint32_t events, int error) override;

  bool Create(int family);
  bool DoConnect();
  void OnResolveResult(std::vector<ResolvedAddress> addresses);
  bool check(bool succeeded);
  ssize_t afterSend(ssize_t result);
  ssize_t afterReceive(ssize_t result, const char* operation);

  PhysicalSocketServer& server_;
  const Type type_;
  UniqueFd socket_;
  State state_ = State::Closed;
  uint32_t requested_ = 0;
  int error_ = 0;
  std::vector<ResolvedAddress> untried_;
  std::unique_ptr<AsyncResolver> resolver_;
};

}  // namespace zerb::p2p
