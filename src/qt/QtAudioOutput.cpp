#include "qt/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace fwqt {

namespace {

// Whether Qt Multimedia has been asked for devices in this process.
std::atomic<bool> g_soundUsed{false};

constexpr int kPollMs = 25;
constexpr int kSampleMs = 10;  // how often the sink's thread reads its clock
// Polls without progress after the source ended before the playback is
// taken as ended: a second.
constexpr int kStillPollsAtEnd = 1000 / kPollMs;
// Polls without progress before the signal ended that make a stalled
// device: three seconds.
constexpr int kStillPollsWhilePlaying = 3000 / kPollMs;

constexpr const char* kNoDevice =
    "音声出力装置が見つかりません。\n"
    "サウンドサーバー（PulseAudio または PipeWire）が動いているか、出力装置がつながっているかを"
    "確かめてください。";
constexpr const char* kCannotOpen =
    "音声出力装置を開けませんでした。\n"
    "サウンドサーバー（PulseAudio または PipeWire）と出力装置の設定を確かめてください。";
constexpr const char* kFailed =
    "再生中に音声出力装置が止まりました。\n"
    "サウンドサーバー（PulseAudio または PipeWire）と出力装置を確かめてください。";

// The rates that play. Qt 6.4's PulseAudio sink works in periods of 20 ms
// and divides by the bytes of one: below 50 Hz a period holds no frame and
// its thread dies of a division by zero. Above 384000 Hz (PulseAudio's
// PA_RATE_MAX; the server itself takes 1% more) Qt's device refuses the
// format.
constexpr int kMinSampleRate = 50;
constexpr int kMaxSampleRate = 384000;

std::string RateRefused(int sampleRate) {
  char text[512];
  std::snprintf(text, sizeof text,
                "音声出力装置はサンプリング周波数 %d Hz の信号を再生できません。\n"
                "再生できるのは %d Hz から %d Hz までの信号です。",
                sampleRate, kMinSampleRate, kMaxSampleRate);
  return text;
}

std::string FormatRefused(const fw::AudioFormat& f) {
  char text[512];
  std::snprintf(text, sizeof text,
                "音声出力装置がこの形式（%d Hz、%d ビット%s、%s）を再生できません。\n"
                "サウンドサーバー（PulseAudio または PipeWire）の設定を確かめてください。",
                f.sampleRate, f.bitsPerSample, f.isFloat ? "浮動小数点" : "",
                f.channels == 1 ? "モノラル" : "ステレオ");
  return text;
}

QAudioFormat ToQt(const fw::AudioFormat& f) {
  QAudioFormat q;
  q.setSampleRate(f.sampleRate);
  q.setChannelCount(f.channels);
  q.setSampleFormat(f.isFloat               ? QAudioFormat::Float
                    : f.bitsPerSample == 8  ? QAudioFormat::UInt8
                    : f.bitsPerSample == 16 ? QAudioFormat::Int16
                                            : QAudioFormat::Int32);
  return q;
}

// What the sink pulls: the source's bytes, counted.
class PullDevice : public QIODevice {
 public:
  explicit PullDevice(fw::AudioSource& source) : m_source(source) {}

  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    return (m_ended.load() ? 0 : 1 << 20) + QIODevice::bytesAvailable();
  }

  std::atomic<std::int64_t> given{0};

  bool Ended() const { return m_ended.load(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (maxSize <= 0 || m_ended.load()) return 0;
    const std::size_t n = m_source.ReadAudio(
        std::span(reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(maxSize)));
    if (n == 0) m_ended.store(true);
    given.fetch_add(static_cast<std::int64_t>(n));
    return static_cast<qint64>(n);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  fw::AudioSource& m_source;
  std::atomic<bool> m_ended{false};
};

}  // namespace

// Owns the sink and its device on the output's thread; the window thread
// reads what it samples through atomics.
class AudioWorker : public QObject {
 public:
  // On the worker's thread. Empty when the sink runs.
  std::optional<std::string> Open(const QAudioDevice& device, const fw::AudioFormat& format,
                                  int bufferMs, fw::AudioSource& source) {
    Close();
    m_device = std::make_unique<PullDevice>(source);
    m_device->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, ToQt(format));
    m_sink->setBufferSize(qsizetype(format.sampleRate) * format.FrameBytes() * bufferMs / 1000);
    m_failed.store(false);
    m_processedUs.store(0);
    m_sink->start(m_device.get());
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
      Close();
      return kCannotOpen;
    }
    QObject::connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
      if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError) {
        m_failed.store(true);
      }
    });
    m_clock = std::make_unique<QTimer>();
    QObject::connect(m_clock.get(), &QTimer::timeout, this, [this] {
      if (m_sink) m_processedUs.store(m_sink->processedUSecs());
    });
    m_clock->start(kSampleMs);
    return std::nullopt;
  }

  // On the worker's thread.
  void Close() {
    m_clock.reset();
    if (m_sink) {
      QObject::disconnect(m_sink.get(), nullptr, this, nullptr);
      m_sink->stop();
    }
    m_sink.reset();
    m_device.reset();
  }

  bool Failed() const { return m_failed.load(); }
  bool Ended() const { return m_device != nullptr && m_device->Ended(); }
  std::int64_t Given() const { return m_device ? m_device->given.load() : 0; }
  std::int64_t ProcessedUs() const { return m_processedUs.load(); }

 private:
  std::unique_ptr<PullDevice> m_device;
  std::unique_ptr<QAudioSink> m_sink;
  std::unique_ptr<QTimer> m_clock;
  std::atomic<bool> m_failed{false};
  std::atomic<std::int64_t> m_processedUs{0};
};

