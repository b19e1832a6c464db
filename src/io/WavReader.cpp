#include "io/WavReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "fw/Format.h"
#include "io/FileKind.h"
#include "io/LittleEndian.h"
#include "io/WatchedSource.h"

namespace io {

namespace {

using Tag = std::array<std::uint8_t, 4>;

constexpr std::uint32_t kStreamedSize = 0x80000000u;  // sizes from here on: to the end
// The size SoX writes when it does not know the length (it streams to a
// pipe); sox, ffmpeg and libsndfile read it as "to the end".
constexpr std::uint32_t kSoxUnknownSize = 0x7FFFF000u;
constexpr std::uint32_t kFmtFieldBytes = 16;
constexpr std::uint32_t kExtensibleFmtBytes = 40;
constexpr std::size_t kDecodeBlock = 256 * 1024;  // bytes read at a time, at most

// The first 12 bytes of a Wave64 file: "riff" and the rest of its GUID.
constexpr std::array<std::uint8_t, 12> kWave64Guid = {'r',  'i',  'f',  'f',  0x2E, 0x91,
                                                      0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB};

// A sub-format GUID of WAVE_FORMAT_EXTENSIBLE (PCM, IEEE float, ...) is the
// format code in its first two bytes followed by these fourteen.
constexpr std::array<std::uint8_t, 14> kGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

using fw::Format;

Outcome Problem(Status status, std::string reason) { return {status, std::move(reason)}; }

// The same in any mix of letter case: writers differ in how they spell
// "RIFF", "WAVE" and "fmt ", and nothing else is meant by them. The tag
// "data" is compared exactly: an upper-case "DATA" chunk is another chunk.
bool IsAnyCase(const Tag& tag, const char (&text)[5]) {
  const auto lower = [](std::uint8_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c - 'A' + 'a') : c;
  };
  for (std::size_t i = 0; i < 4; ++i) {
    if (lower(tag[i]) != lower(static_cast<std::uint8_t>(text[i]))) return false;
  }
  return true;
}

// A chunk tag is four printable ASCII characters.
bool IsDataTag(const Tag& tag) { return std::memcmp(tag.data(), "data", 4) == 0; }

bool IsTag(const std::uint8_t* p) {
  return std::all_of(p, p + 4, [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

// The tag as the user may read it: in quotes when printable, else in hex.
std::string TagText(const Tag& tag) {
  if (IsTag(tag.data())) return "「" + std::string(tag.begin(), tag.end()) + "」";
  return Format("（0x%02X %02X %02X %02X）", tag[0], tag[1], tag[2], tag[3]);
}

std::string BytesText(std::uint64_t bytes) {
  constexpr double kMiB = 1024.0 * 1024.0;
  if (bytes >= 1024ull * 1024 * 1024) {
    return Format("%.1f GB", static_cast<double>(bytes) / (kMiB * 1024.0));
  }
  return Format("%.1f MB", static_cast<double>(bytes) / kMiB);
}

// The names of the codings that other programs write into WAV files, by
// their format codes; nullptr for a code not among them.
const char* FormatName(std::uint16_t code) {
  switch (code) {
    case 0x0002:
      return "Microsoft ADPCM";
    case 0x0006:
      return "A-law";
    case 0x0007:
      return "μ-law";
    case 0x0010:
      return "OKI ADPCM";
    case 0x0011:
      return "IMA ADPCM";
    case 0x0014:
      return "G.723 ADPCM";
    case 0x0020:
      return "Yamaha ADPCM";
    case 0x0022:
      return "TrueSpeech";
    case 0x0031:
      return "GSM 6.10";
    case 0x0040:
      return "G.721 ADPCM";
    case 0x0042:
      return "G.723.1";
    case 0x0045:
    case 0x0064:
      return "G.726 ADPCM";
    case 0x0050:
      return "MPEG";
    case 0x0055:
      return "MP3";
    case 0x0065:
      return "G.722 ADPCM";
    case 0x0092:
    case 0x2000:
      return "AC-3";
    case 0x00FF:
    case 0x1600:
    case 0x1610:
      return "AAC";
    case 0x0160:
    case 0x0161:
      return "WMA";
    case 0x0162:
      return "WMA Pro";
    case 0x0163:
      return "WMA Lossless";
    case 0x0200:
      return "Creative ADPCM";
    case 0x2001:
      return "DTS";
    case 0xF1AC:
      return "FLAC";
    default:
      return nullptr;
  }
}

Outcome UnsupportedFormat(std::uint16_t code) {
  const char* name = FormatName(code);
  return Problem(Status::Unsupported,
                 Format("%s形式（形式コード 0x%04X）の WAV ファイルには対応していません。"
                        "読み込めるのは PCM 形式と IEEE 浮動小数点形式だけです。",
                        name ? (std::string(name) + " ").c_str() : "不明な", code));
}

struct ChunkHeader {
  Tag tag{};
  std::uint32_t size = 0;
  std::uint64_t bodyOffset = 0;  // file offset just behind the size field
};

// The 12 bytes "RIFF", size, "WAVE". The RIFF size is not used: streaming
// writers leave 0 or 0xFFFFFFFF in it, and the chunks are checked against
// the real length of the file instead.
Outcome ReadRiffHeader(ByteSource& source, DataSizes sizes, WavLayout& layout) {
  std::array<std::uint8_t, 12> head{};
  const std::size_t got = source.Read(head);
  if (source.Failed()) return Problem(Status::ReadError, source.FailureReason());
  if (got == 0) return Problem(Status::Malformed, "ファイルが空です。");
  const Tag id{head[0], head[1], head[2], head[3]};
  if (got >= 4 && IsAnyCase(id, "RF64")) {
    if (sizes == DataSizes::Whole) {
      return Problem(Status::Unsupported, "RF64 形式の WAV ファイルには対応していません。");
    }
    // The rest as a RIFF file's, with the sizes in its "ds64" chunk.
    if (got < head.size()) {
      return Problem(Status::Malformed, "ファイルが RIFF ヘッダの途中で終わっています。");
    }
    const Tag form{head[8], head[9], head[10], head[11]};
    if (!IsAnyCase(form, "WAVE")) {
      return Problem(Status::Malformed, "RF64 ファイルですが WAV ファイルではありません（形式" +
                                            TagText(form) + "）。");
    }
    layout.rf64 = true;
    return {};
  }
  if (got >= 4 && IsAnyCase(id, "BW64")) {
    return Problem(Status::Unsupported, "BW64 形式の WAV ファイルには対応していません。");
  }
  // Wave64 begins with the GUID of its "riff" chunk, whose tail tells it
  // from a RIFF file whose tag is written in lower case.
  if (got >= kWave64Guid.size() && std::memcmp(head.data(), kWave64Guid.data(), 12) == 0) {
    return Problem(Status::Unsupported, "Wave64（W64）形式のファイルには対応していません。");
  }
  if (got >= 4 && IsAnyCase(id, "RIFX")) {
    return Problem(Status::Unsupported,
                   "ビッグエンディアンの RIFX 形式のファイルには対応していません。");
  }
  const RiffSniff sniff = SniffRiff(std::span(head.data(), got));
  if (got < 4 || sniff == RiffSniff::NotRiff) {
    return Problem(Status::Malformed,
                   "WAV ファイルではありません（先頭が「RIFF」ではありません）。");
  }
  if (got < head.size()) {
    return Problem(Status::Malformed, "ファイルが RIFF ヘッダの途中で終わっています。");
  }
  if (sniff == RiffSniff::OtherForm) {
    const Tag form{head[8], head[9], head[10], head[11]};
    return Problem(Status::Malformed,
                   "RIFF ファイルですが WAV ファイルではありません（形式" + TagText(form) + "）。");
  }
  return {};
}

// Checks the fields that decide how the samples are read.
Outcome CheckFormat(const WavFormat& f) {
  if (f.channels == 0) return Problem(Status::Malformed, "チャンネル数が 0 になっています。");
  if (f.channels > 2) {
    return Problem(Status::Unsupported, Format("%u チャンネルの WAV ファイルには対応していません。"
                                               "読み込めるのはモノラルとステレオだけです。",
                                               unsigned{f.channels}));
  }
  if (f.bitsPerSample == 0) {
    return Problem(Status::Malformed, "量子化ビット数が 0 になっています。");
  }
  // The workspace keeps the rate in an int, and a rate of 0 gives no time
  // axis (and no file that other programs read).
  if (f.sampleRate == 0) {
    return Problem(Status::Malformed, "サンプリング周波数が 0 になっています。");
  }
  if (f.sampleRate > kMaxSampleRate) {
    return Problem(Status::Unsupported,
                   Format("サンプリング周波数 %u Hz の WAV ファイルには対応していません。"
                          "読み込めるのは %u Hz までです。",
                          f.sampleRate, kMaxSampleRate));
  }
  if (CodingOf(f) != SampleCoding::None) return {};
  if (f.subFormat == kWaveFormatFloat) {
    return Problem(Status::Unsupported,
                   Format("量子化ビット数 %u の浮動小数点形式の WAV ファイルには対応していません。"
                          "浮動小数点形式で読み込めるのは 32 ビットと 64 ビットだけです。",
                          unsigned{f.bitsPerSample}));
  }
  return Problem(Status::Unsupported,
                 Format("量子化ビット数 %u の WAV ファイルには対応していません。"
                        "読み込めるのは 8、16、24、32 ビットだけです。",
                        unsigned{f.bitsPerSample}));
}

// The fields of an extensible format chunk behind the 16 common ones: the
// valid bits, the channel mask and the format code in the sub-format GUID,
// which must be PCM or IEEE float.
Outcome ReadExtensible(std::span<const std::uint8_t> body, WavFormat& f) {
  if (body.size() < kExtensibleFmtBytes) {
    return Problem(Status::Malformed,
                   Format("WAVE_FORMAT_EXTENSIBLE の「fmt 」チャンクが短すぎます（%zu バイト）。",
                          body.size()));
  }
  const std::uint8_t* guid = body.data() + 24;
  if (std::memcmp(guid + 2, kGuidTail.data(), kGuidTail.size()) != 0) {
    return Problem(Status::Unsupported,
                   "WAVE_FORMAT_EXTENSIBLE の未知のサブフォーマットには対応していません。"
                   "読み込めるのは PCM 形式と IEEE 浮動小数点形式だけです。");
  }
  const std::uint16_t code = LoadLE16(guid);
  if (code != kWaveFormatPcm && code != kWaveFormatFloat) return UnsupportedFormat(code);
  f.subFormat = code;
  f.validBits = LoadLE16(body.data() + 18);
  f.channelMask = LoadLE32(body.data() + 20);
  return {};
}

// The "fmt " chunk, whose header has been read; the source stands at its
// body. Reads the body and leaves the source at its end.
Outcome ReadFormatChunk(ByteSource& source, const ChunkHeader& chunk, WavLayout& layout) {
  if (chunk.size < kFmtFieldBytes) {
    return Problem(
        Status::Malformed,
        Format("「fmt 」チャンクが短すぎます（%u バイト、16 バイト以上必要です）。", chunk.size));
  }
  if (chunk.size > source.Remaining()) {
    return Problem(Status::Malformed, "「fmt 」チャンクの途中でファイルが終わっています。");
  }
  // Only the first 40 bytes mean anything here; the rest is passed over.
  // Of an odd size the last byte is left for SkipFormatRest, which looks
  // for the next chunk from there.
  std::array<std::uint8_t, kExtensibleFmtBytes> body{};
  const std::size_t wanted = std::min<std::size_t>(chunk.size - chunk.size % 2, body.size());
  if (source.Read(std::span(body.data(), wanted)) != wanted) {
    if (source.Failed()) return Problem(Status::ReadError, source.FailureReason());
    return Problem(Status::Malformed, "「fmt 」チャンクの途中でファイルが終わっています。");
  }
  WavFormat& f = layout.format;
  f.formatTag = LoadLE16(&body[0]);
  f.channels = LoadLE16(&body[2]);
  f.sampleRate = LoadLE32(&body[4]);
  f.byteRate = LoadLE32(&body[8]);
  f.blockAlign = LoadLE16(&body[12]);
  f.bitsPerSample = LoadLE16(&body[14]);
  layout.chunkFormatBytes = chunk.size;

  if (f.formatTag == kWaveFormatExtensible) {
    if (Outcome ext = ReadExtensible(std::span(body.data(), wanted), f); !ext.Ok()) return ext;
  } else if (f.formatTag == kWaveFormatPcm || f.formatTag == kWaveFormatFloat) {
    f.subFormat = f.formatTag;
  } else {
    return UnsupportedFormat(f.formatTag);
  }
  if (Outcome check = CheckFormat(f); !check.Ok()) return check;
  layout.coding = CodingOf(f);
  layout.bytesPerSample = SampleBytes(layout.coding);
  return {};
}

// Moves from `least` to where the next chunk header starts. `candidates`
// are the offsets from `least` on that may hold it, in order of preference
// (the exact end of the last chunk first, the padded end behind it); the
// first that holds four printable characters is taken, and the first when
// none does.
void MoveToNextChunk(ByteSource& source, std::uint64_t least,
                     std::span<const std::uint64_t> candidates) {
  source.Skip(least - source.Position());
  std::uint64_t chosen = least + candidates[0];
  if (candidates.size() > 1) {
    std::array<std::uint8_t, ByteSource::kMaxPeek> ahead{};
    const std::size_t got = source.Peek(ahead);
    for (std::uint64_t c : candidates) {
      if (c + 4 <= got && IsTag(ahead.data() + c)) {
        chosen = least + c;
        break;
      }
    }
  }
  source.Skip(chosen - source.Position());
}

// After the "fmt " chunk. Its fields are always read whole, and the rest is
// passed over in whole 16-bit words, so that for an odd size the scan first
// looks one byte before the chunk's end; the chunk's exact end and the end
// with the pad byte come next.
void SkipFormatRest(ByteSource& source, const ChunkHeader& chunk) {
  const std::uint64_t words = (chunk.size - kFmtFieldBytes) / 2;
  const std::uint64_t least = chunk.bodyOffset + kFmtFieldBytes + 2 * words;
  if (chunk.size % 2 == 0) {
    MoveToNextChunk(source, least, std::array<std::uint64_t, 1>{0});
  } else {
    MoveToNextChunk(source, least, std::array<std::uint64_t, 3>{0, 1, 2});
  }
}

// Any other chunk: its size must stay inside the file; after an odd size
// the pad byte is taken where the exact end holds no chunk tag.
Outcome SkipChunk(ByteSource& source, const ChunkHeader& chunk) {
  if (chunk.size > source.Remaining()) {
    return Problem(Status::Malformed,
                   Format("%sチャンクの長さ（%u バイト）がファイルの終わりを越えています。",
                          TagText(chunk.tag).c_str(), chunk.size));
  }
  const std::uint64_t end = chunk.bodyOffset + chunk.size;
  if (chunk.size % 2 == 0) {
    MoveToNextChunk(source, end, std::array<std::uint64_t, 1>{0});
  } else {
    MoveToNextChunk(source, end, std::array<std::uint64_t, 2>{0, 1});
  }
  return {};
}

// What the scan has found so far besides the layout.
struct ScanState {
  DataSizes sizes = DataSizes::Whole;
  bool haveFormat = false;
  bool haveDs64 = false;
  std::uint64_t ds64DataBytes = 0;  // the data size of the "ds64" chunk
};

// The "ds64" chunk of an RF64 file: the 64-bit sizes of the RIFF form, of
// the data and the sample count, then a table of other chunks' sizes,
// which is not used. Only the data size is taken.
Outcome ReadDs64Chunk(ByteSource& source, const ChunkHeader& chunk, ScanState& scan) {
  constexpr std::uint32_t kDs64FieldBytes = 24;
  if (chunk.size < kDs64FieldBytes) {
    return Problem(Status::Malformed,
                   Format("「ds64」チャンクが短すぎます（%u バイト）。", chunk.size));
  }
  std::array<std::uint8_t, kDs64FieldBytes> body{};
  if (source.Read(body) != body.size()) {
    if (source.Failed()) return Problem(Status::ReadError, source.FailureReason());
    return Problem(Status::Malformed, "「ds64」チャンクの途中でファイルが終わっています。");
  }
  scan.haveDs64 = true;
  scan.ds64DataBytes = LoadLE32(&body[8]) | (std::uint64_t{LoadLE32(&body[12])} << 32);
  return {};
}

Outcome TooManyFrames(std::uint64_t frames) {
  return Problem(
      Status::TooLarge,
      Format("サンプル数が多すぎます（1 チャンネルあたり %llu、読み込めるのは %lld まで）。",
             static_cast<unsigned long long>(frames), static_cast<long long>(kMaxWavFrames)));
}

// The data size of an AnyLength reading, taken as DataSizes says; `inFile`
// is what the source holds from the first sample on.
Outcome TakeAnyLength(const ChunkHeader& chunk, const ScanState& scan, std::uint64_t inFile,
                      WavLayout& layout) {
  std::uint64_t declared = chunk.size;
  bool open = chunk.size == kSoxUnknownSize || chunk.size == 0xFFFFFFFFu;
  if (layout.rf64 && chunk.size == 0xFFFFFFFFu) {
    if (!scan.haveDs64) {
      return Problem(Status::Malformed, "RF64 ファイルに「ds64」チャンクがありません。");
    }
    declared = scan.ds64DataBytes;
    open = declared == 0 || declared == UINT64_MAX;
  }
  layout.declaredDataLength = open ? kOpenDataLength : declared;
  if (open) {
    layout.dataLength = inFile;
    layout.padded = false;
  } else if (declared < kStreamedSize) {
    layout.dataLength = declared;
  } else {
    layout.dataLength = std::min(declared, inFile);
    layout.padded = false;
  }
  const std::uint64_t frameBytes =
      std::uint64_t{layout.format.channels} * static_cast<std::uint64_t>(layout.bytesPerSample);
  layout.storedBytes = std::min(layout.dataLength, inFile);
  layout.dataBytes = static_cast<std::int32_t>(
      std::min<std::uint64_t>(layout.dataLength, static_cast<std::uint64_t>(INT32_MAX)));
  layout.frameCount = static_cast<int>(std::min<std::uint64_t>(
      layout.dataLength / frameBytes, static_cast<std::uint64_t>(INT32_MAX)));
  return {};
}

// The "data" chunk, whose header has been read; the source stands at the
// first sample byte.
Outcome ReadDataChunk(ByteSource& source, const ChunkHeader& chunk, const ScanState& scan,
                      WavLayout& layout) {
  layout.dataOffset = chunk.bodyOffset;
  layout.declaredDataBytes = chunk.size;
  const std::uint64_t inFile = source.Remaining();
  if (scan.sizes == DataSizes::AnyLength) return TakeAnyLength(chunk, scan, inFile, layout);
  std::uint64_t taken = chunk.size;
  if (DataSizeIsOpen(chunk.size)) {
    // The writer did not know the size when it began; the file does.
    taken = inFile;
    if (taken > static_cast<std::uint64_t>(INT32_MAX)) {
      return Problem(Status::TooLarge, "サンプルデータが 2 GB 以上あるため読み込めません。");
    }
  }
  const std::uint64_t frameBytes =
      std::uint64_t{layout.format.channels} * static_cast<std::uint64_t>(layout.bytesPerSample);
  const std::uint64_t frames = taken / frameBytes;
  if (frames > static_cast<std::uint64_t>(kMaxWavFrames)) return TooManyFrames(frames);
  layout.dataBytes = static_cast<std::int32_t>(taken);
  layout.frameCount = static_cast<int>(frames);
  layout.storedBytes = std::min(taken, inFile);
  layout.dataLength = taken;
  layout.declaredDataLength = chunk.size;
  return {};
}

ChunkHeader ReadChunkHeader(ByteSource& source) {
  ChunkHeader chunk;
  source.Read(chunk.tag);
  chunk.size = static_cast<std::uint32_t>(ReadLE32(source));
  chunk.bodyOffset = source.Position();
  return chunk;
}

// Where fewer bytes than a chunk header are left: what the scan was
// looking for, and whether the file ends inside the header of the chunk
// it was about to read.
Outcome EndOfChunks(ByteSource& source, bool haveFormat) {
  if (source.Failed()) return Problem(Status::ReadError, source.FailureReason());
  Tag tag{};
  const bool tagWhole = source.Peek(tag) == tag.size();
  if (tagWhole && IsDataTag(tag) && haveFormat) {
    return Problem(Status::Malformed, "「data」チャンクの長さの途中でファイルが終わっています。");
  }
  if (tagWhole && IsAnyCase(tag, "fmt ") && !haveFormat) {
    return Problem(Status::Malformed, "「fmt 」チャンクの途中でファイルが終わっています。");
  }
  if (!haveFormat) return Problem(Status::Malformed, "「fmt 」チャンクがありません。");
  return Problem(Status::Malformed, "「data」チャンクがありません。");
}

// A "data" chunk came before any "fmt " chunk: says whether one follows
// (the chunks are in the wrong order) or none is there at all. The scan
// goes on by the chunk sizes while they stay inside the file.
Outcome DataWithoutFormat(ByteSource& source, const ChunkHeader& data) {
  ChunkHeader chunk = data;
  for (;;) {
    if (chunk.size > source.Remaining()) break;
    source.Skip(std::uint64_t{chunk.size} + chunk.size % 2);
    if (source.Remaining() < 8) break;
    chunk = ReadChunkHeader(source);
    if (source.Failed()) return Problem(Status::ReadError, source.FailureReason());
    if (IsAnyCase(chunk.tag, "fmt ")) {
      return Problem(Status::Malformed, "「data」チャンクが「fmt 」チャンクより前にあります。");
    }
  }
  return Problem(Status::Malformed, "「fmt 」チャンクがありません。");
}

// From byte 12 to the "data" chunk: "fmt " must come first, whatever other
// chunks stand around it. Every step moves forward by at least the 8 bytes
// of a chunk header, and the scan stops where the file ends.
Outcome ScanChunks(ByteSource& source, DataSizes sizes, WavLayout& layout) {
  ScanState scan;
  scan.sizes = sizes;
  bool& haveFormat = scan.haveFormat;
  for (bool first = true;; first = false) {
    if (source.Remaining() < 8) return EndOfChunks(source, haveFormat);
    const ChunkHeader chunk = ReadChunkHeader(source);
    if (source.Failed()) return Problem(Status::ReadError, source.FailureReason());
    if (IsDataTag(chunk.tag)) {
      if (!haveFormat) return DataWithoutFormat(source, chunk);
      return ReadDataChunk(source, chunk, scan, layout);
    }
    if (IsAnyCase(chunk.tag, "fmt ") && !haveFormat) {
      if (Outcome format = ReadFormatChunk(source, chunk, layout); !format.Ok()) return format;
      haveFormat = true;
      SkipFormatRest(source, chunk);
      continue;
    }
    // An RF64 file's sizes come first, before any other chunk.
    if (layout.rf64 && first && std::memcmp(chunk.tag.data(), "ds64", 4) == 0) {
      // One that reaches past the end is refused as any other chunk is.
      if (chunk.size > source.Remaining()) return SkipChunk(source, chunk);
      if (Outcome ds64 = ReadDs64Chunk(source, chunk, scan); !ds64.Ok()) return ds64;
      const std::uint64_t end = chunk.bodyOffset + chunk.size;
      MoveToNextChunk(source, end, std::array<std::uint64_t, 2>{0, chunk.size % 2});
      continue;
    }
    if (Outcome skip = SkipChunk(source, chunk); !skip.Ok()) return skip;
  }
}

}  // namespace

bool DataSizeIsOpen(std::uint32_t declared) {
  return declared >= kStreamedSize || declared == kSoxUnknownSize;
}

SampleCoding CodingOf(const WavFormat& format) {
  const bool isFloat = format.subFormat == kWaveFormatFloat || format.formatTag == kWaveFormatFloat;
  return CodingOf(isFloat, format.bitsPerSample);
}

std::uint64_t SignalFrames(const WavLayout& layout) {
  const std::uint64_t frameBytes = std::uint64_t{layout.format.channels == 2 ? 2u : 1u} *
                                   static_cast<std::uint64_t>(std::max(layout.bytesPerSample, 1));
  return (layout.padded ? layout.dataLength : std::min(layout.dataLength, layout.storedBytes)) /
         frameBytes;
}

bool SignalFramesKnown(const WavLayout& layout) { return layout.padded || layout.lengthKnown; }

Outcome CheckWorkspaceFrames(const WavLayout& layout) {
  const std::uint64_t frames = SignalFrames(layout);
  if (frames > static_cast<std::uint64_t>(kMaxWavFrames)) return TooManyFrames(frames);
  return {};
}

WavHeaderResult ParseWavHeader(ByteSource& source, DataSizes sizes) {
  WavHeaderResult result;
  Outcome riff = ReadRiffHeader(source, sizes, result.layout);
  if (riff.Ok()) riff = ScanChunks(source, sizes, result.layout);
  static_cast<Outcome&>(result) = std::move(riff);
  return result;
}

std::uint64_t WavBufferBytes(int frameCount) {
  const std::uint64_t frames = frameCount > 0 ? static_cast<std::uint64_t>(frameCount) : 0;
  return 2 * sizeof(double) * frames + 2 * sizeof(double) * (frames + kOutputMarginSamples);
}

std::uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
  const auto p = static_cast<std::uint64_t>(pages);
  const auto s = static_cast<std::uint64_t>(pageSize);
  return p > UINT64_MAX / s ? UINT64_MAX : p * s;
}

std::uint64_t MemAvailableFromText(std::string_view meminfo) {
  constexpr std::string_view kKey = "MemAvailable:";
  std::size_t at = 0;
  while (at < meminfo.size()) {
    const std::size_t end = std::min(meminfo.find('\n', at), meminfo.size());
    const std::string_view line = meminfo.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, kKey.size()) != kKey) continue;
    std::size_t i = kKey.size();
    while (i < line.size() && line[i] == ' ') ++i;
    std::uint64_t kib = 0;
    bool digits = false;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      if (kib > (UINT64_MAX / 1024 - 9) / 10) return UINT64_MAX;
      kib = kib * 10 + static_cast<std::uint64_t>(line[i] - '0');
      digits = true;
    }
    return digits && line.substr(i) == " kB" ? kib * 1024 : UINT64_MAX;
  }
  return UINT64_MAX;
}

