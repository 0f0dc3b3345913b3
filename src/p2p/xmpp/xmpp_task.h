// Tasks: the pieces of work that share one XMPP stream, each looking after its own stanzas.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "p2p/xmpp/stanzas.h"

namespace zerb::p2p {

class XmppTask;

// Owns the tasks of a stream, offers them its stanzas, and runs those that have work.
class TaskRunner {
 public:
  virtual ~TaskRunner();

  // The own full address.
  virtual const Jid& jid() const = 0;
  // False when the stream is not open.
  virtual bool SendStanza(const XmlElement& stanza) = 0;
  // Asks for RunTasks to be called soon, but not from within this call.
  virtual void WakeTasks() = 0;

  // A new task, still to be started. The runner deletes it when it has ended.
  template <typename Task, typename... Arguments>
  Task& create(Arguments&&... arguments) {
    tasks_.push_back(std::make_unique<Task>(*this, std::forward<Arguments>(arguments)...));
    return static_cast<Task&>(*tasks_.back());
  }

  // Offers the stanza to each task until one takes it. A request that none takes is refused.
  void dispatchStanza(const XmlElement& stanza);
  void RunTasks();
  std::string NextId() { return std::to_string(++lastId_); }

 private:
  std::vector<std::unique_ptr<XmppTask>> tasks_;
  uint64_t lastId_ = 0;
};

class XmppTask {
 public:
  explicit XmppTask(TaskRunner& runner) : runner_(runner) {}
  virtual ~XmppTask() = default;

  void Start();
  // Whether the task takes the stanza. It should only queue it, and do the work in ProcessStart.
  virtual bool HandleStanza(const XmlElement&) { return false; }
  // Adds to the stanzas that NextStanza gives, and wakes the task.
  void QueueStanza(XmlElement stanza);

 protected:
  enum class Step { Blocked, Continue, Done, Error };

  // One step of the task. After Blocked it is called again only once the task has been woken.
  virtual Step ProcessStart() = 0;

  bool isStarted() const { return started_; }
  std::optional<XmlElement> NextStanza();
  TaskRunner& runner() const { return runner_; }

 private:
  friend class TaskRunner;

  void Wake();

  TaskRunner& runner_;
  std::deque<XmlElement> queue_;
  bool started_ = false;
  bool runnable_ = false;
  bool ended_ = false;
};

// Sends one "get" to the user's own server and waits, without a limit, for the response.
class IqTask : public XmppTask {
 public:
  IqTask(TaskRunner& runner, QName query, Jid to);

  bool HandleStanza(const XmlElement& stanza) override;

 protected:
  // With a result or an error.
  virtual void ProcessResponse(const XmlElement& response) = 0;

 private:
  Step ProcessStart() override;

  std::string id_;
  std::optional<XmlElement> unsent_;
};

}  // namespace zerb::p2p
