// Presence, through which the devices of an account find one another.
#pragma once

#include "p2p/base/signal.h"
#include "p2p/xmpp/xmpp_task.h"

namespace zerb::p2p {

// The capabilities node that this program and its companions announce.
constexpr std::string_view kClientCapabilitiesNode = "urn:x-orvane:client:caps";

struct Status {
  enum class Show { None, Offline, Xa, Away, Dnd, Online, Chat };

  Jid jid;
  int priority = 0;
  Show show = Show::None;
  std::string status;
  bool available = false;
  bool know_capabilities = false;
  bool phone_capability = false;
  bool video_capability = false;      // read only
  bool fileshare_capability = false;  // written only
  bool is_google_client = false;      // its capabilities node is kClientCapabilitiesNode
  std::string version;
  std::string clientinfo;  // unique id, system name, RDP port, VNC port and more, between commas
  std::string sent_time;   // read only
};

// Once started, sends whatever it is given, in order.
class PresenceOutTask : public XmppTask {
 public:
  using XmppTask::XmppTask;

  void Send(const Status& status) { QueueStanza(TranslateStatus(status)); }
  void SendProbe(const Jid& address);
  static XmlElement TranslateStatus(const Status& status);

 private:
  Step ProcessStart() override;
};

// Reports every presence but those of type "error".
class PresencePushTask : public XmppTask {
 public:
  using XmppTask::XmppTask;

  Signal<const Status&> SignalPresenceStatus;

  bool HandleStanza(const XmlElement& stanza) override;
  static Status FillStatus(const XmlElement& stanza);

 private:
  Step ProcessStart() override;
};

}  // namespace zerb::p2p
