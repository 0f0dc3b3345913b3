// The client's side of an XMPP stream (RFC 6120), apart from any socket: TLS first, then the
// password, then a resource, and from there on stanzas.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "p2p/base/signal.h"
#include "p2p/xmpp/jid.h"
#include "p2p/xmpp/sasl_plain.h"
#include "p2p/xmpp/xmpp_stanza_parser.h"

namespace zerb::p2p {

// Where the engine's bytes go.
class XmppOutputHandler {
 public:
  virtual ~XmppOutputHandler() = default;

  virtual void WriteOutput(std::string_view bytes) = 0;
  // True promises that from now on bytes pass only through TLS with a server trusted for `domain`.
  virtual bool StartTls(const std::string& domain) = 0;
  virtual void CloseConnection() = 0;
};

class XmppEngine {
 public:
  enum class State { None, Start, Opening, Open, Closed };
  enum class Error { None, Xml, Stream, Version, Unauthorized, Tls, Auth, Bind, ConnectionClosed };

  XmppEngine(XmppOutputHandler& output, const Jid& account, std::string_view password,
             std::string resource);

  Signal<State> SignalStateChange;
  Signal<const XmlElement&> SignalStanza;  // only while open

  // Opens the stream, once the connection is there.
  void Connect();
  void HandleInput(std::string_view bytes);
  // False unless the stream is open.
  bool SendStanza(const XmlElement& stanza);
  // Ends the stream. Only the first call counts.
  void Disconnect(Error error = Error::None);

  State state() const { return state_; }
  Error error() const { return error_; }
  // The account; once open, with the resource that the server gave.
  const Jid& jid() const { return jid_; }

 private:
  enum class Awaiting { TlsOffer, TlsAnswer, Mechanisms, Verdict, BindOffer, Binding, Session };

  void startStream();
  void handleElement(const XmlElement& element);
  Error signIn(const XmlElement& element);
  Error requestTls(const XmlElement& features);
  Error beginTls(const XmlElement& answer);
  Error authenticate(const XmlElement& features);
  Error readVerdict(const XmlElement& verdict);
  Error requestBinding(const XmlElement& features);
  Error readBinding(const XmlElement& reply);
  void send(const XmlElement& element, Awaiting next);
  void setState(State state);

  XmppOutputHandler& output_;
  Jid jid_;
  std::string resource_;
  std::optional<SaslPlainMechanism> mechanism_;  // until it has been used
  std::unique_ptr<XmppStanzaParser> parser_;
  int streamNumber_ = 0;
  State state_ = State::Start;
  Error error_ = Error::None;
  Awaiting awaiting_ = Awaiting::TlsOffer;
  bool encrypted_ = false;
  bool needsSession_ = false;
};

}  // namespace zerb::p2p
