// Copies files from the remote computer over the agent channel: one queue, of which only the head
// is in transfer, with a window of chunk requests outstanding. Main thread only.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "agent/virtual_channel_handler.h"
#include "model/partial_download.h"
#include "platform/timer.h"

namespace zerb {

// Follows downloads. It stops being told when it is destroyed.
class VCRawFileDownloadDelegate {
 public:
  virtual ~VCRawFileDownloadDelegate();

  virtual void downloadQueueSizeChange(int /*size*/) {}
  // `ratio` runs from 0 to 1. Not sent while the queue is paused.
  virtual void downloadStatusUpdate(const QString& /*remotePath*/, float /*ratio*/) {}
  virtual void downloadCompleted(const QString& /*remotePath*/, const QString& /*savedTo*/) {}
  virtual void downloadFailedOnItem(const QString& /*remotePath*/) {}
  // Something was cancelled, paused or continued.
  virtual void downloadListRefreshed() {}
};

class VCRawFileDownloader : public VCGetRawFileInfoDelegate, public VCGetRawFileDataDelegate {
 public:
  static constexpr int MAX_DOWNLOAD_CHUNKS = 20;
  static constexpr int DEFAULT_REQUEST_CHUNK_SIZE = 32768;
  static constexpr int LOW_MAX_DOWNLOAD_CHUNKS = 20;
  static constexpr int LOW_DEFAULT_REQUEST_CHUNK_SIZE = 25600;

  struct Item {
    int id = 0;  // stays the same while the item moves up the queue
    QString remotePath;
    QString savePath;
    VCRawFileDownloadDelegate* delegate = nullptr;
  };

  static VCRawFileDownloader& sharedInstance();

  // Adds an observer of the whole queue. A failure is told once: to the oldest of them, or to the
  // item's own observer when there is none.
  void addDelegate(VCRawFileDownloadDelegate* delegate) { delegates_.push_back(delegate); }

  // Queues a download into the folder `savePath`. An empty path or folder is ignored; a path that
  // ends in no usable file name is reported as failed. When a transfer fails, by silence, loss of
  // the network, wrong data or an error of storage, the whole queue is dropped.
  void addDownloadItem(const QString& remotePath, const QString& savePath,
                       VCRawFileDownloadDelegate* delegate = nullptr);

  int downloadCount() const { return static_cast<int>(queue_.size()); }
  const std::deque<Item>& getDownloadingItems() const { return queue_; }
  // -1 once the item has left the queue.
  int indexOfItem(int id) const;

  bool isDownloadPaused() const { return paused_; }
  // Chunks that were asked for already are still written.
  void pauseDownloading();
  void continueDownloading();
  // Cancelling the head removes its partial file and, unless paused, starts the next item.
  void cancelDownloadingAtIndex(int index);
  void cancelAllDownloading();
  // Fails whatever is queued, even when paused: the next session may be with another computer.
  void sessionDidEnd();

  // These apply from the next item on.
  void setLowBandwidth(bool low);
  void setMaxChunkRequest(int count) { maxChunkRequest_ = count; }
  void setRequestChunkSize(int bytes) { requestChunkSize_ = bytes; }

  // The head's progress, in bytes, bytes a second and seconds.
  float lastCompleteRatio() const;
  qint64 getCurrentTotlaSize() const { return transfer_ ? transfer_->info.dataSize : 0; }
  qint64 getCurrentDownloadSize() const { return transfer_ ? transfer_->received : 0; }
  qint64 getCurrentAverageSpeed() const;
  qint64 getCurrentEstimateSpeed() const { return transfer_ ? transfer_->estimateSpeed : 0; }
  // The largest int while there is no speed to go by.
  int getCurrentFinishEstimate() const;

  void receiveRawFileInfo(const VCRawFileInfo& info) override;
  void receiveRawFileData(const VCRawFileData& data) override;

 private:
  friend class VCRawFileDownloadDelegate;

  struct Transfer {
    Transfer(const VCRawFileInfo& fileInfo, const Item& item);

    VCRawFileInfo info;
    PartialDownload file;
    int requestedChunks = 0;
    int receivedChunks = 0;
    qint64 received = 0;
    TimePoint started = Clock::now();
    TimePoint estimateDate = started;
    qint64 estimateCut = 0;
    qint64 estimateSpeed = 0;
  };

  VCRawFileDownloader() = default;

  void downloadNextItem();
  void requestVCRawFileData();
  void completeHead();
  void failQueue();
  void abandonTransfer();
  void startResponseChecking();
  void checkResponse();
  void updateEstimate();
  void removeDelegate(const VCRawFileDownloadDelegate* delegate);
  void tellDelegates(const std::function<void(VCRawFileDownloadDelegate&)>& tell);
  void reportQueueSize();
  void reportRefresh();
  void reportProgress();
  void reportFailure(const Item& item);

  std::deque<Item> queue_;
  int lastItemId_ = 0;
  std::vector<VCRawFileDownloadDelegate*> delegates_;
  // The head is unstarted, waits for its file information, or is in transfer.
  bool awaitingInfo_ = false;
  std::optional<Transfer> transfer_;
  // When the items were cancelled whose file information is still to come.
  std::deque<TimePoint> abandonedInfoRequests_;
  bool paused_ = false;
  TimePoint lastTimeGotResponse_;
  platform::Timer responseChecker_;
  int maxChunkRequest_ = MAX_DOWNLOAD_CHUNKS;
  int requestChunkSize_ = DEFAULT_REQUEST_CHUNK_SIZE;
};

}  // namespace zerb
