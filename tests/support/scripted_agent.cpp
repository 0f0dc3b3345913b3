/*
 * Plays the agent's side of two framed channels. Bytes from the client go into feed(), which cuts
 * them into messages. Agent requests are logged, then held or answered by a test's handler or the
 * built-in switch, while video messages carry HTTP requests for the movie. Replies go to one
 * Outbox per channel, whose own thread hands them to the current output when the latency has
 * passed. port() puts a loopback server in front of these same steps. A recursive mutex guards the
 * state that requests and settings share; the outboxes have locks of their own.
 */
#include "support/scripted_agent.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>

#include "support/scripted_server.h"

namespace zerb::test {
namespace {

using Json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

// Gives 0 when fewer than four bytes are left at `offset`, so a short body reads as zeros. The
// copy is in host order, which matches le32() on a little-endian machine.
int32_t wordAt(std::string_view bytes, size_t offset) {
  int32_t value = 0;
  if (bytes.size() >= offset + 4) std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// A bitmap of one colour, which follows from the id.
std::string iconBitmap(int32_t id) {
  // A row is 16 * 3 = 48 bytes, already a multiple of four, so the bitmap needs no row padding.
  // The file is 54 + 768 = 822 bytes.
  constexpr int kSide = 16;
  constexpr int kHeaderSize = 54;
  std::string pixels;
  for (int i = 0; i < kSide * kSide; ++i)
    pixels += {char(40 + 90 * (id % 3)), char(200 - 35 * (id % 4)), char(250 - 70 * (id % 4))};
  // Two 16-bit fields in one word: le32() writes 01 00 18 00, which is 1 plane and 24 bits.
  const int32_t onePlaneOf24Bits = 0x00180001;
  return "BM" + le32(kHeaderSize + int32_t(pixels.size())) + le32(0) + le32(kHeaderSize) +
         le32(40) + le32(kSide) + le32(kSide) + le32(onePlaneOf24Bits) + std::string(24, '\0') +
         pixels;
}

bool isStreamable(const std::string& path) {
  return path.ends_with(".mp4") || path.ends_with(".avi");
}

// `name` must not be empty, as its last character picks II: a type other than 3 gets 2 to 4, so
// "a.txt" gets 2 + 116 % 3 = 4.
Json item(const std::string& name, const std::string& tag, int type) {
  return {{"FN", name},
          {"TG", tag},
          {"FT", type},
          {"FA", isStreamable(name) ? 1 : 0},
          {"II", type == 3 ? 1 : 2 + name.back() % 3}};
}

// Delivers one channel's messages in order, each when it is due.
class Outbox {
 public:
  ~Outbox() {
    {
      // Set under the lock, so that the thread cannot test `stopped_`, miss the notification and
      // then sleep for good. Messages still queued are dropped.
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // The thread holds this mutex while it calls the output, so an output must not replace itself
  // from within its own call: it would wait for itself.
  void setOutput(ScriptedAgent::Output output) {
    const std::lock_guard lock(outputMutex_);
    output_ = std::move(output);
  }

  void post(std::string message, SteadyClock::duration delay) {
    const std::lock_guard lock(mutex_);
    // Kept in the order of posting, not of due time: a message posted with no delay behind one due
    // in 100 ms waits for that one.
    queue_.emplace_back(SteadyClock::now() + delay, std::move(message));
    changed_.notify_all();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
      // True when stopped, false when the first message is due. The wait gives up the lock while
      // it refers to the due time in the queue; that is sound because push_back on a deque leaves
      // references to its elements valid, and this thread alone pops.
      if (stopped_ || changed_.wait_until(lock, queue_.front().first, [this] { return stopped_; }))
        return;
      const std::string message = std::move(queue_.front().second);
      queue_.pop_front();
      // Released for the call, so that post() does not block behind a slow output. The message has
      // left the queue by now, and is lost if no output is set.
      lock.unlock();
      if (const std::lock_guard outputLock(outputMutex_); output_) output_(message);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<SteadyClock::time_point, std::string>> queue_;
  bool stopped_ = false;
  std::mutex outputMutex_;
  ScriptedAgent::Output output_;
  // Declared last, so that the mutexes, the queue and the flag exist before run() starts to use
  // them.
  std::thread thread_{[this] { run(); }};
};

struct RemoteFile {
  uint64_t size = 0;
  // Without content the bytes come from patternedBytes().
  std::optional<std::string> content;

  std::string read(uint64_t offset, uint64_t count) const {
    // Cuts the count at the end of the file: of 10 bytes, 5 asked for at offset 8 give 2, and at
    // offset 12 none. The inner min keeps the subtraction from wrapping.
    count = std::min(count, size - std::min(size, offset));
    // An empty read does not go to substr, which throws when the offset lies past the end.
    return content && count > 0 ? content->substr(offset, count) : patternedBytes(count, offset);
  }
};

}  // namespace

std::string le32(int32_t value) {
  return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

std::string channelMessage(int32_t first, int32_t second, std::string_view body) {
  return le32(first) + le32(second) + le32(int32_t(body.size())) + std::string(body);
}

std::string patternedBytes(size_t size, uint64_t offset) {
  std::string bytes(size, '\0');
  char* const out = bytes.data();
  // A byte depends on its absolute position alone, so chunks read at any offsets join up to the
  // same bytes as one read of the whole. Positions 0, 1 and 2 give 00, 9E and 3C.
  for (size_t i = 0; i < size; ++i) out[i] = char(((offset + i) * 0x9E3779B97F4A7C15u) >> 56);
  return bytes;
}

class ScriptedAgent::Implementation {
 public:
  // The rows not yet sent; nextPage() takes them from the front.
  struct Listing {
    std::string folder;
    std::deque<Json> rows;
  };
  // Holds its own copy of the file, so replacing the file under its path does not change a
  // transfer that has begun.
  struct Transfer {
    RemoteFile file;
    uint64_t chunkSize = 0;
  };

  void feed(Channel channel, std::string_view bytes) {
    std::string& stream = received[channel];
    stream += bytes;
    // Part of a message stays in `stream` until the rest arrives, and one call may complete
    // several. The size is tested against 12 first, so the subtraction cannot wrap.
    while (stream.size() >= 12 && stream.size() - 12 >= size_t(wordAt(stream, 8))) {
      const AgentRequest message{wordAt(stream, 0), wordAt(stream, 4),
                                 stream.substr(12, wordAt(stream, 8))};
      stream.erase(0, 12 + message.body.size());
      // Here the first two words are a control code and a stream number. Video messages are
      // neither logged nor held.
      if (channel == Channel::Video) {
        serveVideo(message.seq, message.code, message.body);
        continue;
      }
      // Logged before it is held or answered, so requests() also shows what still waits.
      log.push_back(message);
      if (held.contains(message.code))
        held[message.code].push_back(message);
      else
        answer(message);
    }
  }

  void send(int code, std::string_view body) {
    agentOutbox.post(channelMessage(0, code, body), latency);
  }

  void answer(const AgentRequest& request) {
    // A copy, so a handler may replace itself through on() while it runs. An empty handler falls
    // through to the built-in answer.
    if (const Handler handler = handlers[request.code]) return handler(request);
    const std::string& body = request.body;
    const auto reply = [&](const Json& json) { send(request.code, json.dump()); };
    switch (request.code) {
      case 1: return showPage(body);
      case 2: return showPage(url);
      case 7: return reply(bookmarks(body));
      case 8:
        return reply({{{"title", "Today"}, {"FT", 10}}, page("Weather", "http://weather.test/")});
      case 9:
      case 11:
      case 12: return send(request.code, {});
      // A first word of 1 asks for more of the last listing; any other starts a new one. Case 25
      // does the same for searches.
      case 16: return reply(wordAt(body, 0) == 1 ? nextPage(browsing) : list(pathIn(body)));
      case 17: return send(17, body + le32(0) + iconBitmap(wordAt(body, 0)));
      case 21:
        return reply({{{"WT", "Budget - Spreadsheet"}, {"WI", 501}, {"II", 3}},
                      {{"WT", "Terminal"}, {"WI", 502}, {"II", -1}}});
      case 23: return reply(startMenu(pathIn(body)));
      case 25: return reply(wordAt(body, 0) == 1 ? nextPage(searching) : search(body));
      // The length is given because the literal would otherwise end at its first zero byte.
      case 33: return send(33, std::string("\1\0\0", 3));
      case 39: return describeFile(Json::parse(body));
      case 40: return reply(Json::array({startStream(body)}));
      case 43: return sendChunk(Json::parse(body));
      case 44: return reply(printerList());
      case 45: return reply({{"PrintStatus", 0}});
      // The plus turns a bool into an int, so the JSON holds 1 or 0 and not true or false.
      case 46: return reply({{"printingenabled", +printing}, {"drivemapenabled", +driveMapping}});
      default: return;
    }
  }

  Outbox& outbox(Channel channel) { return channel == Channel::Agent ? agentOutbox : videoOutbox; }

  // Recursive because answer() runs a test's handler with the lock held, and the handler may call
  // send() or other public methods that lock again.
  std::recursive_mutex mutex;
  std::map<Channel, std::string> received;
  std::vector<AgentRequest> log;
  std::map<int, Handler> handlers;
  // A code with an entry is held, even while its queue is empty.
  std::map<int, std::deque<AgentRequest>> held;
  std::chrono::milliseconds latency{0};
  std::map<std::string, RemoteFile> files;
  size_t pageSize = 1000;
  bool printing = true;
  bool driveMapping = true;
  std::vector<std::string> printers{"Office Laser", "\\\\server\\Colour \"A3\""};

 private:
  // The path's length is the word at 4 and its text starts at 8. A shorter body means the top
  // level.
  static std::string pathIn(const std::string& body) {
    return body.size() < 8 ? "" : body.substr(8, wordAt(body, 4));
  }

  static Json page(const std::string& title, const std::string& address) {
    return {{"title", title}, {"url", address}, {"FT", 9}};
  }

  static Json bookmarks(const std::string& folder) {
    // Json::array is spelled out since braces around a single Json value may be taken as a copy of
    // it and not as an array of one.
    if (!folder.empty()) return Json::array({page("Time sheet", "http://intranet.test/time")});
    return {{{"title", "Work"}, {"url", "Favourites\\Work"}, {"FT", 3}},
            page("News", "http://news.test/")};
  }

  static Json startMenu(const std::string& folder) {
    if (!folder.empty())
      return {{{"BF", folder + "\\"}, {"ST", 0}}, item("Calculator", "Calculator.lnk", 2)};
    return {{{"BF", "C:\\Menu\\"}, {"ST", 0}},
            item("Accessories", "Accessories", 3),
            item("Editor", "Editor.lnk", 2)};
  }

  void showPage(const std::string& address) {
    url = address;
    send(4098, url);
    send(4101, "Title of " + url);
    send(4100, le32(1000) + le32(3000));
  }

  Json list(const std::string& path) {
    const std::string folder = path.empty() ? "" : path + "\\";
    browsing = {folder, {}};
    std::set<std::string> seen;
    for (const auto& [name, file] : files) {
      if (!name.starts_with(folder)) continue;
      // What follows the folder up to the next backslash is a child: with "C:\\Docs\\sub\\b.txt",
      // listing "C:\\Docs" gives "sub" as type 3. Without a further backslash it is a file, type
      // 2. `seen` keeps a folder with several files to one row.
      const size_t end = name.find('\\', folder.size());
      const std::string child = name.substr(folder.size(), end - folder.size());
      if (seen.insert(child).second)
        browsing.rows.push_back(item(child, child, end == std::string::npos ? 2 : 3));
    }
    if (path.ends_with("Private")) return Json::array({{{"BF", folder}, {"ST", 5}}});
    return nextPage(browsing);
  }

  // The words at 4 and 8 are the lengths of the text and the folder, which follow each other from
  // 12. The folder is compared without regard to case, the text with it, and an empty folder
  // matches every file.
  Json search(const std::string& body) {
    const std::string text = body.substr(12, wordAt(body, 4));
    searching = {body.substr(12 + text.size(), wordAt(body, 8)), {}};
    for (const auto& [path, file] : files) {
      const std::string name = path.substr(path.rfind('\\') + 1);
      if (strncasecmp(path.c_str(), searching.folder.c_str(), searching.folder.size()) == 0 &&
          name.find(text) != std::string::npos)
        searching.rows.push_back(item(name, path.substr(searching.folder.size()), 2));
    }
    return nextPage(searching);
  }

  Json nextPage(Listing& listing) const {
    Json reply = Json::array({{{"BF", listing.folder}, {"ST", 0}}});
    for (size_t i = 0; i < pageSize && !listing.rows.empty(); ++i) {
      reply.push_back(listing.rows.front());
      listing.rows.pop_front();
    }
    // Says that more rows wait and names the next one. With a page size of 2, three rows give a
    // header, two rows and this mark, then a header and the last row.
    if (!listing.rows.empty()) reply.push_back({{"FT", 1}, {"TG", listing.rows.front()["TG"]}});
    return reply;
  }

  Json printerList() const {
    Json reply = Json::array();
    for (const std::string& name : printers) reply.push_back({{"PrinterName", name}});
    return reply;
  }

  void describeFile(const Json& request) {
    const auto found = files.find(request["filename"]);
    if (found == files.end()) return;
    const uint64_t chunkSize = request["chunksize"];
    const uint64_t size = found->second.size;
    // Added before the reply is built, so the new size is the id: the first transfer is 1.
    // `chunkSize` must not be 0; 10 bytes in chunks of 4 make (10 + 3) / 4 = 3. An unknown file
    // gets no reply.
    transfers.push_back({found->second, chunkSize});
    send(39, Json{{"TransId", transfers.size()},
                  {"Size", size},
                  {"Chunks", (size + chunkSize - 1) / chunkSize}}
                 .dump());
  }

  void sendChunk(const Json& request) {
    const int32_t id = request["TransId"];
    const int32_t chunk = request["ChunkId"];
    const Transfer& transfer = transfers.at(id - 1);
    // Chunks count from 0. The product is 64 bits wide, so large files keep exact offsets; the
    // last chunk may be short, and one past the end is empty. An id that was not given out makes
    // at() throw.
    const std::string data = transfer.file.read(chunk * transfer.chunkSize, transfer.chunkSize);
    send(43, le32(id) + le32(chunk) + le32(int32_t(data.size())) + data);
  }

  Json startStream(const std::string& path) {
    if (!files.contains(path) || !path.ends_with(".mp4")) return {{"Status", -1}};
    // The URL is the same for each movie, so starting a stream replaces the one served before.
    movie = files.at(path);
    return {{"Status", 0}, {"URL", "media/movie.mp4"}};
  }

  // Serves the movie over HTTP, with ranges, on each stream that the client opens.
  void serveVideo(int control, int stream, const std::string& data) {
    std::string& request = httpRequests[stream];
    // Control 3 adds data to the stream's request; any other clears it. Nothing is answered before
    // the blank line that ends the HTTP head.
    request = control == 3 ? request + data : "";
    if (request.find("\r\n\r\n") == std::string::npos) return;
    const size_t range = request.find("bytes=");
    // stoull stops at the dash, so "bytes=100-200" gives 100. The end of the range is ignored, and
    // the answer runs to the end of the movie.
    const uint64_t from = range == std::string::npos ? 0 : std::stoull(request.substr(range + 6));
    const std::string content = movie.read(from, movie.size);
    std::string response = "HTTP/1.1 200 OK\r\n";
    if (range != std::string::npos)
      response = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) +
                 "-" + std::to_string(movie.size - 1) + "/" + std::to_string(movie.size) + "\r\n";
    response += "Accept-Ranges: bytes\r\nContent-Type: video/mp4\r\nContent-Length: " +
                std::to_string(content.size()) + "\r\n\r\n" + content;
    if (!request.starts_with("GET /media/movie.mp4 "))
      response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    request.clear();
    constexpr size_t kFrameSize = 8192;
    // A response of 20000 bytes goes out as 8192, 8192 and 3616.
    for (size_t at = 0; at < response.size(); at += kFrameSize)
      videoOutbox.post(channelMessage(3, stream, response.substr(at, kFrameSize)), latency);
  }

  std::string url = "http://home.test/";
  Listing browsing;
  Listing searching;
  std::vector<Transfer> transfers;
  RemoteFile movie;
  std::map<int, std::string> httpRequests;
  Outbox agentOutbox;
  Outbox videoOutbox;

 public:
  std::map<Channel, std::unique_ptr<ScriptedServer>> servers;
};

ScriptedAgent::ScriptedAgent() : self_(std::make_unique<Implementation>()) {}

ScriptedAgent::~ScriptedAgent() {
  // The servers go first, while the mutex and outboxes that their connections use through `self_`
  // still exist.
  self_->servers.clear();
}

void ScriptedAgent::setOutput(Channel channel, Output output) {
  // Takes no agent lock: it may wait for an output that is running, and that output may itself be
  // waiting for the lock in feed().
  self_->outbox(channel).setOutput(std::move(output));
}

void ScriptedAgent::feed(Channel channel, std::string_view bytes) {
  const std::lock_guard lock(self_->mutex);
  self_->feed(channel, bytes);
}

uint16_t ScriptedAgent::port(Channel channel) {
  const auto serve = [this, channel](Peer& peer) {
    // Set before the announcement, which would be lost without an output. It refers to `peer`, so
    // it is removed again before this function returns.
    setOutput(channel, [&peer](const std::string& message) { peer.write(message); });
    if (channel == Channel::Agent) announce();
    for (std::string bytes; !(bytes = peer.readSome()).empty();) feed(channel, bytes);
    peer.hangUp();
    setOutput(channel, nullptr);
  };
  const std::lock_guard lock(self_->mutex);
  std::unique_ptr<ScriptedServer>& server = self_->servers[channel];
  if (!server) server = std::make_unique<ScriptedServer>(serve);
  return server->port();
}

void ScriptedAgent::addFile(const std::string& path, std::string content) {
  const std::lock_guard lock(self_->mutex);
  // Braces evaluate from left to right, so the size is read before the content is moved.
  self_->files[path] = {content.size(), std::move(content)};
}

void ScriptedAgent::addLargeFile(const std::string& path, uint64_t size) {
  const std::lock_guard lock(self_->mutex);
  self_->files[path] = {size, std::nullopt};
}

void ScriptedAgent::setPageSize(size_t rows) {
  const std::lock_guard lock(self_->mutex);
  self_->pageSize = rows;
}

void ScriptedAgent::setPolicy(bool printing, bool driveMapping) {
  const std::lock_guard lock(self_->mutex);
  self_->printing = printing;
  self_->driveMapping = driveMapping;
}

void ScriptedAgent::setPrinters(std::vector<std::string> names) {
  const std::lock_guard lock(self_->mutex);
  self_->printers = std::move(names);
}

void ScriptedAgent::setLatency(std::chrono::milliseconds latency) {
  const std::lock_guard lock(self_->mutex);
  self_->latency = latency;
}

void ScriptedAgent::on(int code, Handler handler) {
  const std::lock_guard lock(self_->mutex);
  self_->handlers[code] = std::move(handler);
}

void ScriptedAgent::hold(int code) {
  const std::lock_guard lock(self_->mutex);
  // Holding a code twice keeps the requests that already wait.
  self_->held.try_emplace(code);
}

void ScriptedAgent::release(int code, size_t count) {
  const std::lock_guard lock(self_->mutex);
  std::deque<AgentRequest>& waiting = self_->held[code];
  for (size_t i = 0; i < count && !waiting.empty(); ++i) {
    self_->answer(waiting.front());
    waiting.pop_front();
  }
  // Releasing all also ends the hold. After a smaller count, later requests of the code still
  // wait.
  if (count == SIZE_MAX) self_->held.erase(code);
}

void ScriptedAgent::announce(int16_t major, int16_t minor, int16_t build) {
  // The low two bytes of each number: 2, 1, 8 become 02 00 01 00 08 00.
  send(4096, le32(major).substr(0, 2) + le32(minor).substr(0, 2) + le32(build).substr(0, 2));
}

void ScriptedAgent::send(int code, std::string_view body) {
  const std::lock_guard lock(self_->mutex);
  self_->send(code, body);
}

std::vector<AgentRequest> ScriptedAgent::requests(int code) const {
  const std::lock_guard lock(self_->mutex);
  std::vector<AgentRequest> found;
  for (const AgentRequest& request : self_->log)
    if (request.code == code) found.push_back(request);
  return found;
}

size_t ScriptedAgent::count(int code) const {
  return requests(code).size();
}

std::string ScriptedAgent::lastBody(int code) const {
  const std::vector<AgentRequest> found = requests(code);
  return found.empty() ? "(none)" : found.back().body;
}

}  // namespace zerb::test
