#include "p2p/xmpp/xmpp_task.h"

namespace zerb::p2p {

TaskRunner::~TaskRunner() = default;

void TaskRunner::dispatchStanza(const XmlElement& stanza) {
  for (const auto& task : tasks_)
    if (!task->ended_ && task->HandleStanza(stanza)) return;
  if (isIq(stanza, "get") || isIq(stanza, "set"))
    SendStanza(MakeIqError(stanza, "service-unavailable"));
}

void TaskRunner::RunTasks() {
  // By index, since a task may create others.
  for (size_t i = 0; i < tasks_.size(); ++i) {
    XmppTask& task = *tasks_[i];
    if (task.ended_ || !std::exchange(task.runnable_, false)) continue;
    XmppTask::Step step = XmppTask::Step::Continue;
    while (step == XmppTask::Step::Continue) step = task.ProcessStart();
    task.ended_ = step != XmppTask::Step::Blocked;
  }
  std::erase_if(tasks_, [](const auto& task) { return task->ended_; });
}

void XmppTask::Start() {
  started_ = true;
  Wake();
}

void XmppTask::Wake() {
  if (!started_) return;
  runnable_ = true;
  runner_.WakeTasks();
}

void XmppTask::QueueStanza(XmlElement stanza) {
  queue_.push_back(std::move(stanza));
  Wake();
}

std::optional<XmlElement> XmppTask::NextStanza() {
  if (queue_.empty()) return std::nullopt;
  XmlElement stanza = std::move(queue_.front());
  queue_.pop_front();
  return stanza;
}

IqTask::IqTask(TaskRunner& runner, QName query, Jid to)
    : XmppTask(runner), id_(runner.NextId()), unsent_(MakeIq("get", to, id_)) {
  unsent_->AddElement(query);
}

bool IqTask::HandleStanza(const XmlElement& stanza) {
  if (!isIqResponse(stanza) || stanza.Attr("id") != id_) return false;
  if (!isFromOwnServer(stanza, runner().jid())) return false;
  QueueStanza(stanza);
  return true;
}

XmppTask::Step IqTask::ProcessStart() {
  if (unsent_ && !runner().SendStanza(*unsent_)) return Step::Error;
  unsent_.reset();
  const std::optional<XmlElement> response = NextStanza();
  if (!response) return Step::Blocked;
  ProcessResponse(*response);
  return Step::Done;
}

}  // namespace zerb::p2p
