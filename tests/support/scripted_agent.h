// Stands in for the agent on the remote computer: a small file system, a start menu, windows, a
// browser, printers and a web server for media. It shares no code with the client's agent channel.
// Bytes are held in std::string. Any thread may call it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zerb::test {

struct AgentRequest {
  int32_t seq = 0;
  int32_t code = 0;
  std::string body;
};

std::string le32(int32_t value);
// Three words, the last being the body's length, and the body: a message of either channel.
std::string channelMessage(int32_t first, int32_t second, std::string_view body = {});
// `size` bytes in which no chunk repeats another.
std::string patternedBytes(size_t size, uint64_t offset = 0);

class ScriptedAgent {
 public:
  enum class Channel { Agent, Video };
  // Gets one whole message at a time, on a thread of the agent's. It may block.
  using Output = std::function<void(const std::string& message)>;
  using Handler = std::function<void(const AgentRequest&)>;

  ScriptedAgent();
  ~ScriptedAgent();

  // Ways to reach it. Give it an output and feed it the client's bytes, cut anywhere; replacing an
  // output waits for a call that is under way. Or connect to a channel's loopback port, which
  // carries it as a plain stream; the agent announces itself on each new connection.
  void setOutput(Channel channel, Output output);
  void feed(Channel channel, std::string_view bytes);
  uint16_t port(Channel channel);

  // The remote computer. Paths are like "C:\\Docs\\a.txt", and folders follow from them. Files
  // ending in .mp4 or .avi can be streamed.
  void addFile(const std::string& path, std::string content);
  // A file of patternedBytes() that takes no memory.
  void addLargeFile(const std::string& path, uint64_t size);
  void setPageSize(size_t rows);
  void setPolicy(bool printing, bool driveMapping);
  void setPrinters(std::vector<std::string> names);

  // Misbehaviour.
  void setLatency(std::chrono::milliseconds latency);
  // Answers requests of `code` in place of the built-in answer; an empty handler restores that.
  void on(int code, Handler handler);
  // Requests of `code` are recorded but wait, until `release` answers `count` of them, or all.
  void hold(int code);
  void release(int code, size_t count = SIZE_MAX);

  // Sends its version, as an agent does when it starts.
  void announce(int16_t major = 2, int16_t minor = 1, int16_t build = 8);
  void send(int code, std::string_view body = {});

  // What the client has sent.
  std::vector<AgentRequest> requests(int code) const;
  size_t count(int code) const;
  // The body of the last request of `code`; "(none)" without one.
  std::string lastBody(int code) const;

 private:
  class Implementation;
  std::unique_ptr<Implementation> self_;
};

}  // namespace zerb::test
