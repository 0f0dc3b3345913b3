#include "support/qt/test_profile.h"

#include <QDirIterator>

#include "platform/defaults.h"
#include "platform/files.h"
#include "platform/keychain.h"
#include "platform/openers.h"
#include "platform/profile.h"
#include "platform/reachability.h"
#include "platform/services.h"
#include "platform/sound.h"

namespace zerb::test {

TestProfile::TestProfile(platform::DeviceKind device) {
  if (!folder_.isValid() || !platform::openProfile(path())) qFatal("Cannot make a test profile");
  platform::keychain::useEncryptedFile();
  platform::setDeviceKind(device);
  platform::setExternalScreenAllowed(false);
  platform::overrideNetworkStatus(platform::NetworkStatus::WiFi);
  platform::setShortSoundPlayer([this](const QString& name) { playedSounds += name; });
  platform::setProgramLauncher([this](const QString& program, const QStringList& arguments) {
    startedPrograms += QStringList(program) + arguments;
    return true;
  });
}

// The profile stays the open one, so that nothing late can reach the user's own folders.
TestProfile::~TestProfile() {
  platform::setProgramLauncher({});
  platform::setShortSoundPlayer({});
  platform::overrideNetworkStatus(std::nullopt);
  platform::defaults::reload();
}

void TestProfile::restart() {
  platform::openProfile(path());
  platform::defaults::reload();
}

void TestProfile::setService(const QString& name, const QString& value) {
  const QString file = platform::servicesFilePath();
  const QByteArray line = (name + " = " + value + '\n').toUtf8();
  platform::writeFileAtomically(file, platform::readWholeFile(file).data + line);
}

QStringList TestProfile::filesContaining(const QString& text) const {
  // Without its last byte the little-endian form also matches big-endian text.
  const QByteArray wide(reinterpret_cast<const char*>(text.utf16()), text.size() * 2 - 1);
  QStringList files;
  QDirIterator walk(path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    const QByteArray content = platform::readWholeFile(walk.next()).data;
    if (content.contains(text.toUtf8()) || content.contains(wide)) files += walk.filePath();
  }
  return files;
}

}  // namespace zerb::test
