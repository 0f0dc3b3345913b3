/*
 * Starts a private PulseAudio, and a private D-Bus daemon with a GNOME keyring on it, through the
 * `Server` base. Both are reached over Unix sockets in the fixture's folder, so readiness is
 * judged by asking the service with a client program instead of by looking at a port. The recorder
 * and the bus are extra processes beside the one that `Server` starts and kills.
 */
#include "support/session_services.h"

#include <cstring>

namespace zerb::test {
namespace {

// No service folders, so the bus never starts a keyring of its own accord.
constexpr char kBusConfig[] = R"(<busconfig>
  <type>session</type>
  <listen>$ADDRESS</listen>
  <policy context="default">
    <allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/>
  </policy>
</busconfig>
)";

}  // namespace

SoundServer::SoundServer(int sampleRate) : sampleRate_(sampleRate) {
  const std::string sink =
      "module-null-sink sink_name=out channels=2 format=s16le norewinds=1 rate=";
  const Command probe = confined({"pactl", "-s", socketAddress(), "info"});
  // `-n` skips the default startup script, so the modules loaded at startup are those named here.
  // The idle time of -1 keeps the server alive while it has no clients.
  launch(confined({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                   "--disable-shm", "-L", sink + std::to_string(sampleRate), "-L",
                   expand("module-native-protocol-unix socket=$DIR/socket auth-anonymous=1")}),
         [probe] { return Process(probe).wait() == 0; });
}

void SoundServer::startRecording() {
  // The old recorder must go before the file is emptied, or it could still add samples to the new
  // recording.
  recorder_.reset();
  dir().write("recording", "");
  recorder_ = std::make_unique<Process>(confined(
      {"parec", "-s", socketAddress(), "-d", "out.monitor", "--latency-msec=20", "--raw",
       "--format=s16le", "--channels=2", "--rate=" + std::to_string(sampleRate_), "recording"}));
  // The monitor of a null sink delivers silence too, so samples arrive even when nothing plays.
  awaitReady(*recorder_, "parec", [this] { return !recorded().empty(); });
}

std::vector<int16_t> SoundServer::recorded() const {
  const std::string bytes = readFile(dir().file("recording"));
  // The file may be read in the middle of a write; the division drops an odd last byte, so 7 bytes
  // give 3 samples.
  std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
  return samples;
}

SecretService::SecretService() {
  const std::string config =
      dir().write("bus.conf", expand(kBusConfig, {{"ADDRESS", busAddress()}}));
  bus_ = std::make_unique<Process>(
      confined({"dbus-daemon", "--nofork", "--print-address", "--config-file=" + config}));
  // The daemon prints its address, which includes the `guid=` part, once it listens.
  awaitReady(*bus_, "dbus-daemon",
             [this] { return bus_->output().find("guid=") != std::string::npos; });

  const std::map<std::string, std::string> onBus = {{"DBUS_SESSION_BUS_ADDRESS", busAddress()}};
  Command keyring =
      confined({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, onBus);
  // `--unlock` reads the keyring's password from standard input.
  keyring.input = "secret";
  const Command probe = confined(
      {"dbus-send", "--print-reply", "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
       "org.freedesktop.Secret.Service.ReadAlias", "string:default"},
      onBus);
  // The service can answer before it has a default collection, with the bare path `/`, so a
  // successful exit is not enough. `probe` is captured by value because `start` runs this check
  // again after the constructor has returned.
  launch(keyring, [probe] {
    Process question(probe);
    return question.wait() == 0 && question.output().find("/collection/") != std::string::npos;
  });
}

}  // namespace zerb::test
