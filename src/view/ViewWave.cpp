// The WAV read and write commands: thin handlers around the reader and the
// writer. A file that is refused leaves the workspace exactly as it was.
#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>

#include "dialogs/DlgWrErr.h"
#include "io/ByteSource.h"
#include "io/FileKind.h"
#include "io/PathName.h"
#include "io/SaveFile.h"
#include "io/WatchedSource.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"
#include "io/WavWriter.h"
#include "pass/PeriodogramPass.h"
#include "pass/StreamPass.h"
#include "view/TapwrightView.h"
#include "view/WaveNavigation.h"

namespace {

constexpr const char* kWaveFilter = "WAVE ファイル (*.wav)|*.wav|すべてのファイル (*)|*||";
constexpr const char* kReadWaveFirst = "「Waveファイル」→「Wave読み込み」を選択してください。";
constexpr const char* kLoadCoeffFirst = "「FIRフィルタ」→「係数読み込み」を選択してください。";
constexpr const char* kNotFiltered =
    "フィルタ出力を計算できなかったため、Waveファイルは書き込んでいません。\n"
    "他のアプリケーションを終了するか、短いWaveファイルを読み込んでから、もう一度お試しください。";

fw::FileDialogRequest WaveChooser(bool open, const char* initialName) {
  fw::FileDialogRequest request;
  request.open = open;
  request.defaultExt = "wav";
  request.initialName = initialName;
  request.flags = fw::OFN_HIDEREADONLY | fw::OFN_OVERWRITEPROMPT;
  request.filter = kWaveFilter;
  return request;
}

// Full plot height in the file's units: 16-bit files keep 10000 and 8-bit
// files 100, and the other codings draw as the same sound does in 16 bits
// (24-bit samples are 256 times, 32-bit ones 65536 times a 16-bit sample,
// a float sample a 32768th of it).
int AmpFullScaleOf(io::SampleCoding coding) {
  switch (coding) {
    case io::SampleCoding::S16:
      return 10000;
    case io::SampleCoding::S24:
      return 10000 * 256;
    case io::SampleCoding::S32:
      return 10000 * 65536;
    case io::SampleCoding::F32:
    case io::SampleCoding::F64:
      return 0;  // m_waveFacts.floatFullScale instead
    default:
      return 100;
  }
}

double FloatFullScaleOf(io::SampleCoding coding) {
  return io::IsFloatCoding(coding) ? 10000.0 / 32768.0 : 0.0;
}

// What a read of a WAV file gives: the whole signal, or of a long one in a
// regular file the header and the file's reader, which reads the signal
// where it is shown.
struct WaveRead {
  io::WavReadResult read;
  std::shared_ptr<const pass::PassReader> reader;
};

// A signal whose four whole-signal buffers would take more than
// `wholeSignalBytes` is read where it is shown: a regular file from
// itself, a stream (a pipe, a FIFO, a device) from a copy in a scratch
// file, made as it is read. Where no scratch file can be had, and for
// shorter signals, the signal is read whole, as it always was. A regular
// file's header is read for any length (io::DataSizes::AnyLength: 2 GB of
// samples and more, open sizes, RF64), as long as its frames fit the
// workspace's count, and so is a stream's. A stream whose length its
// header does not tell (an open size, or one of 2^31 bytes and more, which
// holds only where the data is) is copied whole first and then read from
// the copy as a file of the same bytes: held whole when it is short, else
// where it is shown. `job` follows and cancels the whole read.
WaveRead ReadWaveOf(const std::string& path, std::uint64_t wholeSignalBytes, view::ReadJob* job) {
  WaveRead result;
  struct stat st {};
  // Only a regular file is looked at twice: a FIFO opened and closed
  // would lose its writer.
  const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (regular) {
    pass::PassReader::OpenResult opened = pass::PassReader::Open(path);
    if (opened.Ok()) {
      const io::WavLayout& layout = opened.reader->Layout();
      if (io::Outcome fits = io::CheckWorkspaceFrames(layout); !fits.Ok()) {
        static_cast<io::Outcome&>(result.read) = std::move(fits);
        return result;
      }
      if (io::WavBufferBytes(layout.frameCount) > wholeSignalBytes) {
        result.read.audio.layout = layout;
        result.reader = std::move(opened.reader);
        return result;
      }
    }
  }
  // Esc ends the wait for a stream's header and the silence that pads a
  // short one as it ends the read of the samples.
  std::function<bool()> cancelled;
  if (job != nullptr) cancelled = [job] { return job->Cancelled(); };
  io::WavOpenOptions open;
  open.cancelled = cancelled;
  // What is opened decides the reading, whatever the name was a moment
  // ago.
  io::WavInput input;
  bool stream = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    input = io::OpenWav(path, open);
  } else {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      // Its bytes before the samples go into the copy, if one is made.
      stream = true;
      open.keepHead = true;
    }
    open.sizes = io::DataSizes::AnyLength;
    input = io::OpenWav(fd, true, open);
  }
  // A stream of a length still to be found: its frames are counted on the
  // copy.
  const bool lengthOpen = input.Ok() && stream && !io::SignalFramesKnown(input.layout);
  if (input.Ok() && !lengthOpen) {
    if (io::Outcome fits = io::CheckWorkspaceFrames(input.layout); !fits.Ok()) {
      static_cast<io::Outcome&>(result.read) = std::move(fits);
      return result;
    }
  }
  const bool goOn = input.Ok() && (job == nullptr || !job->Cancelled());
  if (goOn && job != nullptr && input.layout.declaredDataLength != io::kOpenDataLength) {
    job->SetTotal(input.samplesToRead * static_cast<std::uint64_t>(input.layout.bytesPerSample));
  }
  if (goOn && stream &&
      (lengthOpen || io::WavBufferBytes(input.layout.frameCount) > wholeSignalBytes)) {
    pass::PassReader::OpenResult spooled = pass::PassReader::Spool(input, job);
    if (spooled.Ok() && lengthOpen) {
      // The copy is read as a file of the same bytes.
      const io::WavLayout& layout = spooled.reader->Layout();
      if (io::Outcome fits = io::CheckWorkspaceFrames(layout); !fits.Ok()) {
        static_cast<io::Outcome&>(result.read) = std::move(fits);
        return result;
      }
      if (io::WavBufferBytes(layout.frameCount) <= wholeSignalBytes) {
        io::WavReadOptions read;
        read.cancelled = cancelled;
        result.read = io::ReadWav(spooled.reader->OpenInput(), read);
        return result;
      }
    }
    if (spooled.Ok()) {
      result.read.audio.layout = spooled.reader->Layout();
      result.reader = std::move(spooled.reader);
      return result;
    }
    // Without a copy, a stream of a length not told cannot be counted.
    if (spooled.status != io::Status::Unsupported || lengthOpen) {
      if (spooled.status == io::Status::Unsupported) spooled.status = io::Status::ReadError;
      static_cast<io::Outcome&>(result.read) = std::move(spooled);
      return result;
    }
  }
  if (goOn && job != nullptr) {
    input.source = std::make_unique<io::WatchedSource>(std::move(input.source), *job);
  }
  io::WavReadOptions read;
  read.cancelled = cancelled;
  result.read = io::ReadWav(std::move(input), read);
  return result;
}

