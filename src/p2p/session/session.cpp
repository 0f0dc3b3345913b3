#include "p2p/session/session.h"

namespace zerb::p2p {
namespace {

constexpr size_t kMaxCandidateOffers = 64;

}  // namespace

Session::Session(TaskRunner& xmpp, HttpPortAllocator& allocator, std::string id,
                 std::string contentType)
    : xmpp_(xmpp),
      allocator_(allocator),
      id_(std::move(id)),
      contentType_(std::move(contentType)) {}

void Session::setState(State state) {
  state_ = state;
  SignalState(state);
}

// Returns the id of the IQ.
std::string Session::send(XmlElement jingle) {
  const std::string id = xmpp_.NextId();
  XmlElement iq = MakeIq("set", remote_, id);
  iq.AddElement(std::move(jingle));
  xmpp_.SendStanza(iq);
  return id;
}

void Session::sendDescription(std::string_view action, std::string_view role,
                              const Content& content) {
  XmlElement jingle = makeJingle(action, id_).SetAttr(role, xmpp_.jid().Str());
  XmlElement& element = addContent(jingle, content.name);
  element.AddElement(content.description);
  element.AddElement(QN_JINGLE_TRANSPORT);
  unanswered_.insert(send(std::move(jingle)));
}

void Session::Initiate(const Jid& to, const Content& content) {
  if (state_ != State::Init) return;
  // Unless it names a device, the offer and its secrets would go to the server itself.
  if (to.resource().empty()) return setState(State::ReceivedTerminate);
  remote_ = to;
  initiator_ = true;
  contentName_ = content.name;
  sendDescription(kActionInitiate, "initiator", content);
  setState(State::SentInitiate);
}

void Session::Accept(const Content& content) {
  if (state_ != State::ReceivedInitiate) return;
  sendDescription(kActionAccept, "responder", content);
  setState(State::SentAccept);
}

void Session::Reject(std::string_view reason) {
  if (state_ != State::ReceivedInitiate) return;
  send(makeTerminate(id_, QN_JINGLE_DECLINE.local, reason));
  setState(State::SentReject);
}

void Session::TerminateWithReason(std::string_view reason) {
  if (hasEnded()) return;
  if (state_ != State::Init) send(makeTerminate(id_, "success", reason));
  setState(State::SentTerminate);
}

void Session::SendInfoMessage(XmlElement element) {
  if (state_ == State::Init || hasEnded()) return;
  XmlElement jingle = makeJingle(kActionInfo, id_);
  jingle.AddElement(std::move(element));
  send(std::move(jingle));
}

IceChannel& Session::CreateChannel() {
  if (channel_) return *channel_;
  channel_ = std::make_unique<IceChannel>(allocator_, initiator_);
  channel_->SignalCandidatesReady.connect(this, &Session::sendCandidates);
  for (const IceOffer& offer : std::exchange(earlyOffers_, {}))
    channel_->addRemoteCandidates(offer);
  return *channel_;
}

void Session::sendCandidates(const IceOffer& offer) {
  if (hasEnded()) return;
  XmlElement jingle = makeJingle(kActionTransportInfo, id_);
  addContent(jingle, contentName_).AddElement(writeTransport(offer));
  unanswered_.insert(send(std::move(jingle)));
  if (state_ == State::ReceivedInitiate) SignalReadyToAccept();
}

void Session::takeCandidates(const XmlElement& jingle) {
  for (const XmlElement* content : jingle.allNamed(QN_JINGLE_CONTENT)) {
    const XmlElement* transport = content->FirstNamed(QN_JINGLE_TRANSPORT);
    if (!transport || content->Attr("name") != contentName_) continue;
    const std::optional<IceOffer> offer = parseTransport(*transport);
    if (!offer || ++offersTaken_ > kMaxCandidateOffers) continue;
    if (channel_)
      channel_->addRemoteCandidates(*offer);
    else
      earlyOffers_.push_back(*offer);
  }
}

bool Session::acceptsAction(std::string_view action) const {
  if (action == kActionInitiate) return state_ == State::Init;
  if (action == kActionAccept) return state_ == State::SentInitiate;
  return action == kActionInfo || action == kActionTransportInfo || action == kActionTerminate;
}

void Session::OnIncomingMessage(const Jid& from, const XmlElement& jingle) {
  const std::string& action = jingle.Attr("action");
  if (action == kActionInitiate || action == kActionAccept) {
    remote_ = from;
    remoteContent_ = findContent(jingle, contentType_);
    if (remoteContent_) contentName_ = remoteContent_->name;
    takeCandidates(jingle);
    setState(initiator_ ? State::ReceivedAccept : State::ReceivedInitiate);
  } else if (action == kActionTransportInfo) {
    takeCandidates(jingle);
  } else if (action == kActionInfo) {
    for (const XmlElement& element : jingle.children()) SignalInfoMessage(element);
  } else {
    const XmlElement* reason = jingle.FirstNamed(QN_JINGLE_REASON);
    const bool declined =
        state_ == State::SentInitiate && reason && reason->FirstNamed(QN_JINGLE_DECLINE);
    setState(declined ? State::ReceivedReject : State::ReceivedTerminate);
  }
}

bool Session::OnIncomingResponse(const XmlElement& response) {
  if (Jid(response.Attr("from")) != remote_ || unanswered_.erase(response.Attr("id")) == 0)
    return false;
  if (isIq(response, "error") && !hasEnded()) setState(State::ReceivedTerminate);
  return true;
}

}  // namespace zerb::p2p
