/*
 * Runs a queue of downloads one at a time. downloadNextItem() asks for the head's file
 * information, receiveRawFileInfo() opens the partial file, requestVCRawFileData() keeps a window
 * of chunk requests going, and receiveRawFileData() appends the replies until completeHead()
 * finishes the file and moves on. A repeating timer watches for silence and a lost network. Errors
 * of a transfer go through failQueue(), which empties the queue before it tells an observer.
 * Observers are called directly and may call back in.
 */
#include "model/raw_file_downloader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/log.h"
#include "model/current_host.h"
#include "model/local_file_manager.h"
#include "platform/reachability.h"

namespace zerb {
namespace {

// Silence is looked for at this interval, so the limit of 20 s is noticed between 20 and about 22
// s after the last reply.
constexpr auto RESPONSE_CHECKING_TIME_INTERVAL = 2s;
constexpr auto MAX_WAITING_TIME_INTERVAL = 20s;

double secondsSince(TimePoint then) {
  return std::chrono::duration<double>(Clock::now() - then).count();
}

}  // namespace

VCRawFileDownloadDelegate::~VCRawFileDownloadDelegate() {
  VCRawFileDownloader::sharedInstance().removeDelegate(this);
}

VCRawFileDownloader::Transfer::Transfer(const VCRawFileInfo& fileInfo, const Item& item)
    : info(fileInfo), file(item.savePath, LocalFileManager::remoteFileName(item.remotePath)) {}

VCRawFileDownloader& VCRawFileDownloader::sharedInstance() {
  // Never destroyed: observers that are singletons themselves unregister at exit.
  static auto* const instance = new VCRawFileDownloader;
  return *instance;
}

void VCRawFileDownloader::addDownloadItem(const QString& remotePath, const QString& savePath,
                                          VCRawFileDownloadDelegate* delegate) {
  if (remotePath.isEmpty() || savePath.isEmpty()) return;
  const Item item{++lastItemId_, remotePath, savePath, delegate};
  if (!LocalFileManager::isPlainFileName(LocalFileManager::remoteFileName(remotePath)))
    return reportFailure(item);
  queue_.push_back(item);
  // An item that is alone in the queue has nothing ahead of it to start it. This also ends a
  // pause, such as the one that cancelAllDownloading() leaves behind.
  if (queue_.size() == 1) downloadNextItem();
  reportQueueSize();
}

int VCRawFileDownloader::indexOfItem(int id) const {
  const auto found = std::ranges::find(queue_, id, &Item::id);
  return found == queue_.end() ? -1 : static_cast<int>(found - queue_.begin());
}

void VCRawFileDownloader::setLowBandwidth(bool low) {
  setMaxChunkRequest(low ? LOW_MAX_DOWNLOAD_CHUNKS : MAX_DOWNLOAD_CHUNKS);
  setRequestChunkSize(low ? LOW_DEFAULT_REQUEST_CHUNK_SIZE : DEFAULT_REQUEST_CHUNK_SIZE);
}

void VCRawFileDownloader::pauseDownloading() {
  paused_ = true;
  // A pause brings silence of its own, which must not be taken for a failure.
  responseChecker_.stop();
  reportRefresh();
}

void VCRawFileDownloader::continueDownloading() {
  paused_ = false;
  if (transfer_ || awaitingInfo_) {
    // Restarts the silence count, or the length of the pause would be held against the transfer.
    // The request below does nothing while the file information is still awaited.
    startResponseChecking();
    requestVCRawFileData();
  } else {
    downloadNextItem();
  }
  reportRefresh();
}

void VCRawFileDownloader::cancelDownloadingAtIndex(int index) {
  if (index >= 0 && index < downloadCount()) {
    queue_.erase(queue_.begin() + index);
    if (index == 0) {
      abandonTransfer();
      // While paused the new head stays unstarted; continueDownloading() then finds neither a
      // transfer nor a pending request and starts it.
      if (!paused_) downloadNextItem();
    }
    reportQueueSize();
  }
  reportRefresh();
}

void VCRawFileDownloader::cancelAllDownloading() {
  abandonTransfer();
  // This ends with the session or after a failure, so no reply is counted on any more.
  abandonedInfoRequests_.clear();
  paused_ = true;
  if (!queue_.empty()) {
    queue_.clear();
    reportQueueSize();
  }
  reportRefresh();
}

void VCRawFileDownloader::sessionDidEnd() {
  abandonedInfoRequests_.clear();
  if (!queue_.empty()) failQueue();
}

void VCRawFileDownloader::abandonTransfer() {
  // A request that was sent cannot be taken back, so its time is noted for receiveRawFileInfo() to
  // skip the reply. Resetting the transfer below destroys its PartialDownload, which removes an
  // unfinished file.
  if (std::exchange(awaitingInfo_, false)) abandonedInfoRequests_.push_back(Clock::now());
  transfer_.reset();
  responseChecker_.stop();
}

void VCRawFileDownloader::downloadNextItem() {
  if (queue_.empty()) return;
  auto& channel = VirtualChannelHandler::sharedInstance();
  channel.setDelegateForVCType(this, CLIENT_GETRAWFILEINFO);
  channel.setDelegateForVCType(this, CLIENT_GETRAWFILEDATA);
  paused_ = false;
  awaitingInfo_ = true;
  startResponseChecking();
  VC_requestRawFileInfo(queue_.front().remotePath.toStdString(), requestChunkSize_);
}

void VCRawFileDownloader::receiveRawFileInfo(const VCRawFileInfo& info) {
  // The reply does not name its file, so one that belongs to a cancelled item must be counted off.
  std::erase_if(abandonedInfoRequests_, [](TimePoint cancelled) {
    return Clock::now() - cancelled > MAX_WAITING_TIME_INTERVAL;
  });
  // If A is cancelled while its information is awaited and B is then requested, the first reply is
  // dropped as A's and the second serves B.
  if (!abandonedInfoRequests_.empty()) return abandonedInfoRequests_.pop_front();
  if (!std::exchange(awaitingInfo_, false)) return;

  lastTimeGotResponse_ = Clock::now();
  transfer_.emplace(info, queue_.front());
  // An empty file has no chunks to wait for. If its partial file could not be opened, this still
  // fails, since finish() then returns an empty path.
  if (info.dataSize == 0) return completeHead();
  if (info.dataSize < 0 || info.chunkCount <= 0 || !transfer_->file.isOpen()) return failQueue();
  requestVCRawFileData();
}

void VCRawFileDownloader::requestVCRawFileData() {
  // With a window of 20 and 45 chunks, 0 to 19 are asked for at once; each chunk received then
  // lets one more go, until 44 has been requested.
  while (transfer_ && !paused_ && transfer_->requestedChunks < transfer_->info.chunkCount &&
         transfer_->requestedChunks - transfer_->receivedChunks < maxChunkRequest_)
    VC_requestRawFileData(transfer_->info.transactionId, transfer_->requestedChunks++);
}

void VCRawFileDownloader::receiveRawFileData(const VCRawFileData& data) {
  if (!transfer_ || data.transactionId != transfer_->info.transactionId) return;
  Transfer& transfer = *transfer_;
  if (data.chunkId < transfer.receivedChunks) return;  // a repeat

  const auto size = static_cast<qint64>(data.chunkData.size());
  // Chunks are appended in the order they come, so a gap could not be filled later. The size test
  // stands before append(), so no byte beyond the announced size is written.
  if (data.chunkId != transfer.receivedChunks ||
      size > transfer.info.dataSize - transfer.received || !transfer.file.append(data.chunkData))
    return failQueue();
  lastTimeGotResponse_ = Clock::now();
  transfer.received += size;
  ++transfer.receivedChunks;

  reportProgress();
  // An observer told by reportProgress() may have cancelled the transfer, so transfer_ is tested
  // again and the reference above is no longer used.
  if (transfer_ && transfer_->receivedChunks == transfer_->info.chunkCount)
    completeHead();
  else
    requestVCRawFileData();
}

void VCRawFileDownloader::completeHead() {
  const bool whole = transfer_->received == transfer_->info.dataSize;
  const QString savedTo = whole ? transfer_->file.finish() : QString();
  if (savedTo.isEmpty()) return failQueue();

  // Copied, since the queue entry goes before the observers are told. finish() has closed the
  // file, so abandonTransfer() does not remove it.
  const Item item = queue_.front();
  queue_.pop_front();
  abandonTransfer();
  downloadNextItem();
  reportQueueSize();
  tellDelegates([&](auto& delegate) { delegate.downloadCompleted(item.remotePath, savedTo); });
  if (item.delegate) item.delegate->downloadCompleted(item.remotePath, savedTo);
}

void VCRawFileDownloader::failQueue() {
  // The queue must not be empty here. The head is copied because the next call clears the queue.
  const Item item = queue_.front();
  cancelAllDownloading();
  reportFailure(item);
}

void VCRawFileDownloader::startResponseChecking() {
  lastTimeGotResponse_ = Clock::now();
  responseChecker_.startRepeating(RESPONSE_CHECKING_TIME_INTERVAL, [this] { checkResponse(); });
}

void VCRawFileDownloader::checkResponse() {
  if (transfer_) updateEstimate();
  const bool networkLost =
      platform::networkStatusForHost(gHostAddress) == platform::NetworkStatus::NotReachable;
  if (networkLost || Clock::now() - lastTimeGotResponse_ > MAX_WAITING_TIME_INTERVAL) failQueue();
}

void VCRawFileDownloader::updateEstimate() {
  Transfer& transfer = *transfer_;
  const double elapsed = std::max(secondsSince(transfer.estimateDate), 0.001);
  const double speed = static_cast<double>(transfer.received - transfer.estimateCut) / elapsed;
  // The mean of the old estimate and the speed since the last check, so recent speed counts most:
  // from 0, a steady 100000 bytes a second gives 50000, then 75000.
  transfer.estimateSpeed = std::llround((static_cast<double>(transfer.estimateSpeed) + speed) / 2);
  transfer.estimateDate = Clock::now();
  transfer.estimateCut = transfer.received;
}

float VCRawFileDownloader::lastCompleteRatio() const {
  if (!transfer_ || transfer_->info.chunkCount <= 0) return 0;
  return static_cast<float>(transfer_->receivedChunks) /
         static_cast<float>(transfer_->info.chunkCount);
}

qint64 VCRawFileDownloader::getCurrentAverageSpeed() const {
  if (!transfer_) return 0;
  // Whole seconds, and at least 1 to avoid dividing by zero: 300000 bytes after 3.7 s give 100000.
  const double seconds = std::max(std::floor(secondsSince(transfer_->started)), 1.0);
  return std::llround(static_cast<double>(transfer_->received) / seconds);
}

int VCRawFileDownloader::getCurrentFinishEstimate() const {
  constexpr qint64 kUnknown = std::numeric_limits<int>::max();
  const qint64 remaining = getCurrentTotlaSize() - getCurrentDownloadSize();
  if (remaining <= 0) return 0;
  const qint64 estimate = getCurrentEstimateSpeed();
  const qint64 speed = estimate != 0 ? estimate : getCurrentAverageSpeed();
  // Capped to fit an int; 1000000 bytes left at 300000 a second give 3.
  return static_cast<int>(speed == 0 ? kUnknown : std::min(remaining / speed, kUnknown));
}

void VCRawFileDownloader::removeDelegate(const VCRawFileDownloadDelegate* delegate) {
  std::erase(delegates_, delegate);
  // Queued items may name the same observer, and would otherwise keep a pointer to a destroyed
  // object.
  for (Item& item : queue_)
    if (item.delegate == delegate) item.delegate = nullptr;
}

void VCRawFileDownloader::tellDelegates(
    const std::function<void(VCRawFileDownloadDelegate&)>& tell) {
  // By index, since an observer may add or remove others.
  for (size_t i = 0; i < delegates_.size(); ++i) tell(*delegates_[i]);
}

void VCRawFileDownloader::reportQueueSize() {
  tellDelegates([this](auto& delegate) { delegate.downloadQueueSizeChange(downloadCount()); });
}

void VCRawFileDownloader::reportRefresh() {
  tellDelegates([](auto& delegate) { delegate.downloadListRefreshed(); });
}

void VCRawFileDownloader::reportProgress() {
  if (paused_) return;
  // A copy, since an observer may cancel the head while it is being told.
  const Item item = queue_.front();
  const float ratio = lastCompleteRatio();
  tellDelegates([&](auto& delegate) { delegate.downloadStatusUpdate(item.remotePath, ratio); });
  if (item.delegate) item.delegate->downloadStatusUpdate(item.remotePath, ratio);
}

void VCRawFileDownloader::reportFailure(const Item& item) {
  logInfo("The download of %s failed", qUtf8Printable(item.remotePath));
  VCRawFileDownloadDelegate* delegate = delegates_.empty() ? item.delegate : delegates_.front();
  if (delegate) delegate->downloadFailedOnItem(item.remotePath);
}

}  // namespace zerb
