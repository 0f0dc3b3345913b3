// The question whether usage statistics may be sent, and their daily upload.
#pragma once

class QObject;

namespace zerb {

// Asks once in an installation, and only where a statistics service is set.
void checkForStatsRequest(QObject* owner);

// With the user's consent, uploads the counters unless that was done on this day of the month.
void checkUploadStats();

}  // namespace zerb
