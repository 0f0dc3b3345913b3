// A throwaway profile, and the rest of the device's state, for the length of one test.
#pragma once

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/device.h"

namespace zerb::test {

// Opens an empty profile in a temporary folder, with the keychain in its encrypted file. While it
// exists the network counts as up, and short sounds and other programs are recorded, not started.
class TestProfile {
 public:
  explicit TestProfile(platform::DeviceKind device = platform::DeviceKind::Phone);
  ~TestProfile();

  QString path() const { return folder_.path(); }

  // Forgets whatever the device layer holds in memory, as a new process would.
  void restart();

  // Adds a line to the profile's services.conf.
  void setService(const QString& name, const QString& value);

  // The files of the profile that hold `text` as UTF-8 or UTF-16.
  QStringList filesContaining(const QString& text) const;

  QStringList playedSounds;
  QList<QStringList> startedPrograms;  // Each is the program followed by its arguments.

 private:
  QTemporaryDir folder_;
};

}  // namespace zerb::test
