#include "rdp/channels/device_channel.h"

#include "desktop/error_log.h"
#include "rdp/wire_text.h"

namespace zerb::channels {
namespace {

using rdpcore::write_pdu_unicode;

constexpr uint16_t kCoreComponent = 0x4472;
constexpr uint16_t kPrinterComponent = 0x5052;

enum PacketId : uint16_t {
  kServerAnnounce = 0x496E,
  kClientIdConfirm = 0x4343,  // also the client's reply to the announce
  kClientName = 0x434E,
  kServerCapability = 0x5350,
  kClientCapability = 0x4350,
  kDeviceListAnnounce = 0x4441,
  kDeviceReply = 0x6472,
  kIoRequest = 0x4952,
  kIoCompletion = 0x4943,
  kUserLoggedOn = 0x554C,
};

constexpr uint16_t kMajorVersion = 1;
constexpr uint16_t kMinorVersion = 12;
// Older servers leave it to the client to choose its id.
constexpr uint32_t kOwnClientId = 0x0EF00001;

constexpr size_t kMaxDevices = 36;
constexpr uint32_t kFirstLateDevice = 16;
constexpr size_t kDosNameSize = 8;
constexpr uint32_t kDefaultPrinterFlag = 2;

// With its terminator.
uint32_t unicodeSize(std::string_view text) {
  return uint32_t(toUtf16le(text).size() + 2);
}

}  // namespace

DeviceChannel::DeviceChannel(ChannelTable& table, ChannelHooks& hooks,
                             const ChannelSwitches& switches, std::string clientName)
    : StaticChannel(table, {.name = "rdpdr",
                            .options = kOptionInitialized | kOptionLowPriority,
                            .handler = [this](auto& in) { return rdpdr_handler(in.data); }}),
      hooks_(hooks),
      clientName_(std::move(clientName)) {
  if (switches.EnableMapSmartcard) smartcards_ = hooks.devio(DeviceType::Smartcard);
  enumerate(switches);
}

DeviceChannel::~DeviceChannel() {
  if (smartcards_) smartcards_->scard_clean();
}

void DeviceChannel::enumerate(const ChannelSwitches& switches) {
  const std::pair<bool, DeviceType> kinds[] = {
      {switches.EnableMapSmartcard, DeviceType::Smartcard},
      {switches.EnableMapSerial, DeviceType::Serial},
      {switches.EnableMapParallel, DeviceType::Parallel},
      {switches.EnableMapPrinter, DeviceType::Printer},
      {switches.EnableMapDisk, DeviceType::Disk},
  };
  std::vector<rdpdr_device> found;
  for (const auto& [isOn, type] : kinds) {
    if (DeviceBackend* backend = isOn ? hooks_.devio(type) : nullptr) backend->enumerate(found);
  }
  for (uint32_t id = 0; id < std::min(found.size(), kMaxDevices); ++id) {
    devices_.emplace_back(found[id], hooks_.devio(found[id].type),
                          [this, id](uint32_t completionId, const IoCompletion& done) {
                            client_dev_io_response(id, completionId, done);
                          });
  }
}

void DeviceChannel::addPollDescriptors(std::vector<pollfd>& descriptors) const {
  for (const RedirectedDevice& device : devices_) device.addPollDescriptors(descriptors);
}

void DeviceChannel::rdpdr_poll(std::span<const pollfd> descriptors) {
  for (RedirectedDevice& device : devices_) device.completePending(descriptors);
  if (smartcards_) smartcards_->scard_poll();
}

int DeviceChannel::rdpdr_handler(ByteReader in) {
  const uint16_t component = in.u16le();
  const uint16_t packetId = in.u16le();
  if (!in.ok()) return -1;
  if (component == kPrinterComponent) {
    hooks_.handle_print_cache(in.rest());
    return 0;
  }
  if (component != kCoreComponent) return -1;

  switch (packetId) {
    case kServerAnnounce: return handle_server_announce(in);
    case kServerCapability: client_capability_response(); return 0;
    case kClientIdConfirm: client_scard_announce(); return 0;
    case kDeviceReply: return 0;
    case kIoRequest: return handle_io_request(in);
    case kUserLoggedOn:
      client_device_list_announce();
      hooks_.client_user_logged_on();
      return 0;
    default: client_err_printf("ERROR: Rdpdr: invalid packetId 0x%x\n", packetId); return -1;
  }
}

int DeviceChannel::handle_server_announce(ByteReader in) {
  in.skip(2);
  const uint16_t minorVersion = in.u16le();
  const uint32_t clientId = in.u32le();
  if (!in.ok()) return -1;
  client_announce_reply(minorVersion < kMinorVersion ? kOwnClientId : clientId);
  client_name_request();
  return 0;
}

int DeviceChannel::handle_io_request(ByteReader in) {
  const uint32_t deviceId = in.u32le();
  const IoRequest request{in.u32le(), in.u32le(), in.u32le(), in.u32le(), in.rest()};
  if (!in.ok()) return -1;
  if (deviceId < devices_.size()) {
    devices_[deviceId].serve(request);
  } else {
    client_dev_io_response(deviceId, request.completionId, {kStatusInvalidHandle});
  }
  return 0;
}

ByteWriter& DeviceChannel::composeCore(uint16_t packetId) {
  return compose().u16le(kCoreComponent).u16le(packetId);
}

void DeviceChannel::client_announce_reply(uint32_t clientId) {
  send(composeCore(kClientIdConfirm).u16le(kMajorVersion).u16le(kMinorVersion).u32le(clientId));
}

void DeviceChannel::client_name_request() {
  ByteWriter& out = composeCore(kClientName);
  out.u32le(1).u32le(0);  // Unicode, no code page
  send(write_pdu_unicode(out.u32le(unicodeSize(clientName_)), clientName_));
}

// The same whatever the server can do.
void DeviceChannel::client_capability_response() {
  ByteWriter& out = composeCore(kClientCapability);
  out.u16le(5).u16le(0);            // five sets
  out.u16le(1).u16le(40).u32le(1);  // the general set: type, length, version
  out.u32le(2).u32le(0);            // type and version of the operating system
  out.u16le(1).u16le(5);            // version of the protocol
  out.u32le(0xFFFF).u32le(0);       // the requests that we take
  out.u32le(7).u32le(0).u32le(0);   // the optional messages that we know; no further flags
  // Printers, ports, drives and smart cards.
  for (const uint16_t type : {2, 3, 4, 5}) out.u16le(type).u16le(8).u32le(1);
  send(out);
}

void DeviceChannel::client_device_list_announce() {
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < devices_.size(); ++id) {
    if (devices_[id].record().type != DeviceType::Smartcard) ids.push_back(id);
  }
  if (!ids.empty()) announce(ids);
  for (uint32_t id = kFirstLateDevice; id < devices_.size(); ++id) {
    if (devices_[id].record().announceLater) announce({&id, 1});
  }
}

