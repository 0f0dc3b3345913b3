#include "rdp/channels/redirected_device.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "base/text.h"
#include "desktop/error_log.h"

namespace zerb::channels {
namespace {

enum MajorFunction : uint32_t {
  kCreate = 0,
  kClose = 2,
  kRead = 3,
  kWrite = 4,
  kQueryInformation = 5,
  kSetInformation = 6,
  kQueryVolumeInformation = 10,
  kDirectoryControl = 12,
  kDeviceControl = 14,
  kLockControl = 17,
};
enum MinorFunction : uint32_t { kQueryDirectory = 1, kNotifyChangeDirectory = 2 };

constexpr size_t kBufferSize = 4096;
constexpr size_t kMaxDiskRead = 1 << 20;
constexpr size_t kMaxPath = 575;
constexpr size_t kMaxName = 511;
constexpr size_t kRequestPadding = 20;
constexpr size_t kQueryPadding = 23;

constexpr std::array<uint8_t, 4> kZeroWord{};
constexpr ByteSpan kZeroByte = ByteSpan(kZeroWord).first(1);

constexpr IoCompletion kInvalidHandle{kStatusInvalidHandle};
constexpr IoCompletion kInvalidParameter{kStatusInvalidParameter};

// Nothing for a path that is cut off or too long, or that leads out of the device.
std::optional<std::string> read_uni_path(ByteReader& in, size_t byteLength, size_t maxSize) {
  std::string path = fromUtf16le(in.bytes(byteLength));
  if (!in.ok() || path.size() > maxSize) return std::nullopt;
  std::ranges::replace(path, '\\', '/');
  if (std::ranges::count(split(path, '/'), "..") > 0) return std::nullopt;
  return path;
}

// Reads the length and offset that open a read or a write.
std::pair<uint32_t, uint32_t> readRange(ByteReader& in) {
  const uint32_t length = in.u32le();
  const auto offset = uint32_t(in.u64le());
  in.skip(kRequestPadding);
  return {length, offset};
}

}  // namespace

void RedirectedDevice::serve(IoRequest request) {
  reply_.clear();
  if (const Answer answer = dispatch(request)) respond_(request.completionId, *answer);
}

RedirectedDevice::Answer RedirectedDevice::dispatch(IoRequest& request) {
  const bool isDisk = device_.type == DeviceType::Disk;
  switch (request.major) {
    case kCreate: return backend_ ? create(request) : kInvalidHandle;
    case kClose: return rdpdr_check_handle(request.fileId) ? close() : kInvalidHandle;
    case kRead: return rdpdr_check_handle(request.fileId) ? read(request) : kInvalidHandle;
    case kWrite: return rdpdr_check_handle(request.fileId) ? write(request) : kInvalidHandle;
    case kDeviceControl:
      if (!backend_ || (isDisk && !rdpdr_check_handle(request.fileId))) return kInvalidHandle;
      return control(request);
    case kQueryInformation:
    case kSetInformation:
    case kQueryVolumeInformation:
    case kDirectoryControl:
    case kLockControl:
      return isDisk && rdpdr_check_handle(request.fileId) ? serveDisk(request) : kInvalidHandle;
    default:
      client_err_printf("Rdpdr: invalid major=0x%x minor=0x%x\n", request.major, request.minor);
      return IoCompletion{kStatusInvalidRequest};
  }
}

RedirectedDevice::Answer RedirectedDevice::create(IoRequest& request) {
  ByteReader& in = request.parameters;
  CreateRequest wanted;
  wanted.desiredAccess = in.u32le();
  in.skip(12);  // allocation size and attributes
  wanted.sharedAccess = in.u32le();
  wanted.disposition = in.u32le();
  wanted.options = in.u32le();
  const std::optional<std::string> path = read_uni_path(in, in.u32le(), kMaxPath);
  if (!path) return IoCompletion{kStatusInvalidParameter, 0, kZeroByte};
  wanted.path = *path;

  // Only a disk has several files open at once.
  if (device_.type == DeviceType::Disk) {
    device_.handle = 0;
  } else {
    rdpdr_abort_io(kStatusClosed);
    openHandles_.clear();
  }
  const DeviceStatus status = backend_->create(device_, wanted);
  if (status == kStatusSuccess) openHandles_.insert(device_.handle);
  return IoCompletion{status, uint32_t(device_.handle), kZeroByte};
}

RedirectedDevice::Answer RedirectedDevice::close() {
  rdpdr_abort_io(kStatusClosed);
  openHandles_.erase(device_.handle);
  const DeviceStatus status = backend_->close(device_);
  device_.handle = 0;
  return IoCompletion{status};
}

RedirectedDevice::Answer RedirectedDevice::read(IoRequest& request) {
  const auto [length, offset] = readRange(request.parameters);
  if (!request.parameters.ok()) return kInvalidParameter;
  const size_t limit = device_.type == DeviceType::Disk ? kMaxDiskRead : kBufferSize;
  readBuffer_.assign(std::min<size_t>(length, limit), 0);

  size_t count = 0;
  const DeviceStatus status = backend_->read(device_, readBuffer_, offset, count);
  if (status == kStatusPending) {
    pendingRead_ = {device_.handle, request.completionId, length};
    return std::nullopt;
  }
  count = std::min(count, readBuffer_.size());
  return IoCompletion{status, uint32_t(count), ByteSpan(readBuffer_).first(count)};
}

RedirectedDevice::Answer RedirectedDevice::write(IoRequest& request) {
  const auto [length, offset] = readRange(request.parameters);
  const ByteSpan data = request.parameters.bytes(length);
  if (!request.parameters.ok()) return kInvalidParameter;

  size_t count = 0;
  const DeviceStatus status = backend_->write(device_, data, offset, count);
  if (status != kStatusPending) return IoCompletion{status, uint32_t(count), kZeroByte};
  const uint32_t earlier = pendingWrite_ ? pendingWrite_->length : 0;
  pendingWrite_ = {device_.handle, request.completionId, earlier + length};
  return std::nullopt;
}

RedirectedDevice::Answer RedirectedDevice::control(IoRequest& request) {
  ByteReader& in = request.parameters;
  const uint32_t outputLength = in.u32le();
  in.skip(4);  // the input's length
  const uint32_t code = in.u32le();
  in.skip(kRequestPadding);
  if (!in.ok()) return kInvalidParameter;

  const DeviceStatus status = backend_->control(device_, code, in.rest(), reply_);
  if (status == kStatusNoAnswer) return std::nullopt;
  if (status != kStatusPending) return replyWith(status, outputLength);
  pendingControl_ = {device_.handle, request.completionId, outputLength};
  return std::nullopt;
}

RedirectedDevice::Answer RedirectedDevice::serveDisk(IoRequest& request) {
  if (request.major == kDirectoryControl) return controlDirectory(request);
  const uint32_t infoClass = request.parameters.u32le();
  if (!request.parameters.ok()) return kInvalidParameter;

  DeviceStatus status = kStatusSuccess;
  if (request.major == kQueryInformation) {
    status = backend_->disk_query_info(device_, infoClass, reply_);
  } else if (request.major == kQueryVolumeInformation) {
    status = backend_->disk_query_volume_info(device_, infoClass, reply_);
  } else if (request.major == kSetInformation) {
    status = backend_->disk_set_info(device_, infoClass, request.parameters.rest(), reply_);
    rdpdr_check_notify();
  }
  return replyWith(status, kBufferSize);
}

RedirectedDevice::Answer RedirectedDevice::controlDirectory(IoRequest& request) {
  if (request.minor == kQueryDirectory) return queryDirectory(request.parameters);
  if (request.minor != kNotifyChangeDirectory) {
    client_err_printf("IRP major=0x%x minor=0x%x\n", request.major, request.minor);
    return kInvalidParameter;
  }
  const uint32_t filter = request.parameters.u32le();
  if (!request.parameters.ok()) return kInvalidParameter;
  const DeviceStatus status = backend_->disk_notify_change_directory(device_, filter);
  if (status != kStatusPending) return IoCompletion{status};
  pendingNotify_ = {device_.handle, request.completionId};
  return std::nullopt;
}

IoCompletion RedirectedDevice::queryDirectory(ByteReader& in) {
  const uint32_t infoClass = in.u32le();
  in.skip(1);  // whether it is the first query, which the path shows as well
  const uint32_t pathLength = in.u32le();
  in.skip(kQueryPadding);
  const std::optional<std::string> name = read_uni_path(in, pathLength, kMaxName);
  if (!name) return kInvalidParameter;

  std::string pattern;
  if (pathLength > 0) {
    // Without a slash between them the name would lengthen the folder's own and reach a sibling.
    const bool needsSlash =
        !device_.basePath.empty() && !device_.basePath.ends_with('/') && !name->starts_with('/');
    pattern = device_.basePath + (needsSlash ? "/" : "") + *name;
    if (pattern.empty() || pattern.ends_with('/')) pattern += '*';
  }
  if (pattern.size() > kMaxPath) return kInvalidParameter;

  IoCompletion completion =
      replyWith(backend_->disk_query_directory(device_, infoClass, pattern, reply_), kBufferSize);
  if (completion.reply.empty()) completion.reply = kZeroByte;
  return completion;
}

IoCompletion RedirectedDevice::replyWith(DeviceStatus status, size_t capacity) const {
  if (reply_.size() > std::min(capacity, kBufferSize)) return {kStatusUnsuccessful};
  return {status, uint32_t(reply_.size()), reply_.span()};
}

void RedirectedDevice::addPollDescriptors(std::vector<pollfd>& descriptors) const {
  const auto watch = [&](const std::optional<Pending>& pending, short events) {
    if (pending && pending->handle > 0) descriptors.push_back({pending->handle, events, 0});
  };
  watch(pendingRead_, POLLIN);
  watch(pendingControl_, POLLIN);
  watch(pendingWrite_, POLLOUT);
}

void RedirectedDevice::completePending(std::span<const pollfd> descriptors) {
  const auto isReady = [&](const std::optional<Pending>& pending, short events) {
    return pending && std::ranges::any_of(descriptors, [&](const pollfd& watched) {
             return watched.fd == pending->handle && watched.events == events && watched.revents;
           });
  };
  // One reader a round: the first may take all there is.
  if (isReady(pendingRead_, POLLIN)) {
    complete(pendingRead_, readPending(*pendingRead_));
  } else if (isReady(pendingControl_, POLLIN)) {
    reply_.clear();
    const DeviceStatus status = backend_->poll(device_, reply_);
    if (status != kStatusPending)
      complete(pendingControl_, replyWith(status, pendingControl_->length));
  }
  if (isReady(pendingWrite_, POLLOUT))
    complete(pendingWrite_, {kStatusSuccess, pendingWrite_->length, kZeroByte});
}

IoCompletion RedirectedDevice::readPending(const Pending& pending) {
  readBuffer_.resize(std::min<size_t>(pending.length, kBufferSize));
  const ssize_t count = ::read(pending.handle, readBuffer_.data(), readBuffer_.size());
  if (count < 0) return {kStatusUnsuccessful};
  return {kStatusSuccess, uint32_t(count), ByteSpan(readBuffer_).first(size_t(count))};
}

// Also makes that file the one which the request is about.
bool RedirectedDevice::rdpdr_check_handle(uint32_t fileId) {
  if (device_.type == DeviceType::Smartcard || !openHandles_.contains(int(fileId))) return false;
  device_.handle = int(fileId);
  return true;
}

// Ends what waits on the current handle, which is about to mean something else.
void RedirectedDevice::rdpdr_abort_io(DeviceStatus status) {
  const auto abort = [&](std::optional<Pending>& pending, const IoCompletion& completion) {
    if (pending && pending->handle == device_.handle) complete(pending, completion);
  };
  abort(pendingRead_, {status, 0, kZeroByte});
  abort(pendingWrite_, {status, 0, kZeroByte});
  abort(pendingControl_, {status, uint32_t(kZeroWord.size()), kZeroWord});
}

void RedirectedDevice::rdpdr_check_notify() {
  if (pendingNotify_) complete(pendingNotify_, {kStatusDirectoryChanged});
}

void RedirectedDevice::complete(std::optional<Pending>& pending, const IoCompletion& completion) {
  respond_(pending->completionId, completion);
  pending.reset();
}

}  // namespace zerb::channels