// Commits what the WAV reader read to the view, whose input buffers become
// the reader's. On a refusal, the reason for the user; nothing in the view
// has changed then.
std::optional<std::string> LoadWave(CTapwrightView& v, WaveRead&& wave) {
  io::WavReadResult& read = wave.read;
  if (!read.Ok()) return read.reason;
  const io::WavLayout& layout = read.audio.layout;

  v.m_inL = std::move(read.audio.left);
  v.m_inR = std::move(read.audio.right);
  v.m_inAllocated = 1;
  v.m_frameCount = layout.frameCount;
  v.m_signal.reader = std::move(wave.reader);
  v.m_study.envelope.Clear();
  v.m_envelopeSummaries.Reset();
  v.m_signal.first = 0;
  v.m_signal.held = 0;

  // The 16-bit fields were read unsigned and are kept in shorts, the 32-bit
  // ones in ints, as the workspace declares them.
  const io::WavFormat& f = layout.format;
  v.m_channels = static_cast<short>(f.channels);
  v.m_sampleRate = static_cast<int>(f.sampleRate);
  v.SetSamplingFrequency(static_cast<double>(v.m_sampleRate));
  // A new signal shows the whole frequency range, whatever its rate.
  v.ResetFreqZoom();
  v.m_byteRate = static_cast<int>(f.byteRate);
  v.m_blockAlign = static_cast<short>(f.blockAlign);
  v.m_bitsPerSample = static_cast<short>(f.bitsPerSample);
  v.m_ampFullScale = AmpFullScaleOf(layout.coding);
  v.m_waveFacts.floatFullScale = FloatFullScaleOf(layout.coding);
  v.m_waveFacts.fileFullScale = pass::FullScaleUnit(layout.coding);
  v.m_waveFacts.formatTag = f.formatTag;
  v.m_waveFacts.subFormat = f.subFormat;
  v.m_waveFacts.channelMask = f.channelMask;
  v.m_waveStartPct = 0;
  v.m_study.waveStart = 0;
  // A zoomed-out window shows at most the whole of the new signal.
  v.m_waveSpan = view::ZoomWaveSpan(v.m_waveSpan, 0, v.m_frameCount);
  v.m_waveXStep = view::WaveXStepOf(v.m_waveSpan);
  v.m_study.waveChannel = 1;
  v.m_dataBytes = static_cast<std::int64_t>(layout.dataLength);
  v.m_bytesPerSample = static_cast<short>(v.m_bitsPerSample / 8);
  v.m_waveLoaded = 1;
  v.m_filtered = 0;
  // The reference's output was that of the old signal (nothing plays now).
  v.m_refOutput = {};
  return std::nullopt;
}

