/*
 * Plays a remote desktop gateway for tests: each connection is authenticated over HTTP with NTLM,
 * and then carries RPC PDUs. A client opens two connections, and serve() pairs them by the
 * connection cookie in their opening PDUs. The OUT channel's thread lends its connection to the
 * shared Tunnel and sleeps, while the IN channel's thread reads requests, passes their data to the
 * computer and sends the answers on the OUT channel. A third thread, the pump, sends the
 * computer's bytes back, held to the client's acknowledgements. Departures that the checks catch
 * are kept as complaints for the test to read.
 */
#include "support/scripted_gateway.h"

#include <openssl/evp.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <random>
#include <utility>

#include "support/tls_stream.h"
#include "support/wait.h"

namespace zerb::test {
namespace {

using namespace std::string_literals;

enum PduType {
  kRequest = 0,
  kResponse = 2,
  kFault = 3,
  kBind = 11,
  kBindAck = 12,
  kAuth3 = 16,
  kRts = 20
};
// A PDU that is not split carries both flags, 3 together. In the pump's long reply, the pieces
// between the first and the last carry neither.
constexpr uint8_t kFirst = 1;
constexpr uint8_t kLast = 2;
constexpr size_t kMaxFragment = 4088;
// The 48 bytes are a 16-byte header, 8 bytes of response fields, an 8-byte trailer and a 16-byte
// signature. A full stub of 4040 bytes needs no padding, as 8 + 4040 is a multiple of 8.
constexpr size_t kMaxStub = kMaxFragment - 48;
constexpr size_t kBatch = 16 * kMaxStub;
constexpr uint32_t kWindow = 262144;
constexpr uint32_t kAccessDenied = 0x800759DA;
// Twenty bytes, as the offsets in connect() and sendToServer() expect. The "s" suffix keeps the
// leading zeros, at which a plain literal would end.
const std::string kTunnelHandle = "\0\0\0\0tunnel-handle-16"s;
const std::string kChannelHandle = "\0\0\0\0channel-handle16"s;

// Low byte first, so le(0x1234, 2) is 34 12. Higher bytes that do not fit in `size` are dropped,
// and `size` must not exceed 4, the width of the value.
std::string le(uint32_t value, size_t size = 4) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string be(uint32_t value) {
  return le(__builtin_bswap32(value));
}

std::string words(std::initializer_list<uint32_t> values) {
  std::string bytes;
  for (const uint32_t value : values) bytes += le(value);
  return bytes;
}

// Reads low byte first by walking down from the last byte: 34 12 gives 0x1234. Reading past the
// end throws std::out_of_range.
uint32_t number(std::string_view bytes, size_t offset, size_t size) {
  uint32_t value = 0;
  while (size-- > 0) value = value << 8 | static_cast<uint8_t>(bytes.at(offset + size));
  return value;
}

std::string wide(const std::string& ascii) {
  std::string text;
  for (const char c : ascii) text += le(static_cast<uint8_t>(c), 2);
  return text;
}

// Serves both ways, as OpenSSL's block encoder and decoder have the same signature. The buffer
// also has room for the zero that the encoder appends, and a failed decoding, which returns -1,
// gives an empty string.
std::string base64(int (*convert)(unsigned char*, const unsigned char*, int),
                   const std::string& in) {
  std::string out(in.size() * 2 + 8, 0);
  const int size = convert(reinterpret_cast<unsigned char*>(out.data()),
                           reinterpret_cast<const unsigned char*>(in.data()), int(in.size()));
  return out.substr(0, size_t(std::max(size, 0)));
}

std::string ntlmTokenOf(const std::string& request) {
  const std::string_view label = "\r\nAuthorization: NTLM ";
  if (request.find(label) == std::string::npos) return {};
  const size_t start = request.find(label) + label.size();
  const std::string text = request.substr(start, request.find("\r\n", start) - start);
  const std::string token = base64(EVP_DecodeBlock, text);
  // EVP_DecodeBlock counts the padding as zero bytes, so one byte is cut for each "=". "TQ=="
  // decodes to three bytes, of which one is kept.
  return token.substr(0, token.size() - size_t(std::count(text.begin(), text.end(), '=')));
}

// The page holds the very word that a careless client would take for a yes.
std::string unauthorized(const std::string& offer) {
  const std::string page = "<html>No Success" + std::string(6000, ' ') + "</html>";
  return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Negotiate\r\nWWW-Authenticate: " + offer +
         "\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page;
}

// Padding brings the body to a multiple of 8 before the trailer, so a body of 28 bytes gets 4. The
// trailer records that number, and the header's total length covers everything, the authentication
// value included. Without such a value there is neither padding nor trailer.
std::string pdu(PduType type, uint8_t flags, uint32_t callId, std::string body,
                const std::string& authValue = {}) {
  if (!authValue.empty()) {
    const size_t padding = (8 - body.size() % 8) % 8;
    body += std::string(padding, '\xEE') + "\x0A\x05" + le(padding, 2) + le(1) + authValue;
  }
  return "\x05\0"s + char(type) + char(flags) + le(0x10) + le(16 + body.size(), 2) +
         le(authValue.size(), 2) + le(callId) + body;
}

std::string rts(uint16_t flags, uint16_t commands, const std::string& body) {
  return pdu(kRts, kFirst | kLast, 0, le(flags, 2) + le(commands, 2) + body);
}

// The stub's length goes first, as the allocation hint. The signature is filler, but it has the 16
// bytes that kMaxStub reckons with.
std::string response(uint8_t flags, uint32_t callId, std::string_view stub) {
  std::string body = le(stub.size()) + le(0);
  return pdu(kResponse, flags, callId, std::move(body.append(stub)), std::string(16, 'S'));
}

}  // namespace

// One TLS connection, read PDU by PDU and written in random pieces if the options ask for it.
// readRequest() sets `method`, by which serve() tells the IN channel from the OUT channel.
class ScriptedGateway::Channel {
 public:
  Channel(Peer& peer, const ScriptedGateway& gateway)
      : peer(peer), tls(peer, gateway.certificate_), shuffle_(gateway.options_.shuffleRecords) {}

