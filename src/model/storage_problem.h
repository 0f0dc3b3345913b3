// Telling the user that stored data could not be read or written.
#pragma once

namespace zerb {

enum class StorageProblem {
  SettingsUnreadable,
  SettingsNotSaved,
  KeychainUnreadable,
  KeychainNotSaved,
  KeychainNotErased,
  SessionPasswordNotSaved
};

// Posts notification::kStorageProblem from the event loop, so that one found during the launch is
// heard too. A failed save or erasure of keychain data is told each time, the rest once. Any
// thread.
void reportStorageProblem(StorageProblem problem);

}  // namespace zerb
