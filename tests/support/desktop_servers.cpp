/*
 * Turns options into command lines and configuration files, starts the servers as child processes
 * and waits until they are ready. A server that shows another display owns it as `screen_`, which
 * is up before the server starts, so that its display name or port can go into the arguments. The
 * layout and the desktop helper are set up before such a server is launched, except for xrdp,
 * where the desktop comes last. Keys reach a display over short Xlib connections, and sound goes
 * to the channel server over a Unix socket.
 */
#include "support/desktop_servers.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <ranges>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "support/ports.h"
#include "support/scripted_server.h"

namespace zerb::test {
namespace {

namespace fs = std::filesystem;

// `autorun=desk` leads to the [desk] section, which connects through libvnc to the VNC port of
// `screen_`. That section has to stay last, because the constructor of `RdpServer` appends lines
// that belong to it.
constexpr char kRdpConfig[] = R"([Globals]
ini_version=1
fork=true
port=tcp://127.0.0.1:$PORT
tcp_nodelay=true
security_layer=$LAYER
crypt_level=$LEVEL
certificate=$CERT
key_file=$KEY
autorun=desk
allow_channels=true
bitmap_cache=$CACHE
bitmap_compression=$RLE
bulk_compression=$BULK
max_bpp=32
use_fastpath=$FASTPATH
[Logging]
LogFile=$DIR/server.log
LogLevel=DEBUG
EnableSyslog=false
[Channels]
rdpdr=true
rdpsnd=true
drdynvc=true
cliprdr=true
[desk]
name=desk
lib=libvnc.so
ip=127.0.0.1
port=$SCREEN
username=na
password=na
)";

std::string sizeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string truth(bool value) {
  return value ? "true" : "false";
}

std::string levelName(RdpOptions::Security security) {
  // Indexed by the enumerators in the order of `RdpOptions::Security`, so both must change
  // together: Fips is 4 and gives "fips". Tls, at 0, gives "high".
  constexpr const char* kNames[] = {"high", "low", "medium", "high", "fips", "none"};
  return kNames[static_cast<size_t>(security)];
}

// Root in a container may be allowed a mount namespace but no user namespace, or the reverse.
const char* namespaceFlags() {
  // Tried once per process by running `true` in new user and mount namespaces, and kept for later
  // calls. When that fails, only a mount namespace is asked for.
  static const char* const flags =
      Process({{"unshare", "-Urm", "true"}}).wait() == 0 ? "-Urm" : "-m";
  return flags;
}

std::shared_ptr<Peer> connectToUnixSocket(const std::string& path) {
  auto peer = std::make_shared<Peer>(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  // One byte less than the array holds, which with the zeroed `sun_path` keeps the path
  // terminated.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  // An empty pointer means that nobody listens there yet, so a caller can try again.
  if (connect(peer->fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
  return peer;
}

}  // namespace

std::string XServer::display() const {
  // Going through a number drops the newline that ends the file: "7\n" becomes ":7".
  return ":" + std::to_string(std::stoi(readFile(dir().file("display"))));
}

void lockGroupOn(const std::string& display, unsigned group) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) throw std::runtime_error("cannot open display " + display);
  XkbLockGroup(x, XkbUseCoreKbd, group);
  // Waits until the server has handled the request, so the group is in force on return.
  XSync(x, False);
  XCloseDisplay(x);
}

XDesktop& XServer::desktop() {
  if (!desktop_) desktop_ = std::make_unique<XDesktop>(display());
  return *desktop_;
}

void XServer::setLayout(const std::string& layout, const std::string& variant) {
  run(confined({"setxkbmap", "-display", display(), "-layout", layout, "-variant", variant}));
}

void XServer::loadKeymap(const std::string& file) {
  run(confined({"xkbcomp", "-w0", file, display()}));
}

void XServer::lockGroup(unsigned group) {
  lockGroupOn(display(), group);
}

void XServer::pressKeys(const std::string& keys) {
  Display* x = XOpenDisplay(display().c_str());
  if (!x) throw std::runtime_error("cannot open display " + display());
  // A name made of digits alone is a key code, so "5" means code 5 and not the key that types 5.
  // Xlib answers 0 for a keysym that no key has, which is thrown as an error rather than sent.
  const auto codeOf = [x](const std::string& name) {
    const bool isCode = name.find_first_not_of("0123456789") == std::string::npos;
    const unsigned code =
        isCode ? std::stoul(name) : XKeysymToKeycode(x, XStringToKeysym(name.c_str()));
    if (code == 0) throw std::runtime_error("no key for " + name);
    return code;
  };
  std::istringstream chords(keys);
  for (std::string chord; chords >> chord;) {
    // A leading sign sends one event only, so after "+Shift_L" the key stays down until a later
    // "-Shift_L".
    if (chord.size() > 1 && (chord[0] == '+' || chord[0] == '-')) {
      XTestFakeKeyEvent(x, codeOf(chord.substr(1)), chord[0] == '+', CurrentTime);
      continue;
    }
    // The whole chord is looked up before its first press, so an unknown name leaves none of its
    // keys held. The plus sign always separates here, so its own key goes by the name "plus".
    std::vector<unsigned> codes;
    for (const auto part : std::views::split(chord, '+')) {
      codes.push_back(codeOf(std::string(part.begin(), part.end())));
    }
    for (const unsigned code : codes) XTestFakeKeyEvent(x, code, True, CurrentTime);
    // Last pressed, first released: "Shift_L+59" sends Shift_L down, 59 down, 59 up, Shift_L up,
    // so that Shift covers the whole stroke.
    for (const unsigned code : std::views::reverse(codes)) {
      XTestFakeKeyEvent(x, code, False, CurrentTime);
    }
  }
  XSync(x, False);
  XCloseDisplay(x);
}

void XServer::kill() {
  desktop_.reset();  // Xlib ends the process when its server goes away under it.
  Server::kill();
  // A file left behind could pass the readiness test in `launchX` with the old number, before a
  // new server has written its own.
  fs::remove(dir().file("display"));
}

// The server picks a free display number itself and writes it down once it is ready. It listens on
// an abstract socket only, so being killed leaves nothing behind.
void XServer::launchX(std::vector<std::string> argv) {
  // The shell opens descriptor 3 on the file and then replaces itself with the server, so the
  // process that is started, and later killed, is the server itself. The last "sh" only fills $0,
  // which "$@" leaves out.
  argv.insert(argv.begin(), {"sh", "-c", "exec \"$@\" 3>display", "sh"});
  // Without -noreset the server would reset when its last client leaves, and a layout set by the
  // short-lived `setxkbmap` would be lost.
  argv.insert(argv.end(), {"-displayfd", "3", "-nolisten", "tcp", "-nolisten", "unix", "-noreset"});
  // The newline marks the number as complete: a lone "1" might be the start of "12".
  launch(confined(std::move(argv)),
         [this] { return readFile(dir().file("display")).ends_with('\n'); });
}

XvfbServer::XvfbServer(int width, int height) {
  launchX({"Xvfb", "-screen", "0", sizeText(width, height) + "x24"});
}

VncServer::VncServer(const VncOptions& options) : XServer(options.port) {
  if (!options.password.empty()) {
    // The tool reads the plain password from its input and writes the obscured form that
    // -PasswordFile expects, so this has to run before the launch.
    Command obscure = confined({"sh", "-c", "tigervncpasswd -f >password"});
    obscure.input = options.password + "\n";
    run(obscure);
  }
  launchX({"Xtigervnc", "-geometry", sizeText(options.width, options.height), "-depth", "24",
           "-interface", "127.0.0.1", "-rfbport", std::to_string(port()), "-SecurityTypes",
           options.password.empty() ? "None" : "VncAuth", "-PasswordFile", dir().file("password"),
           "-UseBlacklist=0", "-AlwaysShared"});
}

// -forever keeps x11vnc serving after its first client has left, and -shared lets several clients
// in at once.
X11vncServer::X11vncServer(const X11vncOptions& options) : screen_(options.width, options.height) {
  desktop();  // Hides the pointer before any client sees it.
  if (!options.layout.empty()) screen_.setLayout(options.layout, options.variant);
  // Shared memory would outlive a server that is killed, until the system has none left.
  std::vector<std::string> argv = {"x11vnc",        "-display",   screen_.display(), "-rfbport",
                                   expand("$PORT"), "-localhost", "-forever",        "-shared",
                                   "-nocursor",     "-noshm",     "-quiet"};
  if (options.password.empty()) {
    argv.emplace_back("-nopw");
  } else {
    argv.insert(argv.end(), {"-passwd", options.password});
  }
  if (!options.modTweak) argv.emplace_back("-nomodtweak");
  if (options.repeat) argv.emplace_back("-repeat");
  launch(confined(std::move(argv)));
}

// Before the display that it shows.
X11vncServer::~X11vncServer() {
  // Members are destroyed before the base class, so without this call `screen_` would end while
  // x11vnc still uses it.
  kill();
}

// The server itself, not x0vncserver: that script starts it as a child, which its end would leave
// running.
X0vncServer::X0vncServer(const std::string& layout, const std::string& variant) {
  desktop();  // Hides the pointer before any client sees it.
  if (!layout.empty()) screen_.setLayout(layout, variant);
  // As for x11vnc, shared memory would outlive a server that is killed.
  launch(confined({"X0tigervnc", "-display", screen_.display(), "-UseSHM=0", "-rfbport",
                   expand("$PORT"), "-interface", "127.0.0.1", "-localhost", "-SecurityTypes",
                   "None"}));
}

// Before the display that it shows.
X0vncServer::~X0vncServer() {
  kill();
}

// Its VNC port is given as a display number, 5900 below the port.
QemuServer::QemuServer() {
  constexpr uint16_t kFirstDisplayPort = 5900;
  // Port 5907 would be given as display 7, so the port must not be below 5900. -S keeps the
  // processor stopped from the start. The trace option writes each key event to the file that
  // `keys()` reads.
  launch(confined({"qemu-system-x86_64", "-nodefaults", "-machine", "pc", "-vga", "std", "-S",
                   "-display", "none", "-name", "test", "-vnc",
                   "127.0.0.1:" + std::to_string(port() - kFirstDisplayPort), "-trace",
                   "enable=vnc_key_event_map,file=" + dir().file("keys")}));
}

std::string QemuServer::keys() const {
  // A line with "down 1, sym 0xff09 -> keycode 0xf [tab]" yields "+tab", and "down 0" yields
  // "-tab". The dot matches no newline, so a match stays within its line.
  static const std::regex kEvent(R"(down ([01]), sym 0x[0-9a-f]+ -> keycode 0x[0-9a-f]+ \[(.*)\])");
  std::string keys;
  const std::string trace = readFile(dir().file("keys"));
  for (auto event = std::sregex_iterator(trace.begin(), trace.end(), kEvent);
       event != std::sregex_iterator(); ++event) {
    keys +=
        (keys.empty() ? "" : " ") + std::string((*event)[1] == "1" ? "+" : "-") + (*event)[2].str();
  }
  return keys;
}

RdpServer::RdpServer(const RdpOptions& options)
    : Server(options.port),
      screen_({.width = options.width, .height = options.height}),
      certificate_(options.certificate ? *options.certificate : testAuthority().issue()) {
  const bool tls = options.security == RdpOptions::Security::Tls;
  // Only Tls selects the "tls" layer; the other choices use the "rdp" layer and differ in their
  // level.
  std::string config = expand(kRdpConfig, {{"LAYER", tls ? "tls" : "rdp"},
                                           {"LEVEL", levelName(options.security)},
                                           {"CERT", certificate_.certFile},
                                           {"KEY", certificate_.keyFile},
                                           {"CACHE", truth(options.bitmapCache)},
                                           {"RLE", truth(options.bitmapCompression)},
                                           {"BULK", truth(options.bulkCompression)},
                                           {"FASTPATH", options.fastPath ? "both" : "none"},
                                           {"SCREEN", std::to_string(screen_.port())}});
  if (options.keepsItsSize) config += "disabled_encodings_mask=1\n";
  // The number goes in without its colon: display ":7" gives "chansrvport=DISPLAY(7)".
  if (options.channels) config += "chansrvport=DISPLAY(" + screen_.display().substr(1) + ")\n";
  Command server = confined({"xrdp", "-n", "-c", dir().write("xrdp.ini", config)});

  // Standard security needs a key under /etc/xrdp, and the channels need sockets under /run.
  // Mounting a private folder over /etc/xrdp hides what is there, so the key maps and settings are
  // copied first.
  if (!tls || options.channels) {
    run(confined({"sh", "-c",
                  "mkdir -p etc run/xrdp/sockdir && cd /etc/xrdp && "
                  "cp km-* xrdp_keyboard.ini sesman.ini ~/etc/"}));
    server = withPrivateFolders(server.argv);
    // Written to the private etc folder, which the server sees as /etc/xrdp.
    run(withPrivateFolders({"xrdp-keygen", "xrdp", "etc/rsakeys.ini"}));
  }
  if (options.channels) {
    Command channels = withPrivateFolders({"xrdp-chansrv"});
    channels.env["DISPLAY"] = screen_.display();
    // Puts the log where `channelLog()` looks for it.
    channels.env["CHANSRV_LOG_PATH"] = dir().path();
    channelServer_ = std::make_unique<Process>(channels);
    // The socket has to exist before xrdp starts, so that a session finds the channel server.
    awaitReady(*channelServer_, "xrdp-chansrv",
               [this] { return fs::exists(channelSocket("xrdp_chansrv_socket_")); });
  }
  launch(server);
  desktop();  // Hides the pointer before any client sees it.
}

// The key for standard security and the channel sockets have fixed paths under /etc and /run.
Command RdpServer::withPrivateFolders(std::vector<std::string> argv) const {
  // Each call gets a mount namespace of its own, but all of them bind the same two folders. A key
  // or socket made by one process is therefore seen by the others, and nothing changes in the
  // system's own folders.
  argv.insert(argv.begin(),
              {"unshare", namespaceFlags(), "sh", "-c",
               "mount -n --bind etc /etc/xrdp && mount -n --bind run /run && exec \"$@\"", "sh"});
  return confined(std::move(argv));
}

std::string RdpServer::channelSocket(const std::string& name) const {
  // This process is outside those namespaces, so it reaches the sockets through the folder itself
  // and not through /run.
  return dir().file("run/xrdp/sockdir/" + name + screen_.display().substr(1));
}

std::string RdpServer::channelLog() const {
  return readFile(dir().file("xrdp-chansrv." + screen_.display().substr(1) + ".log"));
}

void RdpServer::playSound(std::span<const int16_t> samples) {
  const auto connected = [this] {
    // The connection is tried anew at each poll and kept once made, so later calls go on with the
    // same one.
    if (!soundFeed_)
      soundFeed_ = connectToUnixSocket(channelSocket("xrdp_chansrv_audio_out_socket_"));
    return soundFeed_ != nullptr;
  };
  if (!waitUntil(connected)) throw std::runtime_error("no sound channel:\n" + channelLog());
  constexpr size_t kSamplesAMessage = 2048;
  while (!samples.empty()) {
    // An even limit keeps left and right together. 5000 samples go out as 2048, 2048 and 904.
    const auto piece = samples.first(std::min(samples.size(), kSamplesAMessage));
    // The second word is the length in bytes with these 8 included: 4104 for a full message of
    // 2048 samples.
    const uint32_t header[] = {0, static_cast<uint32_t>(8 + piece.size_bytes())};
    soundFeed_->write({reinterpret_cast<const char*>(header), sizeof header});
    soundFeed_->write({reinterpret_cast<const char*>(piece.data()), piece.size_bytes()});
    samples = samples.subspan(piece.size());
  }
}

NlaServer::NlaServer(const NlaOptions& options)
    : screen_(options.width, options.height),
      certificate_(testAuthority().issue({.rsaBits = options.rsaBits})) {
  // The shadow server looks here for its certificate and would otherwise make one of its own,
  // which `certificate()` would not match.
  dir().write(".config/freerdp/shadow/shadow.crt", readFile(certificate_.certFile));
  dir().write(".config/freerdp/shadow/shadow.key", readFile(certificate_.keyFile));
  // The tool prints the account as a line with the hashed password, which becomes the file that
  // the server checks logons against.
  const std::string account =
      run(confined({"winpr-hash", "-u", options.user, "-p", options.password, "-f", "sam"}));
  desktop();  // Hides the pointer before any client sees it.
  launch(confined({"freerdp-shadow-cli", "/bind-address:127.0.0.1", expand("/port:$PORT"),
                   "/sec:nla", "+auth", "/sam-file:" + dir().write("sam", account)},
                  {{"DISPLAY", screen_.display()}}));
}

// Before the display that it watches.
NlaServer::~NlaServer() {
  kill();
}

}  // namespace zerb::test
