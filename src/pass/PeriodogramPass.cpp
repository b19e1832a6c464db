/*
 * Takes the Welch power spectrum of one channel over a range of frames, for the input and, when a
 * filter is given, for its output too. SpectrumStream reads a stream once: without taps it skips
 * to the range and feeds the bytes to a FrameFeed; with taps FilterStream pulls its input through
 * a TeeSource and writes to a FeedSink, so that two feeds see input and output in one pass.
 * SpectrumOfRange asks a PassReader for the range alone and adds the blocks itself. Both add zeros
 * for frames the header counts but the data lacks, and this has to come before Power() is taken.
 */
#include "pass/PeriodogramPass.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "dsp/Welch.h"
#include "io/WavSamples.h"
#include "io/WavWriter.h"

namespace pass {

namespace {

using io::Status;

constexpr std::size_t kDecodeFrames = 16384;  // frames decoded at a time
// Frames of a range filtered at a time: enough work to share among the
// cores.
constexpr std::size_t kStretchFrames = 262144;

// Takes the bytes of interleaved frames as they come, in pieces of any
// size, and gives the samples of one channel within the range, in
// full-scale units, to a spectrum.
class FrameFeed {
 public:
  FrameFeed(io::SampleCoding coding, int channels, const SpectrumRequest& request,
            dsp::WelchSpectrum& spectrum)
      : m_coding(coding),
        m_channels(channels),
        m_frameBytes(static_cast<std::size_t>(io::SampleBytes(coding)) * channels),
        m_channel(request.channel),
        m_begin(request.from),
        m_end(request.from + request.frames),
        m_scale(1.0 / FullScaleUnit(coding)),
        m_spectrum(spectrum),
        m_carry(m_frameBytes),
        m_left(kDecodeFrames),
        m_right(kDecodeFrames) {}

  // The frames given so far.
  std::uint64_t Frames() const { return m_frame; }

  // A frame may be split between calls, so the bytes left over wait in m_carry until later calls
  // complete them. With 4-byte frames and two pieces of 6 bytes, the first call decodes one frame
  // and keeps 2 bytes; the second takes 2 bytes to finish that frame, then decodes the last 4 as
  // another.
  void Feed(std::span<const std::uint8_t> bytes) {
    if (m_carryFill > 0) {
      const std::size_t take = std::min(bytes.size(), m_frameBytes - m_carryFill);
      std::copy_n(bytes.begin(), take, m_carry.begin() + static_cast<long>(m_carryFill));
      m_carryFill += take;
      bytes = bytes.subspan(take);
      if (m_carryFill < m_frameBytes) return;
      Decode(m_carry.data(), 1);
      m_carryFill = 0;
    }
    while (bytes.size() >= m_frameBytes) {
      // m_left and m_right hold kDecodeFrames frames, so a longer piece is decoded in several
      // rounds.
      const std::size_t frames = std::min(bytes.size() / m_frameBytes, kDecodeFrames);
      Decode(bytes.data(), frames);
      bytes = bytes.subspan(frames * m_frameBytes);
    }
    std::copy(bytes.begin(), bytes.end(), m_carry.begin());
    m_carryFill = bytes.size();
  }

  // Frames of silence up to frame `end`: the samples a short file lacks.
  void PadTo(std::uint64_t end) {
    // Decode leaves samples in m_left, so it is cleared before it serves as the block of silence.
    // Bytes of an unfinished frame in m_carry are not used: that frame is counted here as silence.
    std::fill(m_left.begin(), m_left.end(), 0.0);
    while (m_frame < end && m_frame < m_end) {
      const auto frames =
          static_cast<std::size_t>(std::min<std::uint64_t>(end - m_frame, kDecodeFrames));
      Give(m_left.data(), frames);
    }
  }

  // Frames the range still wants after those given.
  bool Wants() const { return m_frame < m_end; }

 private:
  void Decode(const std::uint8_t* bytes, std::size_t frames) {
    // Behind the range frames are only counted, which saves decoding the rest of a long signal
    // when the filter pass runs on to its end.
    if (m_frame >= m_end) {
      m_frame += frames;
      return;
    }
    io::DecodeFrames(m_coding, m_channels, bytes, frames, m_left.data(), m_right.data());
    // Channel 1 means the right side only when there are two channels; for a mono signal any
    // channel number gives the left buffer, the one that holds its samples.
    double* samples = m_channel == 1 && m_channels == 2 ? m_right.data() : m_left.data();
    for (std::size_t i = 0; i < frames; ++i) samples[i] *= m_scale;
    Give(samples, frames);
  }

