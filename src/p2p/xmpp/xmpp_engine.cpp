#include "p2p/xmpp/xmpp_engine.h"

#include "p2p/xmpp/stanzas.h"

namespace zerb::p2p {
namespace {

constexpr std::string_view NS_STREAM = "http://etherx.jabber.org/streams";
constexpr std::string_view NS_TLS = "urn:ietf:params:xml:ns:xmpp-tls";
constexpr std::string_view NS_BIND = "urn:ietf:params:xml:ns:xmpp-bind";
constexpr std::string_view NS_SESSION = "urn:ietf:params:xml:ns:xmpp-session";
constexpr QName QN_STARTTLS{NS_TLS, "starttls"};
constexpr QName QN_BIND{NS_BIND, "bind"};
constexpr QName QN_SESSION{NS_SESSION, "session"};

}  // namespace

XmppEngine::XmppEngine(XmppOutputHandler& output, const Jid& account, std::string_view password,
                       std::string resource)
    : output_(output),
      jid_(account),
      resource_(std::move(resource)),
      mechanism_(std::in_place, account, password) {}

void XmppEngine::Connect() {
  if (state_ != State::Start) return;
  setState(State::Opening);
  startStream();
}

void XmppEngine::startStream() {
  parser_ = std::make_unique<XmppStanzaParser>();
  ++streamNumber_;
  output_.WriteOutput("<stream:stream to=\"" + escapeXml(jid_.domain()) +
                      "\" version=\"1.0\" xmlns:stream=\"" + std::string(NS_STREAM) +
                      "\" xmlns=\"" + std::string(NS_CLIENT) + "\">");
}

void XmppEngine::HandleInput(std::string_view bytes) {
  if (state_ != State::Opening && state_ != State::Open) return;
  const int stream = streamNumber_;
  const XmppStanzaParser::Parsed parsed = parser_->Parse(bytes);
  if (parsed.header) {
    if (parsed.header->Name() != QName{NS_STREAM, "stream"}) return Disconnect(Error::Xml);
    if (!parsed.header->Attr("version").starts_with("1.")) return Disconnect(Error::Version);
  }
  for (const XmlElement& element : parsed.stanzas) {
    handleElement(element);
    // What followed the go-ahead for TLS came in the clear, and must not count as protected.
    if (stream != streamNumber_ || state_ == State::Closed) return;
  }
  if (parsed.malformed) return Disconnect(Error::Xml);
  if (parsed.ended) Disconnect(Error::ConnectionClosed);
}

void XmppEngine::handleElement(const XmlElement& element) {
  if (element.Name() == QName{NS_STREAM, "error"}) return Disconnect(Error::Stream);
  if (state_ == State::Open) return SignalStanza(element);
  if (const Error error = signIn(element); error != Error::None) Disconnect(error);
}

XmppEngine::Error XmppEngine::signIn(const XmlElement& element) {
  switch (awaiting_) {
    case Awaiting::TlsOffer: return requestTls(element);
    case Awaiting::TlsAnswer: return beginTls(element);
    case Awaiting::Mechanisms: return authenticate(element);
    case Awaiting::Verdict: return readVerdict(element);
    case Awaiting::BindOffer: return requestBinding(element);
    case Awaiting::Binding: return readBinding(element);
    case Awaiting::Session:
      if (isIq(element, "result")) setState(State::Open);
      return isIq(element, "error") ? Error::Bind : Error::None;
  }
  return Error::Stream;
}

XmppEngine::Error XmppEngine::requestTls(const XmlElement& features) {
  if (!features.FirstNamed(QN_STARTTLS)) return Error::Tls;
  send(XmlElement(QN_STARTTLS), Awaiting::TlsAnswer);
  return Error::None;
}

XmppEngine::Error XmppEngine::beginTls(const XmlElement& answer) {
  encrypted_ = answer.Name() == QName{NS_TLS, "proceed"} && output_.StartTls(jid_.domain());
  if (!encrypted_) return Error::Tls;
  awaiting_ = Awaiting::Mechanisms;
  startStream();
  return Error::None;
}

XmppEngine::Error XmppEngine::authenticate(const XmlElement& features) {
  std::vector<std::string> offered;
  if (const XmlElement* mechanisms = features.FirstNamed({NS_SASL, "mechanisms"}))
    for (const XmlElement* mechanism : mechanisms->allNamed({NS_SASL, "mechanism"}))
      offered.push_back(mechanism->BodyText());
  if (SaslPlainMechanism::ChooseBestSaslMechanism(offered, encrypted_).empty()) return Error::Auth;
  send(mechanism_->StartSaslAuth(), Awaiting::Verdict);
  mechanism_.reset();
  return Error::None;
}

XmppEngine::Error XmppEngine::readVerdict(const XmlElement& verdict) {
  if (verdict.Name() == QName{NS_SASL, "failure"}) {
    // Refused credentials are forgotten by the caller, which a passing fault must not cause.
    const bool passing = verdict.FirstNamed({NS_SASL, "temporary-auth-failure"});
    return passing ? Error::Auth : Error::Unauthorized;
  }
  if (verdict.Name() != QName{NS_SASL, "success"}) return Error::Auth;
  awaiting_ = Awaiting::BindOffer;
  startStream();
  return Error::None;
}

XmppEngine::Error XmppEngine::requestBinding(const XmlElement& features) {
  if (!features.FirstNamed(QN_BIND)) return Error::Bind;
  const XmlElement* session = features.FirstNamed(QN_SESSION);
  needsSession_ = session && !session->FirstNamed({NS_SESSION, "optional"});
  XmlElement request = MakeIq("set", {}, "bind");
  request.AddElement(QN_BIND).AddElement({NS_BIND, "resource"}).AddText(resource_);
  send(request, Awaiting::Binding);
  return Error::None;
}

XmppEngine::Error XmppEngine::readBinding(const XmlElement& reply) {
  const XmlElement* binding = isIq(reply, "result") ? reply.FirstNamed(QN_BIND) : nullptr;
  const Jid bound(binding ? binding->TextNamed({NS_BIND, "jid"}) : "");
  if (bound.node().empty() || bound.resource().empty()) return Error::Bind;
  jid_ = bound;
  if (needsSession_) {
    XmlElement request = MakeIq("set", {}, "session");
    request.AddElement(QN_SESSION);
    send(request, Awaiting::Session);
  } else {
    setState(State::Open);
  }
  return Error::None;
}

void XmppEngine::send(const XmlElement& element, Awaiting next) {
  awaiting_ = next;
  output_.WriteOutput(element.Str(NS_CLIENT));
}

bool XmppEngine::SendStanza(const XmlElement& stanza) {
  if (state_ != State::Open) return false;
  output_.WriteOutput(stanza.Str(NS_CLIENT));
  return true;
}

void XmppEngine::Disconnect(Error error) {
  if (state_ == State::Closed) return;
  error_ = error;
  if (parser_) output_.WriteOutput("</stream:stream>");
  output_.CloseConnection();
  setState(State::Closed);
}

void XmppEngine::setState(State state) {
  state_ = state;
  SignalStateChange(state);
}

}  // namespace zerb::p2p
