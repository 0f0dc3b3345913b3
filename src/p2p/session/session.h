// One Jingle session with one content and one ICE transport.
#pragma once

#include <memory>
#include <set>

#include "p2p/session/jingle.h"
#include "p2p/transport/ice_channel.h"
#include "p2p/xmpp/xmpp_task.h"

namespace zerb::p2p {

// Owned by the SessionManager, which destroys it from the loop once it has ended.
class Session {
 public:
  enum class State {
    Init,
    SentInitiate,
    ReceivedInitiate,
    SentAccept,
    ReceivedAccept,
    // From here on the session has ended.
    SentReject,
    ReceivedReject,
    SentTerminate,
    ReceivedTerminate,
  };

  Session(TaskRunner& xmpp, HttpPortAllocator& allocator, std::string id, std::string contentType);

  Signal<State> SignalState;
  Signal<const XmlElement&> SignalInfoMessage;  // for each element of a session-info
  // After each transport-info sent while an offer is unanswered.
  Signal<> SignalReadyToAccept;

  // Each does nothing in a state where it makes no sense.
  void Initiate(const Jid& to, const Content& content);
  void Accept(const Content& content);
  void Reject(std::string_view reason);
  void TerminateWithReason(std::string_view reason);
  void SendInfoMessage(XmlElement element);
  // The session's datagram path, made at the first call. It lives as long as the session.
  IceChannel& CreateChannel();

  // For the manager, which has checked the sender. False when the message is out of place.
  bool acceptsAction(std::string_view action) const;
  void OnIncomingMessage(const Jid& from, const XmlElement& jingle);
  // Whether the IQ response answers a message of this session. An error ends the session.
  bool OnIncomingResponse(const XmlElement& response);

  const std::string& id() const { return id_; }
  const std::string& contentType() const { return contentType_; }
  const Jid& remote_name() const { return remote_; }
  bool initiator() const { return initiator_; }
  bool hasEnded() const { return state_ >= State::SentReject; }
  // The peer's offer or answer, if it has made one of this session's type.
  const std::optional<Content>& remote_description() const { return remoteContent_; }

  // The slot of the connection table that the session is bound to, or -1.
  int connectionId = -1;

 private:
  void sendDescription(std::string_view action, std::string_view role, const Content& content);
  std::string send(XmlElement jingle);
  void sendCandidates(const IceOffer& offer);
  void takeCandidates(const XmlElement& jingle);
  void setState(State state);

  TaskRunner& xmpp_;
  HttpPortAllocator& allocator_;
  const std::string id_;
  const std::string contentType_;
  State state_ = State::Init;
  Jid remote_;
  bool initiator_ = false;
  std::string contentName_;
  std::optional<Content> remoteContent_;
  std::set<std::string> unanswered_;  // the IQs that the session cannot do without
  std::vector<IceOffer> earlyOffers_;
  size_t offersTaken_ = 0;
  std::unique_ptr<IceChannel> channel_;
};

}  // namespace zerb::p2p
