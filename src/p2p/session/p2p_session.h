// This side of one peer connection: it agrees on the description and the keys over a Jingle
// session, and brings up the reliable stream. The sender made the offer; the receiver answers it.
#pragma once

#include "p2p/base/crypto_instance.h"
#include "p2p/session/p2p_session_description.h"
#include "p2p/session/session.h"
#include "p2p/transport/pseudo_tcp_channel.h"

namespace zerb::p2p {

enum class P2PState {
  None,
  Initiated,
  Connected,
  Accepted,  // the sender only, before Connected
  // The final ones.
  Terminated,
  Rejected,
};

constexpr std::string_view kIncompatiblePeerText =
    "Server you are connecting is incompatible. Please contact Zerb customer support";

// For the library's thread. It ends by itself when it is not connected within 40 s.
class P2PSession {
 public:
  P2PSession(MessageLoop& loop, Session& session);

  Signal<P2PState> SignalP2PState;
  // The stream's bytes as they came, only between Connected and a final state. The slot may change
  // them in place.
  Signal<MutableByteSpan> SignalDataReceived;
  Signal<> SignalWritable;

  // As the sender. The key and the protocol number of `offer` are filled in here.
  void StartConnection(const Jid& peer, P2PSessionDescription offer);
  // As the receiver, on Initiated: one of these two.
  void GetConnectedStream();
  void Decline() { session_.Reject("user-option"); }
  // Explains a refusal that is about to follow.
  void SendSessionErrorMessage(std::string_view text);

  StreamProgress write(ByteSpan data);
  // What waits in the stream when the peer ends the session is delivered even while paused.
  void pauseReading() { readingPaused_ = true; }
  void resumeReading();
  // True when Terminated will follow, once the peer has all that was written. False when there is
  // nothing to wait for.
  bool closeStream();

  std::optional<P2PSessionDescription> GetRemoteSessionDescr() const;
  // The reason that the peer gave for ending the session, or that this side found.
  const std::optional<std::string>& GetSessionErrorString() const { return sessionError_; }
  // Null unless the connection is encrypted.
  const std::shared_ptr<CryptoInstance>& crypto() const { return crypto_; }
  bool IsComplete() const { return state_ >= P2PState::Terminated; }
  bool is_sender() const { return session_.initiator(); }
  Session& session() { return session_; }

 private:
  void OnSessionState(Session::State state);
  void OnSessionInfoMessage(const XmlElement& element);
  void OnStreamEvent(int events);
  void Accept();
  void onAnswer();
  Content GetLocalSessionDescr(P2PSessionDescription description) const;
  bool takePeerTerms(const P2PSessionDescription& peer);
  void failAsIncompatible();
  void CreateChannel();
  void connectWhenReady();
  void readAvailable();
  bool readOnce();
  void terminate();
  void SetState(P2PState state);

  MessageLoop& loop_;
  Session& session_;
  P2PState state_ = P2PState::None;
  Timer connectLimit_;
  std::shared_ptr<CryptoInstance> crypto_;
  std::unique_ptr<PseudoTcpChannel> channel_;
  Bytes readBuffer_;
  std::optional<std::string> sessionError_;
  int peerProtocol_ = 0;
  bool peerEstablished_ = false;
  bool localEstablished_ = false;
  bool readingPaused_ = false;
};

}  // namespace zerb::p2p