  // Gives samples[0..frames) of frames m_frame.. to the spectrum, the part
  // within the range.
  void Give(const double* samples, std::size_t frames) {
    // m_frame moves on by all the frames, also those outside the range, since later positions are
    // measured from it. With a range of [100, 200), frames 90 to 129 give from = 100 and to = 130:
    // 30 samples are added, starting at samples + 10.
    const std::uint64_t first = m_frame;
    const std::uint64_t last = m_frame + frames;
    m_frame = last;
    const std::uint64_t from = std::max(first, m_begin);
    const std::uint64_t to = std::min(last, m_end);
    if (from < to) {
      m_spectrum.Add(samples + (from - first), static_cast<std::size_t>(to - from));
    }
  }

  io::SampleCoding m_coding;
  int m_channels;
  // Has to stay declared before m_carry, which the constructor sizes from it: members are
  // initialised in the order of declaration.
  std::size_t m_frameBytes;
  int m_channel;
  std::uint64_t m_begin;
  std::uint64_t m_end;
  double m_scale;
  // Not owned: the spectrum must outlive the feed.
  dsp::WelchSpectrum& m_spectrum;
  std::vector<std::uint8_t> m_carry;  // the start of a frame split between pieces
  std::size_t m_carryFill = 0;
  std::vector<double> m_left;
  std::vector<double> m_right;
  std::uint64_t m_frame = 0;  // frames seen
};

// The input's source, passing the sample bytes read through it to a feed:
// the filter pass reads the input once, and the input's spectrum is taken
// on the way.
class TeeSource final : public io::ByteSource {
 public:
  TeeSource(std::unique_ptr<io::ByteSource> source, std::uint64_t dataBytes, FrameFeed& feed)
      : m_own(std::move(source)), m_source(*m_own), m_left(dataBytes), m_feed(feed) {}

  std::uint64_t Size() const override { return m_source.Size(); }
  std::uint64_t Position() const override { return m_source.Position(); }
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    return Pass(buffer, m_source.Read(buffer));
  }
  std::size_t ReadSome(std::span<std::uint8_t> buffer) override {
    return Pass(buffer, m_source.ReadSome(buffer));
  }
  // Peeked bytes are not fed, since they come again with the read that takes them and would be
  // counted twice.
  std::size_t Peek(std::span<std::uint8_t> buffer) override { return m_source.Peek(buffer); }
  void Skip(std::uint64_t count) override {
    m_left -= std::min(m_left, count);
    m_source.Skip(count);
  }
  bool Failed() const override { return m_source.Failed(); }
  std::string FailureReason() const override { return m_source.FailureReason(); }

 private:
  // Only the first m_left bytes read belong to the samples; what a file holds behind them, such as
  // further chunks, reaches the caller but not the feed. With 10 bytes left and 16 read, 10 are
  // fed and 16 returned.
  std::size_t Pass(std::span<std::uint8_t> buffer, std::size_t got) {
    const auto data = static_cast<std::size_t>(std::min<std::uint64_t>(got, m_left));
    m_feed.Feed(buffer.first(data));
    m_left -= data;
    return got;
  }

  // Declared before m_source, which is bound to *m_own in the constructor and would otherwise be
  // bound through a pointer not yet set.
  std::unique_ptr<io::ByteSource> m_own;
  io::ByteSource& m_source;
  std::uint64_t m_left;  // sample bytes still to come
  FrameFeed& m_feed;
};

// The filter pass's output: the header is passed over, the samples go to
// a feed.
class FeedSink final : public io::ByteSink {
 public:
  FeedSink(std::size_t headerBytes, FrameFeed& feed) : m_header(headerBytes), m_feed(feed) {}
  // The header may come in pieces of any size. For 44 header bytes, a first write of 30 is passed
  // over whole, and a second of 20 loses 14 and feeds 6.
  bool Write(std::span<const std::uint8_t> bytes) override {
    const std::size_t skip = std::min(m_header, bytes.size());
    m_header -= skip;
    m_feed.Feed(bytes.subspan(skip));
    return true;
  }
  bool Failed() const override { return false; }

 private:
  std::size_t m_header;  // header bytes still to come
  FrameFeed& m_feed;
};

}  // namespace

// The divisor that brings decoded samples to a full scale of 1.0: a decoded 16-bit value of 16384
// becomes 16384 / 32768 = 0.5. Codings not listed keep their values.
double FullScaleUnit(io::SampleCoding coding) {
  switch (coding) {
    case io::SampleCoding::U8:
      return 128.0;
    case io::SampleCoding::S16:
      return 32768.0;
    case io::SampleCoding::S24:
      return 8388608.0;
    case io::SampleCoding::S32:
      return 2147483648.0;
    default:
      return 1.0;
  }
}

static SpectrumResult Failure(io::Status status, std::string reason) {
  SpectrumResult failed;
  failed.status = status;
  failed.reason = std::move(reason);
  return failed;
}

