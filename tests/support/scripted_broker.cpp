/*
 * Plays a desktop broker that answers XML requests over HTTP and can turn a connection into a
 * tunnel. serve() reads one request, names its step, records it, and then stalls, sends a canned
 * reply, runs the tunnel or asks answer() for the XML. TunnelPeer reads and writes the tunnel's
 * frames, and runTunnel() uses it to agree on an id and a listener port, then joins each raised
 * channel to the desktop through a DesktopLink. The listener port learned there goes into later
 * desktop-connection replies, so the tunnel has to be up before a client asks for one.
 */
#include "support/scripted_broker.h"

#include <openssl/evp.h>

#include <algorithm>
#include <sstream>

namespace zerb::test {
namespace {

// Handed out with get-configuration. For the other steps answer() wants exactly this as the Cookie
// header, or it replies with an error.
constexpr char kCookie[] = "JSESSIONID=4F2A";
constexpr char kConnectionId[] = "6F1B0C52_77D4_4E0B_9C1A_0123456789AB_LONGER_THAN_MOST";

std::string hex(size_t value) {
  std::ostringstream text;
  text << std::hex << std::uppercase << value;
  return text.str();
}

// Values whose names end this way travel in base64, which has no colon, bar or semicolon to clash
// with the separators. Other values go as they are.
bool isText(const std::string& name) {
  return name.ends_with("=S") || name.ends_with("=E");
}

std::string recode(int (*codec)(unsigned char*, const unsigned char*, int), const std::string& in) {
  // Room for both directions: base64 makes 4 bytes from each 3 begun, and the encoder adds a zero
  // byte.
  std::string out(in.size() * 2 + 8, '\0');
  codec(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  // Cuts at the first zero byte, which drops the unused room and the zeros that the decoder writes
  // for padding: "YWI=" decodes to "ab" and a zero. Text with a zero byte inside would be cut
  // short.
  return out.c_str();
}

std::string encode(const TunnelPeer::Properties& properties) {
  std::string list;
  for (const auto& [name, value] : properties) {
    list += name + ":" + (isText(name) ? recode(EVP_EncodeBlock, value) : value) + "|";
  }
  return list;
}

TunnelPeer::Properties decode(const std::string& list) {
  TunnelPeer::Properties properties;
  std::istringstream in(list);
  // The name ends at the first colon and the value at the next bar, so a value may hold colons:
  // "cid=I:7|" gives "cid=I" and "7".
  for (std::string name, value; std::getline(in, name, ':') && std::getline(in, value, '|');) {
    properties[name] = isText(name) ? recode(EVP_DecodeBlock, value) : value;
  }
  return properties;
}

// Takes a frame apart field by field.
struct Fields {
  // A reference, so the frame must outlive the reader.
  const std::string& wire;
  // Skips the letter of the frame's kind and its semicolon.
  size_t at = 2;

  unsigned number() {
    // Moves `at` past the next semicolon and keeps the old place. In "D;1F;0;" the first call
    // gives 31 and leaves `at` at 5. stoul stops at the semicolon.
    const size_t start = std::exchange(at, wire.find(';', at) + 1);
    return static_cast<unsigned>(std::stoul(wire.substr(start, at - start), nullptr, 16));
  }
  std::string counted() {
    const size_t length = number();
    // Goes by the length and not by a search, so the bytes may hold semicolons. The extra 1 steps
    // over the closing one.
    return wire.substr(std::exchange(at, at + length + 1), length);
  }
};

// Empty when `before` is missing. When `after` is missing, the rest of the text.
std::string between(const std::string& text, const std::string& before, const std::string& after) {
  const size_t found = text.find(before);
  if (found == std::string::npos) return {};
  const size_t start = found + before.size();
  return text.substr(start, text.find(after, start) - start);
}

std::string tag(const std::string& name, const std::string& content) {
  return "<" + name + ">" + content + "</" + name + ">\n";
}

std::string outcome(const std::string& operation, const std::string& result,
                    const std::string& content = {}) {
  return "<?xml version=\"1.0\"?>\n<broker version=\"4.5\">\n" +
         tag(operation, tag("result", result) + content) + "</broker>";
}

std::string screen(const std::string& name) {
  std::string param = tag("name", "text") + tag("values", tag("value", "Authorised use only."));
  if (name == "windows-password") {
    // The second domain has a semicolon in its name, so a client that splits on it would show the
    // wrong choices.
    param = tag("name", "domain") + tag("values", tag("value", "CORP") + tag("value", "LAB;2"));
  }
  return tag("authentication",
             tag("screen", tag("name", name) + tag("params", tag("param", param))));
}

std::string desktop(const std::string& id, const std::string& name, const std::string& matches) {
  return tag("desktop", tag("id", id) + tag("name", name) + tag("protocol-match", matches));
}

std::string submitted(const std::string& body, const std::string& name) {
  // Matches the markup as one string, so a body with spaces or line breaks between these tags
  // counts as not having the value.
  return between(body, "<name>" + name + "</name><values><value>", "</value>");
}

std::string escaped(const std::string& text) {
  std::string result;
  for (const char c : text) result += c == '&' ? "&amp;" : c == '<' ? "&lt;" : std::string(1, c);
  return result;
}

// The step is the name of the operation, but a submitted form goes by the name of its screen. The
// cut at the slash turns an empty element such as "get-desktops/" into "get-desktops". A body that
// does not match gives an empty step.
std::string stepOf(const std::string& head, const std::string& body) {
  if (head.starts_with("POST /ice/tunnel?")) return "tunnel";
  const std::string operation = between(body, "<broker version=\"4.0\"><", ">");
  if (operation == "do-submit-authentication") return between(body, "<screen><name>", "<");
  return operation.substr(0, operation.find('/'));
}

// Raises a channel, passes the desktop's bytes into it, and lowers it when the desktop hangs up.
class DesktopLink {
 public:
  DesktopLink(TunnelPeer& tunnel, unsigned channel, uint16_t port)
      : desktop_(Peer::connectTo(port)) {
    const TunnelPeer::Properties id{{"chanID=I", std::to_string(channel)}};
    // Sent before the thread starts, so the client hears that the channel is up before any of its
    // data.
    tunnel.send("raise-rp", id);
    // The thread keeps `this` and the tunnel, so a link must stay where it was built and must not
    // outlive the tunnel.
    downstream_ = std::jthread([this, &tunnel, channel, id] {
      for (std::string data; !(data = desktop_.readSome()).empty();) tunnel.sendData(channel, data);
      tunnel.send("lower", id);
    });
  }
  // Ends the thread's blocking read. Without it the jthread, which joins when destroyed, could
  // wait for a desktop that stays connected.
  ~DesktopLink() { desktop_.hangUp(); }

  void write(std::string_view data) { desktop_.write(data); }

 private:
  Peer desktop_;
  // Declared after `desktop_`, so it is joined before the connection it reads from is destroyed.
  std::jthread downstream_;
};

}  // namespace

std::optional<TunnelPeer::Frame> TunnelPeer::next() {
  const std::string sizeLine = peer_.readUntil("\r\n");
  // Nothing more to read, a chunk without its line end and a frame without its last semicolon all
  // come back as nullopt. So does a chunk of size 0.
  if (sizeLine.empty()) return std::nullopt;
  Frame frame{.wire = peer_.read(std::stoul(sizeLine, nullptr, 16))};
  if (peer_.read(2) != "\r\n" || !frame.wire.ends_with(';')) return std::nullopt;
  frame.name = frame.wire.substr(0, 1);
  if (frame.name == "A") return frame;

  Fields fields{frame.wire};
  // Passes over the two numbers in the places where send() writes its sequence number and 0.
  fields.number();
  fields.number();
  if (frame.name == "D") {
    frame.channel = fields.number();
    frame.data = fields.counted();
  } else {
    // The kind gives way to the message's own name. Without one the name is empty, which callers
    // of nextMessage() take for the end.
    frame.name = decode(fields.counted())["messageType=S"];
    frame.properties = decode(fields.counted());
  }
  return frame;
}

TunnelPeer::Frame TunnelPeer::nextMessage() {
  Frame frame;
  // Passes over "A" frames. At the end of the stream the name is empty.
  while ((frame = next().value_or(Frame{})).name == "A") {
  }
  return frame;
}

bool TunnelPeer::sendChunk(std::string_view frame) {
  // send() and sendData() already hold this mutex when they come here, so it has to be one that a
  // thread can lock again.
  const std::lock_guard lock(mutex_);
  return peer_.write(hex(frame.size()).append("\r\n").append(frame).append("\r\n"));
}

void TunnelPeer::send(const std::string& name, const Properties& properties) {
  const std::string header = encode({{"messageType=S", name}});
  const std::string body = encode(properties);
  // Covers both the numbering and the write. The links' threads send too, and frames would
  // otherwise go out with their numbers out of order.
  const std::lock_guard lock(mutex_);
  // "ready" without properties, as number 4, is "M;4;0;17;messageType=S:cmVhZHk=|;0;;": the
  // header's 23 bytes are 17 in hex.
  sendChunk("M;" + hex(++sequence_) + ";0;" + hex(header.size()) + ";" + header + ";" +
            hex(body.size()) + ";" + body + ";");
}

bool TunnelPeer::sendData(unsigned channel, std::string_view data) {
  const std::lock_guard lock(mutex_);
  std::string frame = "D;" + hex(++sequence_) + ";0;" + hex(channel) + ";" + hex(data.size()) + ";";
  return sendChunk(frame.append(data).append(";"));
}

std::string TunnelPeer::authenticate(int lostContactMs) {
  // The argument is worked out first, so this waits for the client's opening message and returns
  // its cid to it.
  send("please-init", {{"cid=S", nextMessage().properties["cid=S"]}});
  const std::string id = nextMessage().properties["capID=S"];
  // Sent whatever the id is; the caller compares the returned id.
  send("authenticated", {{"allowAutoReconnection=B", "false"},
                         {"capID=S", id},
                         {"lostContactTimeout=L", std::to_string(lostContactMs)},
                         {"disconnectedTimeout=L", "60000"}});
  return id;
}

int TunnelPeer::requestListener(int clientPort, int maxConnections) {
  send("listen-rq", {{"clientPort=I", std::to_string(clientPort)},
                     {"clientHost=S", "0.0.0.0"},
                     {"serverHost=S", "desk7.corp.test"},
                     {"serverPort=I", "3389"},
                     {"maxConnections=I", std::to_string(maxConnections)},
                     {"portName=S", "RDP"},
                     {"cid=I", "7"}});
  // The port in the client's reply, or 0 when the reply has none.
  return std::atoi(nextMessage().properties["clientPort=I"].c_str());
}

ScriptedBroker::ScriptedBroker(BrokerOptions options)
    : options_(std::move(options)),
      server_([this](Peer& client) { serve(client); }),
      front_(server_.port()) {
  tlsPort_ = front_.port();
}

std::vector<ScriptedBroker::Request> ScriptedBroker::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> ScriptedBroker::steps() const {
  std::vector<std::string> names;
  for (const Request& request : requests()) names.push_back(request.step);
  return names;
}

std::vector<std::string> ScriptedBroker::tunnelMessages() const {
  const std::lock_guard lock(mutex_);
  return tunnelMessages_;
}

void ScriptedBroker::serve(Peer& client) {
  Request request{.head = client.readUntil("\r\n\r\n")};
  if (request.head.empty()) return;
  // The leading "0" makes a missing Content-Length read as 0 and does not change a number that is
  // there.
  request.body = client.read(std::stoul("0" + between(request.head, "Content-Length: ", "\r")));
  request.step = stepOf(request.head, request.body);
  {
    // Recorded before any reply, so a test that has its answer, or waits at a stalled step,
    // already finds the request here.
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  if (request.step == options_.stallAt) return ScriptedServer::staySilent(client);
  const auto given = options_.replies.find(request.step);
  if (request.step == "tunnel" && given == options_.replies.end()) return runTunnel(client);

  // A canned reply goes before the built-in one, and for "tunnel" it takes the place of the tunnel
  // itself.
  const std::string body = given != options_.replies.end() ? given->second : answer(request);
  const bool first = request.step == "get-configuration";
  client.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
               (first ? "Set-Cookie: " + std::string(kCookie) + "; Path=/broker; Secure\r\n" : "") +
               "Connection: close\r\n\r\n" + body);
}

std::string ScriptedBroker::answer(const Request& request) const {
  const std::string& step = request.step;
  // Where the login starts, directly or after the disclaimer.
  const std::string firstScreen =
      options_.passcode.empty() ? "windows-password" : "securid-passcode";
  if (step == "get-configuration") {
    return outcome("configuration", "ok", screen(options_.disclaimer ? "disclaimer" : firstScreen));
  }
  if (between(request.head, "Cookie: ", "\r") != kCookie)
    return tag("broker", tag("result", "error"));
  if (step == "disclaimer") return outcome("submit-authentication", "partial", screen(firstScreen));
  if (step == "get-user-global-preferences") return outcome("user-global-preferences", "ok");
  if (step == "do-logout") return outcome("logout", "ok");
  if (step == "get-tunnel-connection") {
    return outcome("tunnel-connection", "ok",
                   tag("bypass-tunnel", options_.bypassTunnel ? "true" : "false") +
                       tag("connection-id", kConnectionId) +
                       tag("server1", "https://127.0.0.1:" + std::to_string(tlsPort_)));
  }
  if (step == "get-desktops") {
    return outcome("desktops", "ok",
                   desktop("cn=1", "Design", "FALSE") +
                       desktop("cn=o&amp;m", "Office &amp; Mail", "") +
                       desktop("cn=3", "Build", "TRUE"));
  }
  // Any step not named above counts as a login screen, so an unknown one ends in "Access denied."
  if (step != "get-desktop-connection") return authenticate(request);
  // The body is not parsed, so the id is compared in its escaped form. The other two desktops are
  // refused.
  if (between(request.body, "<desktop-id>", "<") != "cn=o&amp;m") {
    return outcome(
        "desktop-connection", "error",
        tag("user-message", "This desktop is being maintained. Please try again later."));
  }
  // Without a tunnel the client is sent straight to the desktop; otherwise to the port it reported
  // in runTunnel(), which runs on another connection.
  const int port = options_.bypassTunnel ? options_.desktopPort : listenerPort_.load();
  return outcome("desktop-connection", "ok",
                 tag("address", "localhost") + tag("port", std::to_string(port)) +
                     tag("user-name", "ann") + tag("password", "one;time") +
                     tag("domain-name", "CORP"));
}

std::string ScriptedBroker::authenticate(const Request& request) const {
  const auto holds = [&](const std::string& name, const std::string& value) {
    // Escapes the expected value rather than decoding the submitted one.
    return submitted(request.body, name) == escaped(value);
  };
  const auto ask = [](const std::string& name) {
    return outcome("submit-authentication", "partial", screen(name));
  };
  if (request.step == "securid-passcode" && holds("passcode", options_.passcode)) {
    // A login with both codes set goes from passcode to next token code to Windows password. A
    // wrong value at any of them gets the error at the end, and the client may submit again.
    return ask(options_.nextToken.empty() ? "windows-password" : "securid-nexttokencode");
  }
  if (request.step == "securid-nexttokencode" && holds("tokencode", options_.nextToken)) {
    return ask("windows-password");
  }
  if (request.step == "windows-password" && holds("password", options_.password)) {
    return outcome("submit-authentication", "ok");
  }
  return outcome("submit-authentication", "error", tag("user-message", "Access denied."));
}

// Joins each channel to a connection of its own to the desktop.
void ScriptedBroker::runTunnel(Peer& client) {
  client.write(TunnelPeer::kAnswerHead);
  TunnelPeer tunnel(client);
  if (tunnel.authenticate() != kConnectionId) return;
  listenerPort_ = tunnel.requestListener();
  tunnel.send("ready");

  // Declared after `tunnel`, so the links, whose threads send through it, are destroyed before it.
  std::map<unsigned, DesktopLink> links;
  for (TunnelPeer::Frame frame; !(frame = tunnel.nextMessage()).name.empty();) {
    if (frame.name == "D") {
      // Data for a channel that was never raised makes at() throw.
      links.at(frame.channel).write(frame.data);
      continue;
    }
    if (frame.name == "raise-rq") {
      const auto channel = static_cast<unsigned>(std::stoul(frame.properties["chanID=I"]));
      // Builds the link in place. A channel raised a second time keeps its first connection, and
      // no new one is opened.
      links.try_emplace(channel, tunnel, channel, options_.desktopPort);
    }
    const std::lock_guard lock(mutex_);
    // Data frames do not get here, so the list holds the names of control messages, from those
    // after the handshake on.
    tunnelMessages_.push_back(frame.name);
  }
  client.hangUp();
}

}  // namespace zerb::test
