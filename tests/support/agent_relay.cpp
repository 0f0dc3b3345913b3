#include "support/agent_relay.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <memory>

namespace zerb::test {
namespace {

using namespace std::string_literals;
using Channel = ScriptedAgent::Channel;
using From = ChannelTranscript::From;

constexpr size_t kChunkSize = 1600;
constexpr char kSendDataRequest = 0x64;
constexpr char kSendDataIndication = 0x68;
const std::map<std::string, Channel> kAgentChannels = {{"ZERBB", Channel::Agent},
                                                       {"VIDBST", Channel::Video}};

size_t byteAt(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes.at(at));
}

size_t be16At(const std::string& bytes, size_t at) {
  return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1);
}

std::string be16(size_t value) {
  return {char(value >> 8), char(value)};
}

// The channel of an MCS data packet of this type; 0 for any other packet.
size_t channelIdOf(const std::string& pdu, char type) {
  return pdu.size() > 14 && pdu[0] == 3 && pdu[7] == type ? be16At(pdu, 10) : 0;
}

std::string chunkOf(const std::string& pdu) {
  return pdu.substr(byteAt(pdu, 13) < 0x80 ? 14 : 15);
}

std::string readPlainPacket(Peer& peer) {
  const std::string head = peer.read(4);
  return head.size() < 4 ? "" : head + peer.read(be16At(head, 2) - 4);
}

// A message as the MCS Send Data Indications of its chunks.
std::string channelPackets(size_t channelId, const std::string& message) {
  std::string packets;
  for (size_t at = 0; at < message.size(); at += kChunkSize) {
    const int flags = (at == 0 ? 1 : 0) | (at + kChunkSize >= message.size() ? 2 : 0);
    const std::string chunk =
        le32(int32_t(message.size())) + le32(flags) + message.substr(at, kChunkSize);
    const std::string data = "\x02\xf0\x80\x68\x00\x01"s + be16(channelId) + '\x70' +
                             be16(0x8000 | chunk.size()) + chunk;
    packets += "\x03\x00"s + be16(4 + data.size()) + data;
  }
  return packets;
}

// One side's TLS connection, read a whole PDU at a time.
class TlsLeg {
 public:
  // With a certificate it is the server's end.
  TlsLeg(int fd, const Certificate* certificate) : ssl_(nullptr, SSL_free) {
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_method()),
                                                                    SSL_CTX_free);
    if (certificate) {
      SSL_CTX_use_certificate_chain_file(context.get(), certificate->certFile.c_str());
      SSL_CTX_use_PrivateKey_file(context.get(), certificate->keyFile.c_str(), SSL_FILETYPE_PEM);
    }
    ssl_.reset(SSL_new(context.get()));
    SSL_set_fd(ssl_.get(), fd);
    open_ = (certificate ? SSL_accept(ssl_.get()) : SSL_connect(ssl_.get())) == 1;
    SSL_clear_mode(ssl_.get(), SSL_MODE_AUTO_RETRY);
  }

  bool isOpen() const { return open_; }

  void write(const std::string& bytes) {
    if (open_ && !bytes.empty()) open_ = SSL_write(ssl_.get(), bytes.data(), int(bytes.size())) > 0;
  }

  // Reads one record and returns the PDUs, slow-path or fast-path, that are whole now.
  std::vector<std::string> read() {
    char record[SSL3_RT_MAX_PLAIN_LENGTH];
    const int count = SSL_read(ssl_.get(), record, sizeof record);
    if (count > 0) received_.append(record, count);
    open_ = count > 0 || SSL_get_error(ssl_.get(), count) == SSL_ERROR_WANT_READ;

    std::vector<std::string> pdus;
    while (received_.size() >= 4 && received_.size() >= nextLength()) {
      pdus.push_back(received_.substr(0, nextLength()));
      received_.erase(0, pdus.back().size());
    }
    return pdus;
  }

 private:
  size_t nextLength() const {
    if (received_[0] == 3) return be16At(received_, 2);
    return byteAt(received_, 1) < 0x80 ? byteAt(received_, 1) : be16At(received_, 1) & 0x7fff;
  }

  std::unique_ptr<SSL, decltype(&SSL_free)> ssl_;
  bool open_ = false;
  std::string received_;
};