  // Empty when the connection ends.
  std::string readPdu() {
    std::string bytes(tls.read(16));
    // The length counts the 16-byte header itself. A smaller number would wrap around in the
    // subtraction below, and a bare header is treated like the end of the connection.
    if (bytes.empty() || number(bytes, 8, 2) <= 16) return {};
    const std::string_view body = tls.read(number(bytes, 8, 2) - 16);
    return body.empty() ? std::string() : bytes.append(body);
  }

  bool write(std::string_view bytes) {
    if (!shuffle_) return tls.write(bytes);
    for (size_t size; !bytes.empty(); bytes.remove_prefix(size)) {
      // One time in three the piece is at most 24 bytes, which often cuts a header in two.
      // Otherwise the draw goes up to twice what is left, so that with 1000 bytes left about half
      // of the draws send them all. 16384 is the most that a TLS record holds.
      const size_t longest = random(3) == 1 ? 24 : std::min<size_t>(bytes.size() * 2, 16384);
      size = std::min(bytes.size(), random(longest));
      if (!tls.write(bytes.substr(0, size))) return false;
    }
    return true;
  }

  Peer& peer;
  TlsStream tls;
  std::string method;

 private:
  size_t random(size_t most) { return 1 + generator_() % most; }

  const bool shuffle_;
  // It has the default seed, so each channel draws the same numbers in every run.
  std::minstd_rand generator_;
};

// The IN channel's thread runs it. The OUT channel's only lends it that connection.
class ScriptedGateway::Tunnel {
 public:
  explicit Tunnel(ScriptedGateway& gateway) : gateway_(gateway), options_(gateway.options_) {}

