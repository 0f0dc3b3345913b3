/*
 * Runs a session from connecting through sign-in to the message loop, all on the thread that calls
 * vnc(). Reading waits in awaitServer(), which the loop and the stream's source share and which
 * also sends pending input, so keys go out even while a message is half read. A disconnect from
 * another thread reaches the session through `gSessionStop`, under its mutex.
 */
#include "vnc/vnc.h"

#include <cstdlib>
#include <mutex>

#include "base/log.h"
#include "base/socket.h"
#include "desktop/connect_settings.h"
#include "desktop/connection_flags.h"
#include "desktop/drawing_bridge.h"
#include "desktop/error_log.h"
#include "desktop/local_keyboard.h"
#include "vnc/handshake.h"
#include "vnc/input_mapper.h"
#include "vnc/message_reader.h"

namespace zerb {
namespace {

constexpr long kDefaultPort = 5900;
constexpr Duration kConnectTimeout = 26s;
// Keeps a server that answers every request at once from spinning both ends.
constexpr Duration kRequestInterval = 10ms;

// A disconnect reaches the session through its stop signal and never touches the socket, so a late
// one cannot hit a descriptor that is somebody else's by then.
std::mutex gSessionMutex;
StopSignal* gSessionStop = nullptr;

void publishStop(StopSignal* stop) {
  const std::lock_guard lock(gSessionMutex);
  gSessionStop = stop;
}

// Publishes its stop signal for as long as it lives. The destructor withdraws the pointer under
// the lock before `stop_` goes, so a disconnect cannot reach a dead signal.
class vnc_session {
 public:
  vnc_session() { publishStop(&stop_); }
  ~vnc_session() {
    publishStop(nullptr);
    gSocketOpenFlag = false;
  }

  bool prepare() const { return messages_.vncSessionInit(); }
  void run(const std::string& target);

 private:
  bool vncConnect(const std::string& target);
  void vncWindow();
  void loop();
  bool requestUpdate();
  bool leaveZrleOut();
  bool vncEvents();
  IoStatus awaitServer(Deadline deadline);
  size_t vnc_read(MutableByteSpan into);
  bool vnc_write(ByteSpan bytes);

