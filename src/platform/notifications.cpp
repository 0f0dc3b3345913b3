/*
 * Keeps a list of weak references to handlers under each name, while the Observation handed to the
 * caller holds the handler itself. A post on the main thread runs the handlers before it returns;
 * from another thread it is queued there.
 */
#include "platform/notifications.h"

#include <map>
#include <vector>

#include "platform/main_thread.h"

namespace zerb::platform {
namespace {

using Observers = std::vector<std::weak_ptr<NotificationHandler>>;

Observers& observersOf(const QString& name) {
  static std::map<QString, Observers> observers;
  Observers& named = observers[name];
  // Ending an observation leaves its entry behind, so expired ones are cleared at each lookup.
  std::erase_if(named, [](const auto& observer) { return observer.expired(); });
  return named;
}

}  // namespace

Observation observeNotification(const QString& name, NotificationHandler handler) {
  Observation observation;
  observation.handler_ = std::make_shared<NotificationHandler>(std::move(handler));
  observersOf(name).push_back(observation.handler_);
  return observation;
}

void postNotification(const QString& name, const QVariant& object) {
  if (!isMainThread()) return postToMainThread([name, object] { postNotification(name, object); });
  // Handlers may end observations and add others, so both the list and each handler are copied.
  for (const auto& observer : Observers(observersOf(name))) {
    // An earlier handler in this loop may have ended this observation since the list was copied.
    if (observer.expired()) continue;
    const NotificationHandler handler = *observer.lock();
    handler(object);
  }
}

}  // namespace zerb::platform
