// Usage counters: how often the user does things. They are kept and sent only while the user agrees
// to it, and sent only where services.conf names a statistics service.
#pragma once

#include <QString>
#include <QVariantMap>

namespace zerb::Counters {

// Counts one event, by its dotted name. Any thread; the count is made on the main thread.
void increment(const QString& event);

// Posts the counts and forgets them, whether or not they arrive. Any thread.
void upload();

// Forgets the counts. Main thread only, as are the following.
void reset();

// The counts, by "event.model.system version".
QVariantMap stats();

// Where they are kept, in a hidden folder of Documents.
QString countersFilename();

}  // namespace zerb::Counters
