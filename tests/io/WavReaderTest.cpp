// The WAV reader on its own: the memory it asks for, the file source's
// buffer edge, read errors, and the little-endian fields.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/ByteSource.h"
#include "io/LittleEndian.h"
#include "io/WavBuilder.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"

namespace {

using wavtest::Bytes;
using wavtest::Cat;
using wavtest::Chunk;
using wavtest::Fmt;
using wavtest::Riff;

// Feeds the WAV reader with built byte strings, real files in a temporary directory and a source
// that breaks off, then checks the status, the reason and the samples that come back. Where
// buffering could matter, the same bytes are read from a file and from memory and the results
// compared. The memory limit is handed to the parser as a number, so its edge is tested without
// depending on the machine.
struct MemInfoCase {
  const char* name;
  std::string text;
  std::uint64_t bytes;
};

TEST(WavRead, AvailableMemoryComesFromTheMemAvailableLine) {
  const std::vector<MemInfoCase> cases = {
      {"Typical",
       "MemTotal:       24567892 kB\nMemFree:         1234567 kB\n"
       "MemAvailable:    3000000 kB\nBuffers:          123456 kB\n",
       3000000ull * 1024},
      {"LastLineWithoutBreak", "MemTotal: 100 kB\nMemAvailable: 7 kB", 7ull * 1024},
      {"Missing", "MemTotal: 100 kB\nMemFree: 50 kB\n", UINT64_MAX},
      {"NoNumber", "MemAvailable:  kB\n", UINT64_MAX},
      {"OtherUnit", "MemAvailable: 5 MB\n", UINT64_MAX},
      {"Overflowing", "MemAvailable: 99999999999999999999 kB\n", UINT64_MAX},
      {"Empty", "", UINT64_MAX},
  };
  // The figure is in units of 1024 bytes, so 7 kB gives 7168. Text without a usable figure gives
  // UINT64_MAX and not 0, which would look like a machine with no memory left.
  for (const MemInfoCase& c : cases) {
    EXPECT_EQ(io::MemAvailableFromText(c.text), c.bytes) << c.name;
  }
  EXPECT_LE(io::AvailableMemoryBytes(), io::PhysicalMemoryBytes());
}

TEST(WavRead, MemoryCheckCountsAllFourBuffers) {
  const Bytes file = wavtest::Canonical(1, 8000, 8, Bytes(100, 0x80));
  // For 100 frames this is 19200 bytes: two buffers of 100 doubles (1600) and two of 1100 doubles
  // (17600).
  const std::uint64_t needed = io::WavBufferBytes(100);
  EXPECT_EQ(needed, 2u * 8u * 100u + 2u * 8u * 1100u);
  // Exactly the needed amount is enough and one byte less is refused, which pins the comparison at
  // its edge.
  EXPECT_TRUE(io::ParseWav(file, {needed}).Ok());
  const io::WavReadResult refused = io::ParseWav(file, {needed - 1});
  EXPECT_EQ(refused.status, io::Status::TooLarge);
}

TEST(WavRead, AStreamedDataChunkOfMoreThan2GBIsRefused) {
  // A sparse file: 2^31 bytes of data behind the header, no disk used.
  wavtest::TempDir dir;
  const std::string path = dir / "long.wav";
  const Bytes head = Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("data", {}, 0xFFFFFFFFu)}),
                          "RIFF", "WAVE", 0xFFFFFFFFu);
  wavtest::WriteBytes(path, head);
  // Growing the file leaves a hole that reads as zeros. 2^31 is one more than the largest signed
  // 32-bit number.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(head.size() + 0x80000000ull)), 0);
  io::FileSource::OpenResult opened = io::FileSource::Open(path);
  ASSERT_TRUE(opened.Ok());
  const io::WavHeaderResult header = io::ParseWavHeader(*opened.source);
  EXPECT_EQ(header.status, io::Status::TooLarge);
  // TooLarge is also the status of a refusal for lack of memory, so the text has to show which
  // limit was hit.
  EXPECT_NE(header.reason.find("2 GB"), std::string::npos) << header.reason;
}

// The chunk scan peeks across the edge of the file source's buffer: a JUNK
// chunk of odd size puts the candidate tags on both sides of it.
class BufferEdge : public ::testing::TestWithParam<int> {};