// With taps the source is moved out of `input`, which cannot be read again afterwards, whether the
// pass succeeds or fails.
SpectrumResult SpectrumStream(io::WavInput& input, const SpectrumRequest& request,
                              const StreamOptions& options) {
  const io::WavLayout& layout = input.layout;
  const int channels = layout.format.channels;
  const std::size_t frameBytes = static_cast<std::size_t>(layout.bytesPerSample) * channels;
  const std::uint64_t frameCount = static_cast<std::uint64_t>(std::max(layout.frameCount, 0));
  // The division drops a last frame that is not whole: 7 samples of a stereo file make 3 frames.
  const std::uint64_t framesToRead =
      std::min<std::uint64_t>(input.samplesToRead / channels, frameCount);
  SpectrumResult result;
  try {
    dsp::WelchSpectrum inSpectrum(request.nfft);
    FrameFeed inFeed(layout.coding, channels, request, inSpectrum);
    if (request.tapCount == 0) {
      // Nothing before the range is needed.
      const std::uint64_t skip = std::min(request.from, framesToRead);
      if (skip > 0) input.source->Skip(skip * frameBytes);
      std::vector<std::uint8_t> block(kDecodeFrames * 4 * frameBytes);
      // Both ends are held to framesToRead, so the difference does not fall below zero when the
      // range starts behind the data. From 1000 for 500 frames with 1200 to read: skip is 1000 and
      // 200 frames are left, the other 300 being padded below if the header counts them.
      std::uint64_t left =
          (std::min(request.from + request.frames, framesToRead) - skip) * frameBytes;
      inFeed.PadTo(skip);  // counts the frames passed over; gives none
      std::uint64_t found = skip * frameBytes;
      while (left > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        const std::size_t got = input.source->Read(std::span(block.data(), want));
        if (input.source->Failed())
          return Failure(Status::ReadError, input.source->FailureReason());
        inFeed.Feed(std::span<const std::uint8_t>(block.data(), got));
        found += got;
        left -= got;
        // `left` has been lowered by `got` already, so it stays above 0 exactly when a read came
        // up short; the choice of dataBytesFound below rests on that.
        if (got < want) break;
      }
      // A source that ended early tells where; else the layout does.
      result.dataBytesFound = left > 0 ? found : layout.storedBytes;
    } else {
      dsp::WelchSpectrum outSpectrum(request.nfft);
      const io::SampleCoding written = io::CodingOf(layout.format);
      FrameFeed outFeed(written, channels, request, outSpectrum);
      io::WavInput teed;
      teed.layout = layout;
      teed.samplesToRead = input.samplesToRead;
      teed.source =
          std::make_unique<TeeSource>(std::move(input.source), framesToRead * frameBytes, inFeed);
      // The header the pass writes before the samples: RF64's, longer by
      // its ds64 chunk, when the data passes what RIFF's sizes hold.
      const std::size_t headerBytes =
          io::SignalFramesKnown(layout)
              ? io::WavHeaderFor(layout.format, io::SignalFrames(layout), options.maxRiffDataBytes)
                    .size()
              : io::OpenWavHeader(layout.format).size();
      // headerBytes must equal the length of the header FilterStream writes: a byte too many or
      // too few would shift the samples the feed decodes.
      FeedSink sink(headerBytes, outFeed);
      StreamResult streamed = FilterStream(teed, request.taps, request.tapCount, sink, options);
      if (!streamed.Ok()) return Failure(streamed.status, streamed.reason);
      result.dataBytesFound = streamed.dataBytesFound;
      // PadTo stops at the end of the range as well, so a range that ends before the header's last
      // frame gets no extra silence.
      outFeed.PadTo(frameCount);
      result.output = outSpectrum.Power();
    }
    // The samples a short file lacks read as silence.
    inFeed.PadTo(frameCount);
    result.input = inSpectrum.Power();
    // Reported as at least 1, also when the spectrum counted no segment.
    result.segments = std::max(inSpectrum.Segments(), 1LL);
  } catch (const std::bad_alloc&) {
    return Failure(Status::NoResources, "スペクトルのメモリを確保できませんでした。");
  }
  return result;
}