  // Blocks the OUT channel's thread, since the channel lives on that thread's stack and must
  // outlast its use by run().
  void lend(Channel& out, const std::string& cookie) {
    std::unique_lock lock(mutex_);
    out_ = &out;
    outCookie_ = cookie;
    changed_.notify_all();
    // If no IN channel comes in time, the loan is withdrawn and the next wait ends at once. Once
    // run() has begun, the wait has no limit.
    if (!changed_.wait_for(lock, kPatience, [this] { return running_; })) out_ = nullptr;
    changed_.wait(lock, [this] { return !out_ || finished_; });
  }

  void run(Channel& in) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, kPatience, [this] { return out_ != nullptr; })) return;
    // Set under the same lock that saw out_, so lend() cannot withdraw the channel in between.
    running_ = true;
    changed_.notify_all();
    lock.unlock();

    // The huge length makes all that follows on the OUT channel the body of one response.
    send("HTTP/1.1 200 Success\r\nContent-Length: 1073741824\r\n\r\n" +
         rts(0, 1, words({2, 120000})) + rts(0, 3, words({6, 1, 0, 65536, 2, 120000})));
    // Answers held back must go out before this thread waits for more input, or the client and the
    // gateway could wait for each other.
    in.tls.beforeWaiting = [this] { flush(); };
    for (std::string next; !(next = in.readPdu()).empty() && handle(next);) continue;
    flush();

    set(closing_);
    // The order matters. closing_ has freed a pump that waits for acknowledgements, and the two
    // hang-ups end its writing and its reading, so that it can be joined. finished_ comes last,
    // because lend() then returns and the OUT channel is destroyed.
    out_->peer.hangUp();
    if (computer_) computer_->hangUp();
    if (pump_.joinable()) pump_.join();
    set(finished_);
  }

 private:
  void set(bool& flag) {
    const std::lock_guard lock(mutex_);
    flag = true;
    changed_.notify_all();
  }

  // takeAck() calls this with mutex_ held, so the gateway's lock is taken second. Code that holds
  // the gateway's lock must not wait for this one.
  bool expect(bool holds, const char* complaint) {
    return holds || gateway_.expect(false, complaint);
  }

  bool send(std::string_view bytes) {
    // The IN thread and the pump both write to the OUT channel, and their PDUs must not mix.
    const std::lock_guard lock(sendMutex_);
    return out_->write(bytes);
  }

  bool handle(std::string_view whole) {
    const uint32_t type = number(whole, 2, 1);
    // These PDUs have no trailer, signature or counted call id, so they must leave before the
    // checks below.
    if (type == kRts) return takeAck(whole);
    // Works back from the end. A request with a 20-byte stub is 72 bytes long: the signature
    // starts at 56, the trailer at 48, and with 4 bytes of padding the body is the 28 bytes from
    // 16 on.
    const size_t authStart = whole.size() - number(whole, 10, 2);
    const size_t trailer = authStart - 8;
    const uint32_t padding = number(whole, trailer + 2, 1);
    const std::string_view body = whole.substr(16, trailer - padding - 16);
    const std::string_view authValue = whole.substr(authStart);
    if (!expect(whole.size() <= kMaxFragment && trailer % 8 == 0 && padding < 8, "bad length") ||
        !expect(whole.substr(trailer, 8) == "\x0A\x05" + le(padding, 2) + le(1), "bad trailer") ||
        !expect(number(whole, 3, 1) == (type == kRequest ? 0x03 : 0x13), "bad flags") ||
        !expect(number(whole, 12, 4) == nextCallId_, "call ids do not count from 0")) {
      return false;
    }
    // Only a request moves nextCallId_ on, so the bind, the auth3 and the first call all carry 0,
    // and the second call carries 1.
    if (type == kBind) return bind(body, authValue);
    if (type == kAuth3) return expect(body == le(0) && ntlm_.accept(authValue), "bad auth3");
    return expect(!options_.checkSignatures || ntlm_.verify(whole.substr(0, authStart), authValue),
                  "bad signature") &&
           expect(number(body, 0, 4) == body.size() - 8, "bad allocation hint") &&
           call(nextCallId_++, number(body, 6, 2), body.substr(8));
  }

  // Compares the body whole and answers with the same fragment sizes. The NTLM challenge travels
  // as the answer's authentication value, and the client's auth3 completes the handshake.
  bool bind(std::string_view body, std::string_view negotiate) {
    const std::string contexts =
        words({1, 0x10000, 0x44E265DD, 0x42CD7DAF}) + "\x85\x60\x3C\xDB\x6E\x7A\x27\x29" +
        words({0x30001, 0x8A885D04, 0x11C91CEB}) + "\x9F\xE8\x08\x00\x2B\x10\x48\x60"s + le(2);
    const std::string sizes = le(kMaxFragment, 2) + le(kMaxFragment, 2) + le(0);
    // The library insists on room for a version, even where the flags say that there is none.
    const auto challenge = ntlm_.accept(std::string(negotiate) + std::string(8, 0));
    return expect(body == sizes + contexts, "bad bind") &&
           gateway_.expect(challenge.has_value(), "bad NEGOTIATE: " + ntlm_.error()) &&
           send(pdu(kBindAck, kFirst | kLast, 0, sizes + std::string(36, 0), *challenge));
  }

  bool call(uint32_t id, uint32_t opnum, std::string_view stub) {
    const auto answer = [&](const std::string& result) {
      // An empty RTS PDU goes ahead of the response, so the client has to pass over it to find its
      // answer.
      const std::string ping = rts(1, 0, "");
      return send(ping + response(kFirst | kLast, id, result));
    };
    switch (opnum) {
      case 1:
        return expect(stub == words({0x5643, 0x5643, 0x436716C0, 0x56435452, 0x436715F8, 1, 0x10001,
                                     0, 1, 1, 1, 1}),
                      "bad CreateTunnel") &&
               answer(std::string(80, 'c') + kTunnelHandle + words({7, 0}));
      case 2:
        return expect(stub ==
                          kTunnelHandle +
                              words({0x5152, 0x5152, 0x4381FD18, 0, 0x40027DC0, 1, 0, 0, 1, 0, 1}) +
                              le(0, 2),
                      "bad AuthorizeTunnel") &&
               answer(words({0x20000, 0x5052, 0x5052, 0x20004, 0x5152, 0, 0, 0, 0}));
      case 4:
        // Both answers are 28 bytes long, and only the last four tell a refusal from success. A
        // refusal leaves computer_ empty, and calls 8 and 9 then fail.
        return answer(connect(stub) ? kChannelHandle + words({9, 0})
                                    : std::string(24, 0) + le(kAccessDenied));
      case 8:
        if (!expect(stub == kChannelHandle && computer_, "bad SetupReceivePipe")) return false;
        // This call gets no answer of its own here. Everything that the pump sends bears its id,
        // up to the closing code.
        pump_ = std::thread([this, id] { pump(id); });
        return true;
      default: return expect(opnum == 9 && computer_, "unexpected call") && sendToServer(id, stub);
    }
  }

  bool connect(std::string_view stub) {
    // The handle takes 20 bytes and four words follow, so the word at 36 holds 3 in its low half
    // and the port in its high half. Port 3389 gives the bytes 03 00 3D 0D.
    const uint32_t port = number(stub, 38, 2);
    const uint32_t count = number(stub, 48, 4);
    // The port and count come from the stub itself, so the comparison tests the rest of it, and
    // that both counts agree. "localhost" with its closing zero counts 10 characters, for a stub
    // of 80 bytes.
    const std::string fixed =
        words({0x43521BF8, 1, 0, 0, port << 16 | 3, 1, 0x43815678, count, 0, count});
    expect(stub.starts_with(kTunnelHandle + fixed) && stub.size() == 60 + 2 * count,
           "bad CreateChannel");
    // Another host is refused without a complaint, since asking for it is no breach of the
    // protocol.
    if (stub.substr(60) != wide(options_.host + '\0')) return false;
    // `new` builds the Peer in place from the returned value, where make_unique would have to move
    // it.
    computer_.reset(new Peer(Peer::connectTo(static_cast<uint16_t>(port))));
    return true;
  }

  bool sendToServer(uint32_t id, std::string_view stub) {
    const std::string_view data = stub.substr(32);
    // The first length includes the 4 bytes of the second: 100 bytes of data are announced as 104,
    // 1 and 100, high byte first.
    if (!expect(stub.starts_with(kChannelHandle + be(data.size() + 4) + be(1) + be(data.size())),
                "bad SendToServer")) {
      return false;
    }
    heldData_ += data;
    heldAnswers_ += response(kFirst | kLast, id, le(0));
    if (heldData_.size() >= kBatch) flush();
    return true;
  }

  // Requests that come in a burst are served in one go, or this script would set the pace.
  void flush() {
    if (heldAnswers_.empty()) return;
    computer_->write(heldData_);
    // Counted but never made to wait for the window: this thread is the one that takes
    // acknowledgements, so waiting here would stop the tunnel.
    sent_ += heldAnswers_.size();
    send(heldAnswers_);
    heldData_.clear();
    heldAnswers_.clear();
  }

  bool takeAck(std::string_view ack) {
    const uint32_t received = number(ack, 32, 4);
    const std::lock_guard lock(mutex_);
    // Unsigned differences keep this right when the counters wrap. With 0xFFFFFF00 acknowledged
    // and 0x100 sent, 512 bytes are open, and 0x10 acknowledges 272 of them. A number that goes
    // backwards becomes huge and is refused.
    const bool inRange = received - acknowledged_ <= sent_ - acknowledged_;
    acknowledged_ = received;
    changed_.notify_all();
    return expect(inRange && ack == rts(2, 2, words({13, 3, 1, received, kWindow}) + outCookie_),
                  "bad acknowledgement");
  }

  // Passes the computer's bytes on, as far as the client's acknowledgements allow.
  void pump(uint32_t callId) {
    std::minstd_rand generator;
    std::string buffer(kBatch, 0);
    uint8_t flags = kFirst;
    for (ssize_t count; (count = recv(computer_->fd(), buffer.data(), buffer.size(), 0)) > 0;) {
      std::string pdus;
      std::string_view data(buffer.data(), size_t(count));
      for (size_t size; !data.empty(); data.remove_prefix(size)) {
        // Four bytes of data look much like the closing return code.
        const size_t drawn = generator() % 16 == 0 ? 4 : 1 + generator() % kMaxStub;
        size = std::min(data.size(), options_.shuffleRecords ? drawn : kMaxStub);
        // Only the first piece takes kFirst, as the exchange leaves 0 for those after it.
        pdus += response(std::exchange(flags, 0), callId, data.substr(0, size));
      }
      std::unique_lock lock(mutex_);
      // Four full batches, cut without shuffling, are 4 * 65408 = 261632 bytes and just fit in the
      // window. closing_ ends the wait when no more acknowledgements will come.
      changed_.wait(lock,
                    [&] { return closing_ || sent_ - acknowledged_ + pdus.size() <= kWindow; });
      // Added before sending, or a quick acknowledgement could seem to exceed what was sent. The
      // lock is let go first, because takeAck() needs it while a write blocks.
      sent_ += pdus.size();
      lock.unlock();
      if (!send(pdus)) return;
    }
    // The flag alone tells this return code from four bytes of data.
    send(response(kLast, callId, le(options_.closingCode)));
  }

  ScriptedGateway& gateway_;
  const GatewayOptions& options_;
  GssAcceptor ntlm_;
  uint32_t nextCallId_ = 0;
  std::unique_ptr<Peer> computer_;
  std::string heldData_;
  std::string heldAnswers_;
  std::thread pump_;
  std::mutex sendMutex_;
  // Atomic because flush() adds to it without mutex_, while the pump adds to it under the lock.
  std::atomic<uint32_t> sent_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  // Borrowed from the thread in lend(). It stays unchanged from running_ to finished_, so send()
  // reads it without mutex_.
  Channel* out_ = nullptr;
  std::string outCookie_;
  uint32_t acknowledged_ = 0;
  bool running_ = false;
  bool closing_ = false;
  bool finished_ = false;
};