std::uint64_t AvailableMemoryBytes() {
  std::string text;
  if (std::FILE* f = std::fopen("/proc/meminfo", "re")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  const std::uint64_t available = MemAvailableFromText(text);
  return std::min(available, PhysicalMemoryBytes());
}

Outcome CheckWavMemory(const WavLayout& layout, std::uint64_t memoryBytes) {
  const std::uint64_t needed = WavBufferBytes(layout.frameCount);
  if (needed <= memoryBytes) return {};
  return Problem(Status::TooLarge, "この WAV ファイルの信号を扱うには " + BytesText(needed) +
                                       " のメモリが必要ですが、このコンピュータで使えるメモリは " +
                                       BytesText(memoryBytes) + " です。");
}

namespace {

// Sets values[from..to) to 0.0 a block at a time; false when cancelled
// first.
bool FillSilence(double* values, std::size_t from, std::size_t to,
                 const std::function<bool()>& cancelled) {
  constexpr std::size_t kFillBlock = std::size_t{1} << 20;
  while (from < to) {
    if (cancelled && cancelled()) return false;
    const std::size_t n = std::min(to - from, kFillBlock);
    std::fill(values + from, values + from + n, 0.0);
    from += n;
  }
  return true;
}

}  // namespace

Outcome DecodeWavSamples(ByteSource& source, const WavLayout& layout, double* left, double* right,
                         std::uint64_t* bytesFound, const std::function<bool()>& cancelled) {
  const auto sampleBytes = static_cast<std::size_t>(layout.bytesPerSample);
  const int channels = layout.format.channels == 2 ? 2 : 1;
  const std::size_t frameBytes = sampleBytes * static_cast<std::size_t>(channels);
  const auto frames = static_cast<std::size_t>(std::max(layout.frameCount, 0));
  // Whole frames only, and never more than the buffers hold; of a partial
  // last frame, its left sample when it is there whole.
  const std::uint64_t storedFrames =
      std::min<std::uint64_t>(layout.storedBytes / frameBytes, frames);
  // Only as large as the samples need, and at least one frame: a short file
  // reads in a few bytes. Not cleared, as every byte used is read first.
  const auto blockFrames = static_cast<std::size_t>(
      std::clamp<std::uint64_t>(storedFrames, 1, kDecodeBlock / frameBytes));
  const auto blockMemory = std::make_unique_for_overwrite<std::uint8_t[]>(blockFrames * frameBytes);
  const std::span<std::uint8_t> block(blockMemory.get(), blockFrames * frameBytes);
  std::size_t done = 0;
  std::size_t tailBytes = 0;  // bytes of the frame behind the last whole one
  bool cut = false;           // the source ended before the stored bytes
  while (done < storedFrames) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(storedFrames - done, blockFrames));
    const std::size_t got = source.Read(std::span(block.data(), want * frameBytes));
    const std::size_t whole = got / frameBytes;
    DecodeFrames(layout.coding, channels, block.data(), whole, left + done, right + done);
    done += whole;
    if (got < want * frameBytes) {
      tailBytes = got % frameBytes;
      std::memmove(block.data(), block.data() + whole * frameBytes, tailBytes);
      cut = true;
      break;
    }
  }
  if (!cut && channels == 2 && done < frames &&
      layout.storedBytes - done * frameBytes >= sampleBytes) {
    tailBytes = source.Read(std::span(block.data(), sampleBytes));
  }
  std::size_t leftDone = done;
  if (channels == 2 && done < frames && tailBytes >= sampleBytes) {
    DecodeFrames(layout.coding, 1, block.data(), 1, left + done, nullptr);
    ++leftDone;
  }
  // What the file did not hold is silence.
  if (!FillSilence(left, leftDone, frames, cancelled) ||
      !FillSilence(right, channels == 2 ? done : 0, frames, cancelled)) {
    return Problem(Status::ReadError, kReadCancelled);
  }
  if (bytesFound) *bytesFound = cut ? done * frameBytes + tailBytes : layout.storedBytes;
  if (source.Failed()) return Problem(Status::ReadError, source.FailureReason());
  return {};
}

