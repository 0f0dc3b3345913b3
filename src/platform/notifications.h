// Named notifications: one part of the program announces an event, any number of others listen.
// Observers always run on the main thread.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace zerb::platform {

using NotificationHandler = std::function<void(const QVariant& object)>;

// Keeps a handler registered until it is reset, assigned to or destroyed. Main thread only.
class Observation {
 public:
  Observation() = default;
  void reset() { handler_.reset(); }
  bool isActive() const { return handler_ != nullptr; }

  Observation(Observation&&) = default;
  Observation& operator=(Observation&&) = default;

 private:
  friend Observation observeNotification(const QString& name, NotificationHandler handler);
  std::shared_ptr<NotificationHandler> handler_;
};

// Main thread only. A handler may end its own or any other observation.
[[nodiscard]] Observation observeNotification(const QString& name, NotificationHandler handler);

// From the main thread the observers have run when this returns, in the order in which they were
// registered; from any other thread the notification is queued for the main thread.
void postNotification(const QString& name, const QVariant& object = {});

}  // namespace zerb::platform