  StopSignal stop_;
  UniqueFd socket_;
  // The source captures `this` and `messages_` keeps a reference to `in_`, so `in_` must be
  // declared before `messages_` and the session must stay where it was built.
  rfb::ServerStream in_{[this](MutableByteSpan into) { return vnc_read(into); }};
  rfb::MessageReader messages_{in_};
  rfb::DesktopSize desktop_;
  rfb::InputMapper input_;
  bool takesInput_ = false;
  std::vector<buffered_input> events_;
  ByteWriter out_;
};

void vnc_session::run(const std::string& target) {
  if (!vncConnect(target)) return;
  const auto send = [this](ByteSpan bytes) { return vnc_write(bytes); };
  const std::optional<rfb::ServerInit> init = rfb::vnc_client_start(in_, send, g_vncPassword);
  if (!init) return;
  desktop_ = init->desktop;
  input_ = rfb::InputMapper(rfb::keyTableOf(init->name));
  vncWindow();
  loop();
}

bool vnc_session::vncConnect(const std::string& target) {
  const size_t colon = target.find(':');
  const std::string host = target.substr(0, colon);
  // "box:5901" gives 5901. "box:" converts an empty text to 0, which the range check below
  // refuses.
  const long port =
      colon == std::string::npos ? kDefaultPort : std::strtol(&target[colon + 1], nullptr, 10);
  logInfo("host=%s, port=%ld", host.c_str(), port);
  ui_init(kUiPrepare);
  // A disconnect from before this session published its signal shows only in this flag.
  if (gKilledConnectionFlag || port < 1 || port > UINT16_MAX) return false;

  ConnectResult result = tcpConnect(host, static_cast<uint16_t>(port), kConnectTimeout, &stop_);
  if (!result || gKilledConnectionFlag) return false;
  socket_ = std::move(result.socket);
  gSocketOpenFlag = true;
  return true;
}

void vnc_session::vncWindow() {
  messages_.setDesktop(desktop_);
  cWrapperSetScreenSize(desktop_.width, desktop_.height);
  ui_init(kUiShowWindow);
  takesInput_ = true;
}

// At most one incremental request is outstanding: the next follows the update that answers it.
void vnc_session::loop() {
  Deadline earliestRequest = 0s;
  bool wantsUpdate = true;
  for (;;) {
    if (wantsUpdate && earliestRequest.expired()) {
      if (!requestUpdate()) return;
      wantsUpdate = false;
      // Counts from this request: an update that is handled after 3 ms leaves 7 ms to wait, one
      // after 25 ms none.
      earliestRequest = kRequestInterval;
    }
    // poll() sees nothing of bytes already in the buffer, so waiting with some there could stall
    // on a message that has arrived.
    if (!in_.hasBuffered()) {
      const IoStatus status = awaitServer(wantsUpdate ? earliestRequest : Deadline::never());
      if (status == IoStatus::TimedOut) continue;
      if (status != IoStatus::Ok) {
        client_err_printf("select error!\n");
        return;
      }
    }
    const rfb::MessageReader::Result result = messages_.vnc_handle_message();
    if (result == rfb::MessageReader::Result::Failed) {
      client_err_printf("VNC Session Disconnected: 01");
      return;
    }
    if (result == rfb::MessageReader::Result::Update) wantsUpdate = true;
    if (messages_.takeZrleFailure() && !leaveZrleOut()) return;
  }
}

bool vnc_session::requestUpdate() {
  // `out_` is shared with the input sender. Nothing between clear() and the write calls
  // awaitServer(), so no input message can get in between.
  out_.clear();
  rfb::vnc_send_update(out_, desktop_, true);
  return vnc_write(out_.span());
}

// The whole desktop again repaints what the rectangles that could not be decoded left out.
bool vnc_session::leaveZrleOut() {
  out_.clear();
  rfb::vnc_set_encodings(out_, false);
  rfb::vnc_send_update(out_, desktop_, false);
  return vnc_write(out_.span());
}

bool vnc_session::vncEvents() {
  bufferedInputs.drain(events_);
  out_.clear();
  // Fetched for each batch, so a change of the local layout counts from the next one.
  input_.setLocalKeys(localKeyTable());
  for (const buffered_input& event : events_) input_.vnc_buffer_send_input(event, out_);
  return vnc_write(out_.span());
}

// Input goes out during every wait, so it is not held up by a large update on a slow link.
IoStatus vnc_session::awaitServer(Deadline deadline) {
  for (;;) {
    // poll() ignores a negative descriptor, so input waits in its queue until `takesInput_` is
    // set.
    pollfd fds[] = {{.fd = socket_.get(), .events = POLLIN},
                    {.fd = takesInput_ ? bufferedInputs.wakeDescriptor() : -1, .events = POLLIN},
                    {.fd = stop_.fd(), .events = POLLIN}};
    const int ready = pollUntil(fds, deadline);
    // Comes first, so that a stop wins over input and data that are ready too.
    if (stop_.requested()) return IoStatus::Stopped;
    if (ready < 0 || (fds[1].revents && !vncEvents())) return IoStatus::Failed;
    if (fds[0].revents) return IoStatus::Ok;
    if (deadline.expired()) return IoStatus::TimedOut;
  }
}

size_t vnc_session::vnc_read(MutableByteSpan into) {
  while (awaitServer(Deadline::never()) == IoStatus::Ok) {
    const IoResult result = recvSome(socket_.get(), into, 0s);
    // A socket reported as readable can still yield nothing. The wait then starts again, because
    // returning 0 would mean the end of the stream.
    if (result.status != IoStatus::TimedOut) return result.count;
  }
  return 0;
}

bool vnc_session::vnc_write(ByteSpan bytes) {
  if (sendAll(socket_.get(), bytes, Deadline::never(), &stop_) == IoStatus::Ok) return true;
  client_err_printf("VNC: write = %d\n", -1);
  return false;
}

}  // namespace

int vnc(const std::string& target) {
  gRDP_Err_Flag = false;
  vnc_session session;
  if (!session.prepare()) return 0;
  session.run(target);
  logInfo("VNC SESSION EXIT");
  return -1;
}

void vnc_disconnect() {
  const std::lock_guard lock(gSessionMutex);
  if (!gSessionStop) return;
  // Requested under the lock, which the session's destructor also needs, so the signal outlives
  // the call.
  gSessionStop->request();
  gSocketOpenFlag = false;
}

}  // namespace zerb
