/*
 * Relays whole frames to the video proxy's receiver and outgoing bytes to the current sender,
 * queuing nothing itself.
 */
#include "agent/video_boost_data_handler.h"

namespace zerb {

VideoBoostDataHandler& VideoBoostDataHandler::sharedInstance() {
  static VideoBoostDataHandler instance;
  return instance;
}

VideoBoostDataHandler::VideoBoostDataHandler()
    : peerChannel_([this](ByteSpan frame) { handleIncomingVidBstChannelCommands(frame); }) {}

void VideoBoostDataHandler::setSender(ChannelSender sender) {
  const std::lock_guard lock(mutex_);
  sender_ = std::move(sender);
}

void VideoBoostDataHandler::setReceiver(std::function<void(ByteSpan)> receiver) {
  const std::lock_guard lock(mutex_);
  receiver_ = std::move(receiver);
}

void VideoBoostDataHandler::handleIncomingVidBstChannelCommands(ByteSpan frame) {
  std::unique_lock lock(mutex_);
  const auto receiver = receiver_;
  // The copy is called with the mutex released, so a receiver that calls setReceiver does not
  // deadlock on it.
  lock.unlock();
  if (receiver) receiver(frame);
}

int VideoBoostDataHandler::VC_Send_vidbst_adaptor(ByteSpan bytes) {
  std::unique_lock lock(mutex_);
  const ChannelSender sender = sender_;
  lock.unlock();
  return sender ? sender(bytes) : -1;
}

void VideoBoostDataHandler::resetOrvaneVirtualChannel() {
  // A negative id means that no channel is open; clearing an open one would lose its place in the
  // stream.
  if (peerChannel_.connectionId() < 0) peerChannel_.reset();
}

}  // namespace zerb
