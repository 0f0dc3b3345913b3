#include "support/chat_device.h"

#include <stdexcept>

namespace zerb::test {

p2p::OrvaneP2PClient::Callbacks P2PRecorder::callbacks() {
  return {.onStatus =
              [this](int connectionId, ControlId control, const ControlDetail& detail) {
                const std::lock_guard lock(mutex_);
                reports_.push_back({connectionId, control, detail});
                changed_.notify_all();
              },
          .onPresence =
              [this](const std::string& address, const std::string& text) {
                const std::lock_guard lock(mutex_);
                presences_[address] = text;
              },
          .onData =
              [this](int connectionId, ByteSpan data) {
                {
                  const std::lock_guard lock(mutex_);
                  append(data_[connectionId], data);
                }
                changed_.notify_all();
              }};
}

std::optional<P2PRecorder::Report> P2PRecorder::awaitReport(ControlId control,
                                                            std::optional<int> connectionId) {
  const auto find = [&] {
    return std::find_if(reports_.begin(), reports_.end(), [&](const Report& report) {
      return report.control == control && (!connectionId || connectionId == report.connectionId);
    });
  };
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, kPatience, [&] { return find() != reports_.end(); }))
    return std::nullopt;
  const Report report = *find();
  reports_.erase(find());
  return report;
}

std::optional<int> P2PRecorder::awaitSignOn() {
  const std::optional<Report> report = awaitReport(ControlId::SignOn);
  return report ? std::optional(report->detail.value) : std::nullopt;
}

Bytes P2PRecorder::awaitData(int connectionId, size_t count) {
  std::unique_lock lock(mutex_);
  Bytes& data = data_[connectionId];
  // The patience is for each next piece.
  for (size_t seen = data.size(); seen < count; seen = data.size())
    if (!changed_.wait_for(lock, kPatience, [&] { return data.size() > seen; })) break;
  const Bytes taken = toBytes(ByteSpan(data).first(std::min(count, data.size())));
  data.erase(data.begin(), data.begin() + std::ssize(taken));
  return taken;
}

size_t P2PRecorder::count(ControlId control) const {
  const std::lock_guard lock(mutex_);
  return std::count_if(reports_.begin(), reports_.end(),
                       [&](const Report& report) { return report.control == control; });
}

size_t P2PRecorder::dataWaiting(int connectionId) {
  const std::lock_guard lock(mutex_);
  return data_[connectionId].size();
}

std::map<std::string, std::string> P2PRecorder::presences() const {
  const std::lock_guard lock(mutex_);
  return presences_;
}

ChatDevice::ChatDevice(uint16_t chatPort, const ChatDeviceOptions& options)
    : client_({.user = options.user,
               .password = p2p::FormatCryptString("secret"),
               .server = {"127.0.0.1", chatPort},
               .options = {.localAddresses = {"127.0.0.1"}, .relayOnly = options.relayOnly},
               .identity = {.systemName = options.name}},
              callbacks()) {
  const auto seesItself = [&] {
    for (const auto& [address, text] : presences())
      if (text.starts_with("online,," + options.name + ",")) address_ = address;
    return !address_.empty();
  };
  if (awaitSignOn() != kSignOnOk || !waitUntil(seesItself))
    throw std::runtime_error("The device did not sign in");
}

}  // namespace zerb::test
