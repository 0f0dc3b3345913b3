// Real X, VNC and RDP servers. Each has a `desktop()` to paint on and to read input from.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/certificates.h"
#include "support/server.h"
#include "support/x_desktop.h"

namespace zerb::test {

class XServer : public Server {
 public:
  // ":N", the value for DISPLAY.
  std::string display() const;
  // Made on first use, and gone after `kill`.
  XDesktop& desktop();
  // Gives the desktop a keyboard layout, such as "de", or "us,ru" for two, at once. The first of
  // them is in force.
  void setLayout(const std::string& layout, const std::string& variant = {});
  // Loads a key map of the `xkbcomp` format, as a program of its own may load it.
  void loadKeymap(const std::string& file);
  // Puts another of the layouts in force, 0 for the first, as a keyboard's switch would.
  void lockGroup(unsigned group);
  // Presses and lets go of keys as a keyboard would, leaving the layout in force as it is (xdotool
  // puts the layout of each key in force while it presses it, and lets go of a Shift held for
  // another key).
  // `keys` are chords such as "Shift_L+59", or "+Shift_L" that only presses and "-Shift_L" that
  // only lets go, with spaces between them, of keysym names or key codes.
  void pressKeys(const std::string& keys);
  void kill() override;

 protected:
  using Server::Server;
  void launchX(std::vector<std::string> argv);

 private:
  std::unique_ptr<XDesktop> desktop_;
};

// What `XServer::lockGroup` does, on a display (":N") that another process started.
void lockGroupOn(const std::string& display, unsigned group);

// A bare X server, for running real windows.
class XvfbServer : public XServer {
 public:
  explicit XvfbServer(int width = 640, int height = 480);
};

struct VncOptions {
  int width = 640;
  int height = 480;
  // Empty asks for no authentication.
  std::string password = {};
  uint16_t port = 0;
};

// Sends Raw, CopyRect, RRE, Hextile and ZRLE, but never Zlib.
class VncServer : public XServer {
 public:
  explicit VncServer(const VncOptions& options = {});
};

struct X11vncOptions {
  int width = 640;
  int height = 480;
  // Empty asks for no authentication.
  std::string password = {};
  // As it comes, it adds the Shift that a character needs, and lets go of a held Shift for a keysym
  // that its key gives without Shift, such as Tab. Without, it presses the key and nothing else.
  bool modTweak = true;
  // The desktop's keyboard layout, such as "gb", given before the server reads its key table.
  std::string layout = {};
  std::string variant = {};
  // Leaves the desktop's key repeat as it is while a client is connected, rather than off.
  bool repeat = false;
};

// x11vnc on an X server of its own: the library under it serves many desktop-sharing programs. It
// sends Raw, RRE, Hextile, Zlib and ZRLE. Asked for a green maximum of 31, as we ask, its ZRLE
// encoder writes a raw tile at one byte a pixel, so a busy picture breaks that encoding.
class X11vncServer : public Server {
 public:
  explicit X11vncServer(const X11vncOptions& options = {});
  ~X11vncServer() override;

  XDesktop& desktop() { return screen_.desktop(); }
  XServer& screen() { return screen_; }

 private:
  XvfbServer screen_;
};

// x0vncserver, which shares a running X desktop, here one of its own. It asks for no
// authentication. It adds no Shift: it presses a key that types the keysym with the Shifts as
// held, and types nothing where no key does.
class X0vncServer : public Server {
 public:
  // `layout`, such as "gb", is the desktop's, given before the server reads its key table.
  explicit X0vncServer(const std::string& layout = {}, const std::string& variant = {});
  ~X0vncServer() override;

  XDesktop& desktop() { return screen_.desktop(); }
  XServer& screen() { return screen_; }

 private:
  XvfbServer screen_;
};

// The VNC server of a virtual machine's console, here a paused machine with no guest: its picture
// is 640x480 and black, and its desktop is named "QEMU (test)". It turns each keysym into a key
// through a table of its own, with the Shifts as sent, and writes down which key it chose.
class QemuServer : public Server {
 public:
  QemuServer();

  // The keys that the machine was given so far, by their names in that table: "+shift +tab -tab
  // -shift". A keysym that it found no key for is "+unmapped".
  std::string keys() const;
};

struct RdpOptions {
  // TLS, or standard RDP security at one of its levels.
  enum class Security { Tls, Low, Medium, High, Fips, None };
  Security security = Security::Tls;
  // The size of the desktop behind it. Ask for the same size when connecting.
  int width = 640;
  int height = 480;
  // Resizes the session of a client that asked for another size, rather than the desktop.
  bool keepsItsSize = false;
  bool bitmapCache = true;
  bool bitmapCompression = true;
  bool bulkCompression = true;
  bool fastPath = true;
  // Also runs the server for the clipboard, device, dynamic and sound channels.
  bool channels = false;
  // By default one from `testAuthority()` for localhost and 127.0.0.1.
  std::optional<Certificate> certificate = {};
  uint16_t port = 0;
};

// An RDP server without network level authentication. A client that logs on automatically, under
// any name, reaches the desktop; any other is shown the server's login window.
class RdpServer : public Server {
 public:
  explicit RdpServer(const RdpOptions& options = {});

  XDesktop& desktop() { return screen_.desktop(); }
  VncServer& screen() { return screen_; }
  const Certificate& certificate() const { return certificate_; }

  // The rest needs `channels`.
  std::string channelLog() const;
  // Plays interleaved 16-bit stereo to the client, at the rate they agreed on. The server holds
  // the tail back, so end with silence. Throws when no client has agreed on a format in time.
  void playSound(std::span<const int16_t> samples);

 private:
  Command withPrivateFolders(std::vector<std::string> argv) const;
  std::string channelSocket(const std::string& name) const;

  VncServer screen_;
  Certificate certificate_;
  std::unique_ptr<Process> channelServer_;
  std::shared_ptr<class Peer> soundFeed_;
};

struct NlaOptions {
  std::string user = "user";
  std::string password = "secret";
  int width = 640;
  int height = 480;
  // The key size of its certificate, which `testAuthority()` issues for localhost and 127.0.0.1.
  int rsaBits = 2048;
};

// An RDP server that insists on network level authentication. It answers a wrong password by
// closing the connection. Connect at 15, 16 or 32 bits a pixel.
class NlaServer : public Server {
 public:
  explicit NlaServer(const NlaOptions& options = {});
  ~NlaServer() override;

  XDesktop& desktop() { return screen_.desktop(); }
  const Certificate& certificate() const { return certificate_; }

 private:
  XvfbServer screen_;
  Certificate certificate_;
};

}  // namespace zerb::test