// A card is announced before the logon, for which it may be needed.
void DeviceChannel::client_scard_announce() {
  if (!smartcards_) return;
  smartcards_->scard_clean();
  for (uint32_t id = 0; id < devices_.size(); ++id) {
    if (devices_[id].record().type == DeviceType::Smartcard) return announce({&id, 1});
  }
  announce({});
}

void DeviceChannel::announce(std::span<const uint32_t> deviceIds) {
  ByteWriter& out = composeCore(kDeviceListAnnounce).u32le(uint32_t(deviceIds.size()));
  for (const uint32_t id : deviceIds) {
    rdpdr_device& device = devices_[id].record();
    const std::string_view name = utf8Prefix(device.dosName, kDosNameSize);
    out.u32le(uint32_t(device.type)).u32le(id).text(name).zeros(kDosNameSize - name.size());

    const size_t dataStart = out.u32le(0).size();
    if (device.type == DeviceType::Printer) writePrinterData(out, device);
    out.patchU32le(dataStart - 4, uint32_t(out.size() - dataStart));
  }
  send(out);
}

void DeviceChannel::writePrinterData(ByteWriter& out, rdpdr_device& device) {
  printer_info& printer = device.printer;
  out.u32le(device.localId == hooks_.client_default_printer() ? kDefaultPrinterFlag : 0);
  out.u32le(0).u32le(0);  // no code page, no plug-and-play name
  out.u32le(unicodeSize(printer.driverName)).u32le(unicodeSize(printer.printerName));
  out.u32le(uint32_t(printer.cachedConfiguration.size()));
  write_pdu_unicode(out, printer.driverName);
  write_pdu_unicode(out, printer.printerName);
  out.bytes(std::exchange(printer.cachedConfiguration, {}));
}

void DeviceChannel::client_dev_io_response(uint32_t deviceId, uint32_t completionId,
                                           const IoCompletion& done) {
  ByteWriter& out = composeCore(kIoCompletion).u32le(deviceId).u32le(completionId);
  send(out.u32le(done.status).u32le(done.result).bytes(done.reply));
}

}  // namespace zerb::channels
