// The Jingle sessions of one sign-in. It takes offers from the own account only, and gives a
// session only the stanzas that name it and come from its peer.
#pragma once

#include <list>
#include <map>

#include "p2p/session/session.h"

namespace zerb::p2p {

// Serves the sessions of one type.
class SessionClient {
 public:
  virtual ~SessionClient() = default;

  // For an incoming session, before its offer is announced.
  virtual void OnSessionCreate(Session& session) = 0;
  // For every session, from the loop, just before it is destroyed.
  virtual void OnSessionDestroy(Session& session) = 0;
};

class SessionManager {
 public:
  SessionManager(TaskRunner& xmpp, HttpPortAllocator& allocator);

  // The client must stay until destroyAll has run, or until the manager is no longer used.
  void AddClient(std::string_view contentType, SessionClient& client);
  // A session of a type that has a client, ready for Initiate.
  Session& CreateSession(std::string_view contentType);
  // Ends and destroys every session at once. Not from inside a session's signal.
  void destroyAll(std::string_view reason);

  // For an IQ "set" that holds a `jingle` element.
  void OnIncomingMessage(const XmlElement& stanza);
  void OnIncomingResponse(const XmlElement& stanza);

 private:
  Session& addSession(std::string id, std::string_view contentType);
  Session* findSession(const Jid& remote, const std::string& id);
  void onOffer(const Jid& from, const XmlElement& jingle);
  void destroyEndedSessions();

  TaskRunner& xmpp_;
  HttpPortAllocator& allocator_;
  std::map<std::string, SessionClient*, std::less<>> clients_;
  std::list<Session> sessions_;
  Timer reaper_;
};

// Brings a manager its stanzas. The manager must outlive the task's last run.
class SessionManagerTask : public XmppTask {
 public:
  SessionManagerTask(TaskRunner& runner, SessionManager& manager)
      : XmppTask(runner), manager_(manager) {}

  bool HandleStanza(const XmlElement& stanza) override;

 private:
  Step ProcessStart() override;

  SessionManager& manager_;
};

}  // namespace zerb::p2p