class RelayedSession {
 public:
  RelayedSession(Peer& client, Peer& server, const Certificate& certificate, ScriptedAgent& agent,
                 ChannelTranscript& transcript)
      : agent_(agent),
        transcript_(transcript),
        client_(client.fd(), &certificate),
        server_(server.fd(), nullptr) {
    pollfd fds[] = {{client.fd(), POLLIN, 0}, {server.fd(), POLLIN, 0}, {wakeup_, POLLIN, 0}};
    while (client_.isOpen() && server_.isOpen() && poll(fds, 3, -1) > 0) {
      if (fds[0].revents)
        for (const std::string& pdu : client_.read()) fromClient(pdu);
      if (fds[1].revents)
        for (const std::string& pdu : server_.read()) fromServer(pdu);
      if (fds[2].revents) client_.write(takeAgentPackets());
    }
  }

  ~RelayedSession() {
    for (const auto& [id, channel] : channels_) agent_.setOutput(channel, nullptr);
    close(wakeup_);
  }

 private:
  void fromClient(const std::string& pdu) {
    if (connectInitial_.empty()) connectInitial_ = pdu;
    const auto channel = channels_.find(channelIdOf(pdu, kSendDataRequest));
    if (channel != channels_.end()) return agent_.feed(channel->second, chunkOf(pdu).substr(8));
    record(pdu, kSendDataRequest, From::Client);
    server_.write(pdu);
  }

  void fromServer(const std::string& pdu) {
    if (!std::exchange(answered_, true)) joinChannels(pdu);
    record(pdu, kSendDataIndication, From::Server);
    client_.write(pdu);
  }

  void record(const std::string& pdu, char type, From from) {
    const auto name = names_.find(channelIdOf(pdu, type));
    if (name != names_.end()) transcript_.addChunk(name->second, from, chunkOf(pdu));
  }

  // The server lists its ids in the order of the client's names.
  void joinChannels(const std::string& connectResponse) {
    const size_t ids = connectResponse.find("\xeb\x03", connectResponse.find("\x03\x0c")) + 4;
    const size_t block = connectInitial_.rfind("\x03\xc0");
    for (size_t index = 0; index < byteAt(connectInitial_, block + 4); ++index) {
      const std::string name = connectInitial_.substr(block + 8 + 12 * index, 8).c_str();
      const size_t id = byteAt(connectResponse, ids + 2 * index) |
                        byteAt(connectResponse, ids + 2 * index + 1) << 8;
      names_[id] = name;
      transcript_.addName(name);
      if (!kAgentChannels.contains(name)) continue;
      const Channel channel = channels_[id] = kAgentChannels.at(name);
      agent_.setOutput(channel, [this, id](const std::string& message) {
        const std::lock_guard lock(mutex_);
        agentPackets_ += channelPackets(id, message);
        eventfd_write(wakeup_, 1);
      });
    }
  }

  std::string takeAgentPackets() {
    const std::lock_guard lock(mutex_);
    eventfd_t count = 0;
    eventfd_read(wakeup_, &count);
    return std::exchange(agentPackets_, {});
  }

  ScriptedAgent& agent_;
  ChannelTranscript& transcript_;
  TlsLeg client_;
  TlsLeg server_;
  std::string connectInitial_;
  bool answered_ = false;
  std::map<size_t, std::string> names_;
  std::map<size_t, Channel> channels_;
  const int wakeup_ = eventfd(0, EFD_CLOEXEC);
  std::mutex mutex_;
  std::string agentPackets_;
};

void ignoreBrokenPipesOnThisThread() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace

std::vector<std::string> ChannelTranscript::names() const {
  const std::lock_guard lock(mutex_);
  return names_;
}

std::vector<std::string> ChannelTranscript::messages(const std::string& name, From from) const {
  const std::lock_guard lock(mutex_);
  const auto found = messages_.find({name, from});
  return found == messages_.end() ? std::vector<std::string>() : found->second;
}

void ChannelTranscript::addName(const std::string& name) {
  const std::lock_guard lock(mutex_);
  names_.push_back(name);
}

void ChannelTranscript::addChunk(const std::string& name, From from, const std::string& chunk) {
  const std::lock_guard lock(mutex_);
  std::vector<std::string>& messages = messages_[{name, from}];
  if (messages.empty() || byteAt(chunk, 4) & 1) messages.emplace_back();
  messages.back() += chunk.substr(8);
}

AgentRelay::AgentRelay(uint16_t serverPort, Certificate certificate, ScriptedAgent& agent)
    : server_([this, serverPort, certificate = std::move(certificate), &agent](Peer& client) {
        ignoreBrokenPipesOnThisThread();
        const std::string request = readPlainPacket(client);
        if (request.empty()) return;  // only a look at whether the port is open
        Peer server = Peer::connectTo(serverPort);
        server.write(request);
        client.write(readPlainPacket(server));
        RelayedSession(client, server, certificate, agent, transcript_);
      }) {}

}  // namespace zerb::test