// Commits what was read of the chosen file, with the messages of the read
// command.
void CommitWaveRead(CTapwrightView& v, const std::string& path, WaveRead&& wave) {
  const io::WavReadResult& read = wave.read;
  // A file that cannot be opened is passed over without a word: the user
  // sees at once that nothing changed.
  if (read.status == io::Status::CannotOpen) return;
  if (!read.Ok()) {
    v.GetHost().MessageBox("「" + io::NameOf(path) + "」を読み込めませんでした。\n" + read.reason,
                           fw::MB_ICONEXCLAMATION);
    return;
  }
  // The signal is read, padded with silence as it always was; the user is
  // told that the file is shorter than it says.
  std::optional<std::string> shortData;
  if (io::DataIsShort(read.audio.layout)) shortData = io::ShortDataText(read.audio.layout);
  // A new signal replaces the buffers that a playback reads.
  v.StopPlayback();
  LoadWave(v, std::move(wave));
  v.m_waveFacts.sourceName = path;
  v.RememberOpened(view::ChooserKind::Wave, path);
  v.m_waveFacts.stamp = io::StampOf(path);
  // The stretch drawn first, before any paint.
  if (v.m_signal.reader) v.ReadSignalStretch(false);
  if (shortData) {
    v.GetHost().MessageBox("「" + io::NameOf(path) + "」の" + *shortData, fw::MB_ICONINFORMATION);
  }
}

// The read of the chosen file, here and now.
void LoadWavePath(CTapwrightView& v, const std::string& path) {
  WaveRead read;
  {
    fw::WaitCursor wait(v.GetHost());
    read = ReadWaveOf(path, v.m_signal.wholeSignalBytes, nullptr);
  }
  CommitWaveRead(v, path, std::move(read));
}

}  // namespace

void CTapwrightView::OnWaveRead() {
  ReadWaveFile();
  Invalidate(true);
}

void CTapwrightView::ReadWaveFile() {
  const std::optional<std::string> path =
      ChooseFile(view::ChooserKind::Wave, WaveChooser(true, "*.wav"));
  if (!path) return;
  StartWaveRead(*path);
}