ScriptedGateway::ScriptedGateway(GatewayOptions options)
    : options_(std::move(options)),
      account_(options_.domain, options_.user, options_.password),
      certificate_(testAuthority().issue()),
      server_([this](Peer& peer) { serve(peer); }) {}

ScriptedGateway::~ScriptedGateway() = default;

std::vector<std::string> ScriptedGateway::complaints() const {
  const std::lock_guard lock(mutex_);
  return complaints_;
}

bool ScriptedGateway::expect(bool holds, const std::string& complaint) {
  const std::lock_guard lock(mutex_);
  if (!holds) complaints_.push_back(complaint);
  return holds;
}

void ScriptedGateway::serve(Peer& peer) {
  Channel channel(peer, *this);
  if (!authenticate(channel)) return;
  const std::string opening = channel.readPdu();
  // The fields up to the cookie end at 68, and the OUT channel's opening adds two words, which
  // makes 76. The IN channel's is longer, with five words and a 16-byte group id that may have any
  // value.
  if (opening.size() < 76) return;
  const std::string connection = opening.substr(32, 16);
  const std::string cookie = opening.substr(52, 16);
  const std::string common = words({6, 1, 3}) + connection + le(3) + cookie;
  if (channel.method == "RPC_OUT_DATA") {
    expect(opening == rts(0, 4, common + words({0, kWindow})), "bad CONN/A1");
    tunnelFor(connection)->lend(channel, cookie);
  } else {
    const std::string group = opening.substr(opening.size() - 16);
    expect(opening == rts(0, 6, common + words({4, 1073741824, 5, 300000, 12}) + group),
           "bad CONN/B1");
    tunnelFor(connection)->run(channel);
  }
}

