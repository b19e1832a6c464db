// WAV files of every layout the reader takes, named, for the tests that run
// one file through two paths and compare what comes out: the layouts of
// the reader's own tests (format chunks of 16, 17, 18 and 40 bytes, chunks
// before and between, odd chunks with and without pad byte, streamed and
// 2^31 sizes, truncated data, partial frames, no frames), every sample
// coding (8, 16, 24 and 32-bit PCM, 32 and 64-bit float, plain and
// extensible), the example files, and signals long enough for 400 taps and
// many blocks.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "io/WavBuilder.h"

namespace wavtest {

// Makes whole WAV files in memory, each paired with a name that a failing test can print.
// WavFixtures lists short files first, where one detail of a header or chunk is at stake, then
// long ones in each sample coding, then examples read from disk. Each built file nests the same
// way: sample bytes go into a data chunk, Cat joins the chunks, and Riff puts its header in front.
// Nothing is kept between calls, so each call builds the files and reads the examples again.
struct NamedWav {
  std::string name;
  Bytes file;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing parameter;
// without it the report would show the raw bytes of the struct.
inline void PrintTo(const NamedWav& wav, std::ostream* out) { *out << wav.name; }

// The names are distinct, but those of the examples contain a dot, which GoogleTest does not
// accept in a parameter name, so a suite that names its tests after them has to replace it.
inline std::vector<NamedWav> WavFixtures() {
  std::vector<NamedWav> all;
  const Bytes six16 = Samples16({100, -100, 200, -200, 300, -300});
  const Bytes m8 = Samples8({0x80, 0x00, 0xFF, 0x01, 0x7F});
  Bytes fact;
  PutLE32(fact, 3);
  // The body is 4 + 12 + 1 = 17 bytes: INFO, a padded INAM chunk and a lone 'x'. The 'x' makes the
  // length odd, without which the pad flag of the outer chunk would have no effect.
  const Bytes list =
      Cat({Bytes{'I', 'N', 'F', 'O'}, Chunk("INAM", Bytes{'a', 'b', 'c'}, {}, true), Bytes{'x'}});
  // In the 16 bytes from Fmt the byte rate sits at 8 to 11 and the block align at 12 and 13, low
  // byte first. Taken as signed numbers the two would be -1 and -32768, and neither agrees with
  // the 8000 and 1 that the other fields imply.
  Bytes odd = Fmt(1, 8000, 8);
  odd[8] = odd[9] = odd[10] = odd[11] = 0xFF;  // byte rate 0xFFFFFFFF
  odd[12] = 0x00;
  odd[13] = 0x80;  // block align 32768

  all.push_back({"Canonical16BitStereo", Canonical(2, 44100, 16, Samples16(Ramp16(2000)))});
  all.push_back({"Canonical8BitMono", Canonical(1, 8000, 8, m8)});
  // Low byte first, the four samples are -32768, 32767, 1 and -1.
  all.push_back({"Canonical16BitMonoExtremes",
                 Canonical(1, 22050, 16, Bytes{0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00, 0xFF, 0xFF})});
  all.push_back(
      {"Canonical8BitStereo", Canonical(2, 11025, 8, Samples8({0x00, 0xFF, 0x80, 0x81}))});
  all.push_back({"ExtensiblePcmWithFact", Riff(Cat({Chunk("fmt ", ExtensibleFmt(2, 48000, 16)),
                                                    Chunk("fact", fact), Chunk("data", six16)}))});
  all.push_back(
      {"OddListChunkWithPadByte", Riff(Cat({Chunk("fmt ", Fmt(1, 11025, 8)),
                                            Chunk("LIST", list, {}, true), Chunk("data", m8)}))});
  // Here the data tag follows the 17 body bytes at once, at offset 61 of the file; with the pad
  // byte it would stand at 62.
  all.push_back({"OddListChunkWithoutPadByte",
                 Riff(Cat({Chunk("fmt ", Fmt(1, 11025, 8)), Chunk("LIST", list, {}, false),
                           Chunk("data", m8)}))});
  all.push_back(
      {"JunkBeforeFmt", Riff(Cat({Chunk("JUNK", Bytes(28, 0)), Chunk("fmt ", Fmt(2, 44100, 16)),
                                  Chunk("data", six16)}))});
  all.push_back({"BextAndFactBetweenFmtAndData",
                 Riff(Cat({Chunk("fmt ", Fmt(2, 44100, 16)), Chunk("bext", Bytes(64, 'b')),
                           Chunk("fact", fact), Chunk("data", six16)}))});
  all.push_back({"Fmt18", Riff(Cat({Chunk("fmt ", Fmt(1, 22050, 16, 1, Bytes{0, 0})),
                                    Chunk("data", Samples16({5, -6}))}))});
  // The chunk states 17 bytes but carries 16, so the 17th byte it claims is the 'd' of the data
  // tag. Skipping the stated size would land inside that tag.
  all.push_back({"Fmt17WithTheDataTagBehindTheFields",
                 Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8), 17), Chunk("data", m8)}))});
  all.push_back(
      {"Fmt17WithoutPadByte",
       Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8, 1, Bytes{0}), {}, false), Chunk("data", m8)}))});
  all.push_back(
      {"Fmt17WithPadByte",
       Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8, 1, Bytes{0}), {}, true), Chunk("data", m8)}))});
  all.push_back({"StreamedSizes",
                 Riff(Cat({Chunk("fmt ", Fmt(2, 44100, 16)), Chunk("data", six16, 0xFFFFFFFFu)}),
                      "RIFF", "WAVE", 0xFFFFFFFFu)});
  // Only the data size is 2^31, one more than a signed 32-bit number can hold; the RIFF size stays
  // the real one.
  all.push_back({"DataSizeOf2To31",
                 Riff(Cat({Chunk("fmt ", Fmt(1, 44100, 16)), Chunk("data", six16, 0x80000000u)}))});
  all.push_back({"ZeroFrames", Canonical(1, 44100, 16, {})});
  // 4000 bytes declare 1000 frames of 4 bytes, while six16 holds only 3.
  all.push_back({"TruncatedDataChunk",
                 Riff(Cat({Chunk("fmt ", Fmt(2, 44100, 16)), Chunk("data", six16, 4000)}))});
  all.push_back({"PartialLastFrame", Canonical(2, 8000, 16, Samples16({1, 2, 3, 4, 5, 6, 7}))});
  // The same 14 bytes as in PartialLastFrame, but with 16 declared: the header now promises a
  // fourth frame, whose right sample is missing.
  all.push_back(
      {"FileEndsInsideAFrame", Riff(Cat({Chunk("fmt ", Fmt(2, 8000, 16)),
                                         Chunk("data", Samples16({1, 2, 3, 4, 5, 6, 7}), 16)}))});
  // The two chunks differ in length, 4 bytes against 5, so taking the wrong one already shows in
  // the frame count.
  all.push_back({"UpperCaseDataChunkIsPassedOver",
                 Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("DATA", Bytes{1, 2, 3, 4}),
                           Chunk("data", m8)}))});
  all.push_back({"UnsignedFieldsStoredSigned", Riff(Cat({Chunk("fmt ", odd), Chunk("data", m8)}))});

  // Long enough for every tap count and many blocks, in every format.
  all.push_back({"Long16BitStereo", Canonical(2, 44100, 16, Samples16(Ramp16(2 * 2503)))});
  all.push_back({"Long16BitMono", Canonical(1, 22050, 16, Samples16(Ramp16(2111)))});
  all.push_back({"Long8BitStereo", Canonical(2, 8000, 8, Samples8(Ramp8(2 * 1709)))});
  all.push_back({"Long8BitMono", Canonical(1, 11025, 8, Samples8(Ramp8(1901)))});
  // Declared 3000 frames; 1201 and a left sample are there, the rest is silence.
  all.push_back({"LongTruncatedInsideAFrame",
                 Riff(Cat({Chunk("fmt ", Fmt(2, 44100, 16)),
                           Chunk("data", Samples16(Ramp16(2 * 1201 + 1)), 12000)}))});
  all.push_back({"LongTruncated8BitMono", Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)),
                                                    Chunk("data", Samples8(Ramp8(777)), 2500)}))});
  all.push_back({"LongStreamed8BitStereo",
                 Riff(Cat({Chunk("fmt ", Fmt(2, 8000, 8)),
                           Chunk("data", Samples8(Ramp8(2 * 1500 + 1)), 0xFFFFFFFFu)}),
                      "RIFF", "WAVE", 0xFFFFFFFFu)});
  // The extremes, which the clip takes to the symmetric limit.
  std::vector<int> extremes;
  // The pattern has period 3 and the channels alternate with period 2, so both channels get all
  // three values.
  for (int i = 0; i < 1500; ++i) extremes.push_back(i % 3 == 0 ? -32768 : (i % 3 == 1 ? 32767 : 0));
  all.push_back({"Long16BitExtremes", Canonical(2, 44100, 16, Samples16(extremes))});

  // The wider codings: 24- and 32-bit PCM, 32- and 64-bit float (values
  // beyond +-1.0 among them), plain and extensible, one of them cut short.
  const auto pcm = [](int count, int bytes) {
    Bytes b;
    // Full scale is 2^23 for 3 bytes and 2^31 for 4. The fraction from fmod stays below 1, so
    // values run from -full, which i = 0 gives, to just under +full and fit the sample width.
    const double full = std::ldexp(1.0, 8 * bytes - 1);
    for (int i = 0; i < count; ++i) {
      const auto v =
          static_cast<std::int64_t>(std::fmod(i * 0.61803398875, 1.0) * 2.0 * full - full);
      for (int k = 0; k < bytes; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    return b;
  };
  const auto floats = [](int count, bool wide) {
    Bytes b;
    for (int i = 0; i < count; ++i) {
      // The peak is near 1.25: at i = 4 the value is about 1.24. The memcpy below keeps the byte
      // order of the host, which is that of WAV on a little-endian machine.
      const double v = 1.25 * std::sin(i * 0.37) * std::cos(i * 0.011);
      if (wide) {
        std::uint8_t raw[8];
        std::memcpy(raw, &v, 8);
        b.insert(b.end(), raw, raw + 8);
      } else {
        const float f = static_cast<float>(v);
        std::uint8_t raw[4];
        std::memcpy(raw, &f, 4);
        b.insert(b.end(), raw, raw + 4);
      }
    }
    return b;
  };
  // Counts frames, not samples: it goes with the 2 * 1500 stereo values of LongFloat32Stereo.
  Bytes floatFrames;
  PutLE32(floatFrames, 1500);
  all.push_back({"Long24BitStereo", Canonical(2, 48000, 24, pcm(2 * 1500, 3))});
  all.push_back({"Long32BitMono", Canonical(1, 48000, 32, pcm(1700, 4))});
  all.push_back({"LongFloat32Stereo",
                 Riff(Cat({Chunk("fmt ", Fmt(2, 48000, 32, 3, Bytes{0, 0})),
                           Chunk("fact", floatFrames), Chunk("data", floats(2 * 1500, false))}))});
  all.push_back({"LongFloat64Mono", Riff(Cat({Chunk("fmt ", Fmt(1, 44100, 64, 3, Bytes{0, 0})),
                                              Chunk("data", floats(1300, true))}))});
  all.push_back({"LongExtensible24BitStereo", Riff(Cat({Chunk("fmt ", ExtensibleFmt(2, 96000, 24)),
                                                        Chunk("data", pcm(2 * 1200, 3))}))});
  // 24000 bytes declare 3000 frames of 8 bytes; 2201 floats are there, which is 1100 frames and
  // one left sample.
  all.push_back({"LongExtensibleFloat32CutInsideAFrame",
                 Riff(Cat({Chunk("fmt ", ExtensibleFmt(2, 48000, 32, 3)),
                           Chunk("data", floats(2 * 1100 + 1, false), 8 * 3000)}))});

  // ReadBytes does not report a file it cannot open, so a missing example becomes an entry with no
  // bytes.
  for (const char* example : {"chirp8.wav", "chirp16.wav", "tones16s.wav"}) {
    all.push_back({std::string("Example_") + example,
                   ReadBytes(std::string(TAPWRIGHT_SOURCE_DIR) + "/examples/" + example)});
  }
  return all;
}

}  // namespace wavtest
