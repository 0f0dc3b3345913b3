// A redirected device, and the operations of its kind.
#pragma once

#include <string>
#include <vector>

#include "base/bytes.h"

namespace zerb::channels {

enum class DeviceType : uint32_t {
  Serial = 0x1,
  Parallel = 0x2,
  Printer = 0x4,
  Disk = 0x8,
  Smartcard = 0x20,
};

// The outcome of a request, as the server knows it.
using DeviceStatus = uint32_t;
inline constexpr DeviceStatus kStatusSuccess = 0;
inline constexpr DeviceStatus kStatusPending = 0x103;
inline constexpr DeviceStatus kStatusUnsuccessful = 0xC0000001;
inline constexpr DeviceStatus kStatusInvalidHandle = 0xC0000008;
inline constexpr DeviceStatus kStatusInvalidParameter = 0xC000000D;
inline constexpr DeviceStatus kStatusInvalidRequest = 0xC0000010;
inline constexpr DeviceStatus kStatusClosed = 0xC0000102;
inline constexpr DeviceStatus kStatusDirectoryChanged = 0xC000010C;
// From `control`: the request gets no completion at all.
inline constexpr DeviceStatus kStatusNoAnswer = 0xFFFFFFFF;

struct printer_info {
  std::string driverName;
  std::string printerName;
  // Announced once.
  Bytes cachedConfiguration;
};

struct rdpdr_device {
  DeviceType type = DeviceType::Disk;
  std::string dosName;  // at most eight bytes
  // The backend's own number for it.
  int localId = 0;
  // The local folder of a disk.
  std::string basePath = {};
  printer_info printer = {};
  // Announced once more, by itself, after the list. Counts from device 16 on.
  bool announceLater = false;
  // Set by `create`; for a disk, then that of the file which the request is about. A request that
  // is left pending waits on it as a descriptor, if it is above 0.
  int handle = 0;
};

struct CreateRequest {
  uint32_t desiredAccess = 0;
  uint32_t sharedAccess = 0;
  uint32_t disposition = 0;
  uint32_t options = 0;
  // With forward slashes, and never leading out of the device.
  std::string path;
};

// As it stands, it finds no device and lets every request succeed with an empty answer.
class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;

  // Appends the devices of this kind.
  virtual void enumerate(std::vector<rdpdr_device>&) {}

  virtual DeviceStatus create(rdpdr_device&, const CreateRequest&) { return kStatusSuccess; }
  virtual DeviceStatus close(rdpdr_device&) { return kStatusSuccess; }
  // These three may be left pending.
  virtual DeviceStatus read(rdpdr_device&, MutableByteSpan /*buffer*/, uint32_t /*offset*/,
                            size_t& /*count*/) {
    return kStatusSuccess;
  }
  virtual DeviceStatus write(rdpdr_device&, ByteSpan, uint32_t /*offset*/, size_t& /*count*/) {
    return kStatusSuccess;
  }
  virtual DeviceStatus control(rdpdr_device&, uint32_t /*code*/, ByteSpan, ByteWriter& /*reply*/) {
    return kStatusSuccess;
  }
  // Answers the pending `control`, whose descriptor has become readable.
  virtual DeviceStatus poll(rdpdr_device&, ByteWriter& /*reply*/) { return kStatusSuccess; }

  // Disks only.

  virtual DeviceStatus disk_query_info(rdpdr_device&, uint32_t /*infoClass*/, ByteWriter&) {
    return kStatusSuccess;
  }
  virtual DeviceStatus disk_set_info(rdpdr_device&, uint32_t /*infoClass*/, ByteSpan, ByteWriter&) {
    return kStatusSuccess;
  }
  virtual DeviceStatus disk_query_volume_info(rdpdr_device&, uint32_t /*infoClass*/, ByteWriter&) {
    return kStatusSuccess;
  }
  // An empty pattern asks for the next entry.
  virtual DeviceStatus disk_query_directory(rdpdr_device&, uint32_t /*infoClass*/,
                                            const std::string& /*pattern*/, ByteWriter&) {
    return kStatusSuccess;
  }
  // May be left pending.
  virtual DeviceStatus disk_notify_change_directory(rdpdr_device&, uint32_t /*filter*/) {
    return kStatusSuccess;
  }

  // Smart cards only: once a round of the session loop, and to forget the server's contexts.

  virtual void scard_poll() {}
  virtual void scard_clean() {}
};

}  // namespace zerb::channels