SpectrumResult SpectrumOfRange(const PassReader& reader, const SpectrumRequest& request,
                               const FixedPass* fixed, io::ReadWatch* watch) {
  const io::WavLayout& layout = reader.Layout();
  const int channels = layout.format.channels;
  const std::uint64_t frameCount = static_cast<std::uint64_t>(std::max(layout.frameCount, 0));
  // Held to the header's frame count, so a range wholly behind it becomes empty (begin == end) and
  // the loops below add nothing.
  const std::uint64_t begin = std::min(request.from, frameCount);
  const std::uint64_t end = std::min(request.from + request.frames, frameCount);
  const bool filtered = fixed != nullptr || request.tapCount > 0;
  if (fixed != nullptr) {
    if (const auto refusal = RefuseFixed(layout.coding)) {
      return Failure(Status::Unsupported, *refusal);
    }
  }
  const bool right = request.channel == 1 && channels == 2;
  // The output as written: the pass's coding, read back as its file is.
  const io::SampleCoding written = io::CodingOf(layout.format);
  // Input and output are scaled apart, because the output is read back in the coding of the
  // written format, which need not be the coding of the input.
  const double scale = 1.0 / FullScaleUnit(layout.coding);
  const double outScale = 1.0 / FullScaleUnit(written);
  const std::size_t frameBytes = static_cast<std::size_t>(layout.bytesPerSample) * channels;
  SpectrumResult result;
  try {
    dsp::WelchSpectrum inSpectrum(request.nfft);
    std::optional<dsp::WelchSpectrum> outSpectrum;
    if (filtered) outSpectrum.emplace(request.nfft);
    PassTaps taps;
    taps.h = request.taps;
    taps.tapCount = request.tapCount;
    taps.fixed = fixed;
    // Stream then filters this channel alone and hands out null for the other's output, so the
    // choice must agree with `right`, which picks the pointer in the loop below.
    taps.onlyChannel = right ? 2 : 1;
    // One thread per core; the output's bits do not depend on the number.
    taps.threads = 0;
    std::vector<double> samples(kDecodeFrames);
    std::vector<std::uint8_t> bytes(kDecodeFrames *
                                    static_cast<std::size_t>(io::SampleBytes(written)));
    bool cancelled = false;
    const io::Outcome read =
        reader.Stream(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin),
                      filtered ? &taps : nullptr, kStretchFrames, [&](const PassBlock& block) {
                        for (std::size_t at = 0; at < block.frames; at += kDecodeFrames) {
                          const std::size_t n = std::min(kDecodeFrames, block.frames - at);
                          const double* in = (right ? block.inR : block.inL) + at;
                          for (std::size_t i = 0; i < n; ++i) samples[i] = in[i] * scale;
                          inSpectrum.Add(samples.data(), n);
                          if (!outSpectrum) continue;
                          // Through the bytes the streamed pass writes, and back.
                          const double* out = (right ? block.outR : block.outL) + at;
                          // The round trip gives the output the rounding of the written coding, so
                          // its spectrum is that of the stored samples and not of the filter's
                          // exact sums. `samples` is free for reuse here, the input having been
                          // added already.
                          io::EncodeFrames(layout.coding, 1, out, nullptr, n, bytes.data());
                          io::DecodeFrames(written, 1, bytes.data(), n, samples.data(), nullptr);
                          for (std::size_t i = 0; i < n; ++i) samples[i] *= outScale;
                          outSpectrum->Add(samples.data(), n);
                        }
                        if (watch != nullptr) {
                          // Progress is told, and a cancel noticed, once per block of up to
                          // kStretchFrames frames.
                          watch->Advanced(block.frames * frameBytes);
                          if (watch->Cancelled()) cancelled = true;
                        }
                        return !cancelled;
                      });
    if (!read.Ok()) return Failure(read.status, read.reason);
    // Stream's outcome is Ok when the visitor stops it, so only this flag tells a cancelled read
    // from a finished one.
    if (cancelled) return Failure(Status::ReadError, io::kReadCancelled);
    // Frames of the header behind the signal read as silence.
    const std::uint64_t streamed =
        std::max(begin, std::min<std::uint64_t>(end, reader.FrameCount()));
    std::fill(samples.begin(), samples.end(), 0.0);
    // With FrameCount() 900, a range of [0, 1000) gets 100 zeros here, and one of [950, 1000) gets
    // 50, since `streamed` is never below `begin`.
    for (std::uint64_t f = streamed; f < end;) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(end - f, kDecodeFrames));
      inSpectrum.Add(samples.data(), n);
      if (outSpectrum) outSpectrum->Add(samples.data(), n);
      f += n;
    }
    result.input = inSpectrum.Power();
    if (outSpectrum) result.output = outSpectrum->Power();
    result.segments = std::max(inSpectrum.Segments(), 1LL);
    // Taken from what the reader found when it was opened, not from this read, which covers only
    // the range.
    result.dataBytesFound =
        std::min(layout.storedBytes,
                 reader.SamplesToRead() * static_cast<std::uint64_t>(layout.bytesPerSample));
  } catch (const std::bad_alloc&) {
    return Failure(Status::NoResources, "スペクトルのメモリを確保できませんでした。");
  }
  return result;
}

}  // namespace pass
