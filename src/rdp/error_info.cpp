#include "rdp/error_info.h"

#include "base/text.h"

namespace zerb::rdpcore {
namespace {

struct Reason {
  uint32_t code;
  const char* text;
};

constexpr Reason kReasons[] = {
    {0x001, "An administrator disconnected the session."},
    {0x002, "An administrator logged the session off."},
    {0x003, "The session was idle for too long."},
    {0x004, "The session reached its time limit."},
    {0x005, "Another connection took over the session."},
    {0x006, "The remote computer ran out of memory."},
    {0x007, "The remote computer denied the connection."},
    {0x009, "This user is not allowed to log on remotely."},
    {0x00A, "The remote computer does not accept saved credentials. Enter them again."},
    {0x00B, "The session was disconnected on the remote computer."},
    {0x00C, "The session was logged off."},
    {0x00F, "The remote computer's display driver did not start in time."},
    {0x010, "The remote computer's window manager stopped unexpectedly."},
    {0x011, "The remote computer's display driver failed to start."},
    {0x012, "The remote computer's display driver failed."},
    {0x017, "The remote computer's logon service stopped unexpectedly."},
    {0x018, "A system process of the session stopped unexpectedly."},
    {0x019, "The remote computer is shutting down."},
    {0x01A, "The remote computer is restarting."},
    {0x101, "No licence server is available."},
    {0x102, "No client access licence is available."},
    {0x107, "The licensing exchange was not completed."},
    {0x10A, "The remote computer is not licensed to accept connections."},
    {0x400, "The connection broker could not find the desktop."},
    {0x405, "The desktop's virtual machine could not be woken."},
    {0x406, "The desktop's virtual machine could not be started."},
    {0x408, "The connection broker has no free desktop."},
};

const char* describeGroup(uint32_t code) {
  if (code >= 0x100 && code < 0x200) return "The remote computer could not license the session";
  if (code >= 0x400 && code < 0x500) return "The connection broker could not open the desktop";
  if (code >= 0x1000) return "The remote computer ended the session over a protocol error";
  return "The remote computer ended the session";
}

}  // namespace

std::string describeErrorInfo(uint32_t code) {
  for (const Reason& reason : kReasons) {
    if (reason.code == code) return reason.text;
  }
  return stringPrintf("%s (code 0x%X).", describeGroup(code), code);
}

}  // namespace zerb::rdpcore
