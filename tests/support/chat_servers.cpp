#include "support/chat_servers.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

namespace zerb::test {
namespace {

constexpr char kXmppConfig[] = R"(
data_path = "$DIR/data"; certificates = "$DIR/certs"; plugin_paths = {"$DIR/mods"}
log = {debug = "$DIR/server.log"}; interfaces = {"127.0.0.1"}; c2s_ports = {$PORT}
modules_enabled = {"tls", "saslauth", "roster", "disco", "ping", "jingleinfo"}
modules_disabled = {"s2s", "s2s_auth_certs", "offline"}
authentication = "internal_plain"; run_as_root = true
ssl = {key = "$KEY", certificate = "$CERT"}
$MORE
VirtualHost "$DOMAIN"
)";

constexpr char kJingleInfoModule[] = R"(
local st = require "util.stanza"
local query = require "util.xml".parse([==[<query xmlns='google:jingleinfo'>$ANSWER</query>]==])
local function answer(event)
  event.origin.send(st.reply(event.stanza):add_child(st.clone(query)))
  return true
end
module:hook("iq-get/self/google:jingleinfo:query", answer)
module:hook("iq-get/host/google:jingleinfo:query", answer)
)";

// A name as the server spells it in its data folder.
std::string storedName(const std::string& name) {
  std::string stored;
  for (const unsigned char c : name) {
    char escaped[4];
    snprintf(escaped, sizeof escaped, std::isalnum(c) ? "%c" : "%%%02x", c);
    stored += escaped;
  }
  return stored;
}

bool answersStun(uint16_t port) {
  constexpr uint8_t kBindingRequest[20] = {0, 1, 0, 0, 0x21, 0x12, 0xA4, 0x42, 1};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  pollfd probe{.fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0), .events = POLLIN, .revents = 0};
  sendto(probe.fd, kBindingRequest, sizeof kBindingRequest, 0,
         reinterpret_cast<sockaddr*>(&address), sizeof address);
  const bool answered = poll(&probe, 1, 100) == 1;
  close(probe.fd);
  return answered;
}

}  // namespace

TurnServer::TurnServer() {
  const std::string config = expand(
      "listening-ip=127.0.0.1\nrelay-ip=127.0.0.1\nlistening-port=$PORT\n"
      "no-tls\nno-dtls\nno-cli\nno-rfc5780\nallow-loopback-peers\nrelay-threads=1\n"
      "lt-cred-mech\nuser=$USER:$SECRET\nrealm=test\n"
      "userdb=$DIR/turndb\npidfile=$DIR/turn.pid\nlog-file=stdout\n",
      {{"USER", kUser}, {"SECRET", kPassword}});
  launch(confined({"turnserver", "-c", dir().write("turn.conf", config)}),
         [this] { return answersStun(port()); });
}

XmppServer::XmppServer(const XmppOptions& options)
    : Server(options.port),
      certificate_(options.certificate ? *options.certificate
                                       : testAuthority().issue({.host = options.domain})) {
  std::filesystem::create_directory(dir().file("certs"));
  dir().write("mods/mod_jingleinfo.lua",
              expand(kJingleInfoModule, {{"ANSWER", options.jingleInfo}}));
  for (const auto& [user, password] : options.accounts) {
    dir().write("data/" + storedName(options.domain) + "/accounts/" + storedName(user) + ".dat",
                "return {password = [==[" + password + "]==]}\n");
  }
  const std::string config = expand(kXmppConfig, {{"KEY", certificate_.keyFile},
                                                  {"CERT", certificate_.certFile},
                                                  {"MORE", options.config},
                                                  {"DOMAIN", options.domain}});
  launch(confined({"prosody", "-F", "--config", dir().write("prosody.cfg.lua", config)}));
}

}  // namespace zerb::test