QtAudioOutput::QtAudioOutput(int bufferMs) : m_bufferMs(bufferMs) {
  m_poll.setInterval(kPollMs);
  connect(&m_poll, &QTimer::timeout, this, &QtAudioOutput::Poll);
}

QtAudioOutput::~QtAudioOutput() {
  Stop();
  if (m_thread != nullptr) {
    // The worker has closed its sink; once its thread has ended it can go
    // from here.
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
  }
}

void QtAudioOutput::EnsureThread() {
  if (m_thread != nullptr) return;
  m_thread = new QThread;
  m_thread->setObjectName(QStringLiteral("tapwright-audio"));
  m_worker = new AudioWorker;
  m_worker->moveToThread(m_thread);
  m_thread->start(QThread::TimeCriticalPriority);
}

std::optional<std::string> QtAudioOutput::Start(const fw::AudioFormat& format,
                                                fw::AudioSource& source,
                                                fw::AudioListener& listener) {
  Stop();
  const bool known = format.isFloat ? format.bitsPerSample == 32
                                    : format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                                          format.bitsPerSample == 32;
  if (!known || (format.channels != 1 && format.channels != 2) || format.sampleRate <= 0) {
    return FormatRefused(format);
  }
  // Refused before Qt Multimedia sees the format: it would not refuse a
  // rate too low, but crash on it.
  if (format.sampleRate < kMinSampleRate || format.sampleRate > kMaxSampleRate) {
    return RateRefused(format.sampleRate);
  }
  EnsureThread();
  // Qt Multimedia is used from the output's thread alone, the devices as
  // well as the sink: its PulseAudio backend does not take being driven
  // from two threads (libpulse aborts on its own assertions).
  std::optional<std::string> refused;
  QMetaObject::invokeMethod(
      m_worker,
      [&] {
        g_soundUsed.store(true);
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
          refused = kNoDevice;
        } else if (!device.isFormatSupported(ToQt(format))) {
          refused = FormatRefused(format);
        } else {
          refused = m_worker->Open(device, format, m_bufferMs, source);
        }
      },
      Qt::BlockingQueuedConnection);
  if (refused) return refused;
  m_format = format;
  m_listener = &listener;
  m_lastPlayed = -1;
  m_stillPolls = 0;
  m_poll.start();
  return std::nullopt;
}

void QtAudioOutput::Stop() {
  m_poll.stop();
  m_listener = nullptr;
  if (m_worker != nullptr) {
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->Close(); }, Qt::BlockingQueuedConnection);
  }
}

std::int64_t QtAudioOutput::PlayedFrames() const {
  if (m_worker == nullptr || m_format.sampleRate <= 0) return 0;
  const std::int64_t frames = m_worker->ProcessedUs() * m_format.sampleRate / 1000000;
  const std::int64_t given = m_worker->Given() / std::max(1, m_format.FrameBytes());
  return std::min(frames, given);
}

void QtAudioOutput::Poll() {
  fw::AudioListener* listener = m_listener;
  if (listener == nullptr) return;
  if (m_worker->Failed()) {
    Stop();
    listener->OnAudioFailed(kFailed);
    return;
  }
  const std::int64_t played = PlayedFrames();
  m_stillPolls = played == m_lastPlayed ? m_stillPolls + 1 : 0;
  if (m_worker->Ended()) {
    const std::int64_t given = m_worker->Given() / std::max(1, m_format.FrameBytes());
    if (played >= given || m_stillPolls >= kStillPollsAtEnd) {
      Stop();
      listener->OnAudioFinished();
      return;
    }
  } else if (m_stillPolls >= kStillPollsWhilePlaying) {
    // The sink neither plays nor asks for more: a stalled server is a
    // failed device, rather than a playback that never ends.
    Stop();
    listener->OnAudioFailed(kFailed);
    return;
  }
  m_lastPlayed = played;
  listener->OnAudioProgress();
}

int EndProcessAfterSound(int exitCode) {
  if (!g_soundUsed.load()) return exitCode;
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

}  // namespace fwqt