bool ScriptedGateway::authenticate(Channel& channel) {
  const std::string first = readRequest(channel);
  if (first.empty()) return false;
  GssAcceptor ntlm;
  const std::optional<std::string> challenge = ntlm.accept(ntlmTokenOf(first));
  if (!expect(challenge && ntlmTokenOf(first).ends_with(address() + "ZERB"), "bad NEGOTIATE")) {
    return false;
  }
  channel.write(unauthorized("NTLM " + base64(EVP_EncodeBlock, *challenge)));

  // Both are read before the first is answered, which only a client that pipelines survives.
  const std::string second = readRequest(channel);
  const std::string third = readRequest(channel);
  // Wrong credentials get a second 401 and no complaint, so a test can try them on purpose.
  if (!ntlm.accept(ntlmTokenOf(second))) {
    channel.write(unauthorized("NTLM"));
    return false;
  }
  // The OUT channel's body is just its opening PDU of 76 bytes. The IN channel's has to cover all
  // that the client will ever send.
  const std::string length = channel.method == "RPC_IN_DATA" ? "1073741824" : "76";
  expect(third.ends_with("Content-Length: " + length + "\r\nHost: localhost\r\n\r\n"), third);
  return channel.write("HTTP/1.1 200 Success\r\nContent-Length: 20\r\n\r\n" + rts(0x40, 0, ""));
}

std::string ScriptedGateway::readRequest(Channel& channel) {
  // Stops at the blank line, so the opening PDU behind the third head is left for readPdu().
  const std::string request(channel.tls.readUntil("\r\n\r\n"));
  if (request.empty()) return request;
  ++requestCount_;
  channel.method = request.substr(0, request.find(' '));
  expect(request.starts_with(channel.method + " /rpc/rpcproxy.dll?localhost:3388 HTTP/1.1\r\n"),
         request);
  return request;
}

// The first of a connection's two channels makes the tunnel, and the second takes it away.
std::shared_ptr<ScriptedGateway::Tunnel> ScriptedGateway::tunnelFor(const std::string& cookie) {
  const std::lock_guard lock(mutex_);
  // Both threads share ownership, so the tunnel lasts until the later of them is done with it.
  if (auto waiting = halfOpen_.extract(cookie)) return waiting.mapped();
  return halfOpen_[cookie] = std::make_shared<Tunnel>(*this);
}

}  // namespace zerb::test