void CTapwrightView::StartWaveRead(const std::string& path) {
  std::shared_ptr<fw::WindowTasks> tasks = GetHost().Tasks();
  if (!tasks) {
    LoadWavePath(*this, path);
    return;
  }
  const std::uint64_t wholeBytes = m_signal.wholeSignalBytes;
  m_reads.wave.Start<WaveRead>(
      std::move(tasks), io::NameOf(path),
      [path, wholeBytes](view::ReadJob& job) { return ReadWaveOf(path, wholeBytes, &job); },
      [this, path](WaveRead read) {
        // The read is over before its message box, if any, comes up.
        ShowStatus();
        GetHost().UpdateCommandUi();
        CommitWaveRead(*this, path, std::move(read));
        ShowReadout();
        GetHost().UpdateCommandUi();
        Invalidate(true);
      },
      [this]() { ShowStatus(); });
  ShowStatus();
  GetHost().UpdateCommandUi();
}

void CTapwrightView::ReadWavePath(const std::string& path) {
  LoadWavePath(*this, path);
  Invalidate(true);
}

// The header fields as the workspace keeps them (shorts and ints), back in
// the unsigned widths of the file.
io::WavFormat CTapwrightView::WaveFormatOf() const {
  io::WavFormat f;
  f.channels = static_cast<std::uint16_t>(m_channels);
  f.sampleRate = static_cast<std::uint32_t>(m_sampleRate);
  f.byteRate = static_cast<std::uint32_t>(m_byteRate);
  f.blockAlign = static_cast<std::uint16_t>(m_blockAlign);
  f.bitsPerSample = static_cast<std::uint16_t>(m_bitsPerSample);
  f.formatTag = m_waveFacts.formatTag;
  f.subFormat = m_waveFacts.subFormat;
  f.channelMask = m_waveFacts.channelMask;
  return f;
}

void CTapwrightView::OnWaveWrite() {
  if (m_waveLoaded) {
    WriteWaveFile();
  } else {
    GetHost().MessageBox(kReadWaveFirst, fw::MB_ICONEXCLAMATION);
  }
  Invalidate(true);
}

void CTapwrightView::WriteWaveFile() {
  // Without coefficients there is no filter output to write.
  if (!m_coeffLoaded) {
    GetHost().MessageBox(kLoadCoeffFirst, fw::MB_ICONEXCLAMATION);
    return;
  }
  // The command may come before the paint that would bring the output up
  // to date after a new signal or new coefficients.
  UpdateDerivedData();
  if (!m_filtered) {
    GetHost().MessageBox(kNotFiltered, fw::MB_ICONEXCLAMATION);
    return;
  }

  const std::optional<std::string> path =
      ChooseFile(view::ChooserKind::Wave, WaveChooser(false, "test1.wav"));
  if (!path) return;

  io::Outcome written;
  if (m_signal.reader) {
    // A signal read where it is shown: the pass streamed from its file into
    // the file written, the same bytes as the whole signal's.
    fw::WaitCursor wait(GetHost());
    io::Outcome streamed;
    written = io::SaveFile(*path, [&](io::ByteSink& sink) {
      io::WavInput input = m_signal.reader->OpenInput();
      if (!input.Ok()) {
        streamed = input;
        return false;
      }
      const view::FileFilter filter = FileFilterOf();
      pass::StreamOptions options;
      if (filter.fixed) options.fixed = &*filter.fixed;
      streamed = pass::FilterStream(input, filter.h.data(), static_cast<int>(filter.h.size()), sink,
                                    options);
      return streamed.Ok();
    });
    if (written.Ok() && !streamed.Ok()) written = streamed;
    if (!written.Ok() && written.reason.empty()) written.reason = streamed.reason;
  } else {
    io::WavSignal signal;
    signal.format = WaveFormatOf();
    signal.frameCount = m_frameCount > 0 ? static_cast<std::size_t>(m_frameCount) : 0;
    signal.left = m_outL.get();
    signal.right = m_outR.get();
    fw::WaitCursor wait(GetHost());
    written = io::WriteWavFile(*path, signal);
  }
  if (!written.Ok()) {
    CDlgWrErr dlg;
    dlg.m_reason = written.reason;
    dlg.DoModal(GetHost());
  }
}