TEST_P(BufferEdge, FileAndMemoryReadTheSame) {
  const auto boundary = static_cast<int>(io::FileSource::kBufferSize);
  // 12 bytes of RIFF header and 8 of the JUNK header come before its body.
  const int junk = boundary - 20 + GetParam();
  // 400 values make 200 stereo frames: even indexes are left, odd ones right.
  const std::vector<int> ramp = wavtest::Ramp16(400);
  const Bytes file =
      Riff(Cat({Chunk("JUNK", Bytes(static_cast<std::size_t>(junk), 0), {}, true),
                Chunk("fmt ", Fmt(2, 44100, 16)), Chunk("data", wavtest::Samples16(ramp))}));
  wavtest::TempDir dir;
  wavtest::WriteBytes(dir / "edge.wav", file);
  const io::WavReadResult fromFile = io::ReadWavFile(dir / "edge.wav");
  const io::WavReadResult fromMemory = io::ParseWav(file);
  ASSERT_TRUE(fromFile.Ok()) << fromFile.reason;
  ASSERT_TRUE(fromMemory.Ok()) << fromMemory.reason;
  ASSERT_EQ(fromFile.audio.layout.frameCount, 200);
  EXPECT_EQ(fromFile.audio.layout.dataOffset, fromMemory.audio.layout.dataOffset);
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(fromFile.audio.left[i], ramp[2 * i]) << i;
    ASSERT_EQ(fromFile.audio.right[i], ramp[2 * i + 1]) << i;
  }
}

// The JUNK body ends this many bytes from the edge. At -3 a four-byte tag starting there is itself
// split; at -7 the tag fits and the size field behind it is split; at 1 and 3 both lie past the
// edge.
INSTANTIATE_TEST_SUITE_P(AroundTheEdge, BufferEdge, ::testing::Values(-7, -5, -3, -1, 1, 3));

// A source that fails after a number of bytes, as a disk with a bad sector.
class FailingSource final : public io::ByteSource {
 public:
  FailingSource(Bytes bytes, std::size_t failAt) : m_bytes(std::move(bytes)), m_failAt(failAt) {}
  std::uint64_t Size() const override { return m_bytes.size(); }
  std::uint64_t Position() const override { return m_pos; }
  // A short read counts as a failure only while bytes of the file remain, so reading up to the
  // true end is no error. The flag is not cleared again.
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    const std::size_t n = Peek(buffer);
    m_pos += n;
    if (n < buffer.size() && m_pos < m_bytes.size()) m_failed = true;
    return n;
  }
  std::size_t Peek(std::span<std::uint8_t> buffer) override {
    const std::size_t end = std::min(m_failAt, m_bytes.size());
    // Must come before the subtraction below: Skip can move the position past the end, and the
    // unsigned difference would wrap to a huge count.
    if (m_pos >= end) return 0;
    const std::size_t n = std::min<std::size_t>(buffer.size(), end - m_pos);
    std::memcpy(buffer.data(), m_bytes.data() + m_pos, n);
    return n;
  }
  void Skip(std::uint64_t count) override { m_pos += count; }
  bool Failed() const override { return m_failed; }
  std::string FailureReason() const override { return "読み込みエラー（テスト）"; }

 private:
  Bytes m_bytes;
  std::size_t m_failAt;
  std::size_t m_pos = 0;
  bool m_failed = false;
};

TEST(WavRead, AReadErrorInsideTheSamplesIsNotSilence) {
  const Bytes file = wavtest::Canonical(1, 8000, 16, wavtest::Samples16(wavtest::Ramp16(100)));
  // The header takes 44 bytes, so 56 bytes or 28 samples can be read before the failure. They must
  // not be handed out as a shorter or zero-filled signal.
  FailingSource source(file, 100);
  const io::WavReadResult result = io::ParseWav(source);
  EXPECT_EQ(result.status, io::Status::ReadError);
  EXPECT_EQ(result.reason, "読み込みエラー（テスト）");
  EXPECT_EQ(result.audio.left, nullptr);
}

TEST(LittleEndian, ReadsFieldsAndGivesZeroWhenTheyAreCut) {
  const Bytes bytes = {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x80, 0xFE, 0xFF, 0x01};
  io::MemorySource source(bytes);
  EXPECT_EQ(io::ReadLE32(source), 0x12345678);
  EXPECT_EQ(io::ReadLE32(source), static_cast<std::int32_t>(0x80FFFFFFu));
  // The 16-bit read does not extend the sign: FE FF gives 65534, not -2.
  EXPECT_EQ(io::ReadLE16(source), 0xFFFE);
  EXPECT_EQ(io::ReadLE16(source), 0);  // one byte left
  EXPECT_EQ(io::ReadLE32(source), 0);
}

}  // namespace