bool DataIsShort(const WavLayout& layout) {
  const std::uint64_t frameBytes = std::uint64_t{layout.format.channels == 2 ? 2u : 1u} *
                                   static_cast<std::uint64_t>(layout.bytesPerSample);
  return layout.storedBytes <
         static_cast<std::uint64_t>(std::max(layout.frameCount, 0)) * frameBytes;
}

std::string ShortDataText(const WavLayout& layout) {
  return Format(
      "データがヘッダの長さより短くなっています（ヘッダでは %d バイト、実際には %llu "
      "バイト）。足りない部分は無音として扱います。",
      layout.dataBytes, static_cast<unsigned long long>(layout.storedBytes));
}

WavReadResult ReadWavSamples(ByteSource& source, const WavLayout& layout,
                             const WavReadOptions& options) {
  WavReadResult result;
  const std::uint64_t memory = options.memoryBytes ? options.memoryBytes : AvailableMemoryBytes();
  if (Outcome fits = CheckWavMemory(layout, memory); !fits.Ok()) {
    static_cast<Outcome&>(result) = std::move(fits);
    return result;
  }
  const auto frames = static_cast<std::size_t>(layout.frameCount);
  SampleBuffer left = AllocateSamples(frames);
  SampleBuffer right = left ? AllocateSamples(frames) : nullptr;
  if (!left || !right) {
    result.status = Status::TooLarge;
    result.reason =
        "信号を格納するメモリを確保できませんでした。\n"
        "他のアプリケーションを終了してから、もう一度読み込んでください。";
    return result;
  }
  std::uint64_t found = 0;
  if (Outcome decoded =
          DecodeWavSamples(source, layout, left.get(), right.get(), &found, options.cancelled);
      !decoded.Ok()) {
    static_cast<Outcome&>(result) = std::move(decoded);
    return result;
  }
  result.audio.layout = layout;
  // A stream tells only now where its data ended.
  result.audio.layout.storedBytes = std::min(found, layout.storedBytes);
  result.audio.left = std::move(left);
  result.audio.right = std::move(right);
  return result;
}

WavReadResult ParseWav(ByteSource& source, const WavReadOptions& options) {
  WavHeaderResult header = ParseWavHeader(source);
  if (!header.Ok()) {
    WavReadResult result;
    static_cast<Outcome&>(result) = std::move(header);
    return result;
  }
  return ReadWavSamples(source, header.layout, options);
}

WavReadResult ParseWav(std::span<const std::uint8_t> bytes, const WavReadOptions& options) {
  MemorySource source(bytes);
  return ParseWav(source, options);
}

}  // namespace io
