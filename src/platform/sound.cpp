#include "platform/sound.h"

#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <vector>

namespace zerb::platform {
namespace {

constexpr int kQueuedBuffers = 3;

}  // namespace

// Owns the output's thread. The sink and its timer are made, used and destroyed there.
class SoundOutput::Player {
 public:
  Player(Format format, Source source)
      : format_(format),
        source_(std::move(source)),
        samples_(static_cast<std::size_t>(format.framesPerBuffer * format.channels)) {
    thread_.setObjectName("sound");
    context_.moveToThread(&thread_);
    thread_.start();
  }

  ~Player() {
    setRunning(false);
    onThread([this] { thread_.quit(); });
    thread_.wait();
  }

  void setRunning(bool running) {
    const std::lock_guard lock(mutex_);
    if (running_.exchange(running) == running) return;
    onThread([this, running] { running ? openDevice() : closeDevice(); });
  }

  bool isRunning() const { return running_; }

 private:
  void onThread(std::function<void()> task) {
    QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection);
  }

  void openDevice() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;
    QAudioFormat format;
    format.setSampleRate(format_.sampleRate);
    format.setChannelCount(format_.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    sink_ = std::make_unique<QAudioSink>(device, format);
    sink_->setBufferSize(kQueuedBuffers * format.bytesForFrames(format_.framesPerBuffer));
    QIODevice* stream = sink_->start();
    if (stream == nullptr) return closeDevice();

    feeder_ = std::make_unique<QTimer>();
    QObject::connect(feeder_.get(), &QTimer::timeout, [this, stream] { feed(*stream); });
    feeder_->setTimerType(Qt::PreciseTimer);
    feeder_->start(std::max(1, 1000 * format_.framesPerBuffer / format_.sampleRate / 4));
  }

  // A sink's destructor runs the event loop, so the sink goes last, when nothing refers to it.
  void closeDevice() {
    feeder_.reset();
    unwritten_ = {};
    if (const std::unique_ptr<QAudioSink> sink = std::move(sink_)) sink->reset();
  }

  void feed(QIODevice& stream) {
    while (sink_->state() != QAudio::StoppedState && sink_->bytesFree() > 0) {
      if (unwritten_.empty() && !pullBuffer()) return;
      const qint64 written =
          stream.write(reinterpret_cast<const char*>(unwritten_.data()), std::ssize(unwritten_));
      if (written <= 0) return;
      unwritten_ = unwritten_.subspan(static_cast<std::size_t>(written));
    }
  }

  bool pullBuffer() {
    const std::lock_guard lock(mutex_);
    if (!running_) return false;
    source_(samples_);
    unwritten_ = std::as_bytes(std::span(samples_));
    return true;
  }

  const Format format_;
  const Source source_;
  std::mutex mutex_;  // Orders starts and stops, and is held while the source runs.
  std::atomic<bool> running_ = false;
  QThread thread_;
  QObject context_;
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<QTimer> feeder_;
  std::vector<std::int16_t> samples_;
  std::span<const std::byte> unwritten_;
};

SoundOutput::SoundOutput(Format format, Source source)
    : player_(std::make_unique<Player>(format, std::move(source))) {}

SoundOutput::~SoundOutput() = default;

void SoundOutput::start() {
  player_->setRunning(true);
}
void SoundOutput::stop() {
  player_->setRunning(false);
}
bool SoundOutput::isRunning() const {
  return player_->isRunning();
}

}  // namespace zerb::platform
