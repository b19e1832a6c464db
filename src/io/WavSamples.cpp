/*
 * Converts WAV sample bytes to doubles and back, and maps a bit width and number kind to a coding.
 * DecodeFrames and EncodeFrames switch once per block on the run-time coding and enter the
 * template instance for it, so the loops over frames never test the coding. Encoding can also add
 * up the values beyond full scale, taken from the doubles rather than from the bytes written.
 * Nothing is kept between calls, so a file can be converted in blocks of any length.
 */
#include "io/WavSamples.h"

#include <bit>
#include <limits>

#include "io/LittleEndian.h"

namespace io {

namespace {

// Must agree with SampleBytes, by which the header sizes the byte buffers. The last arm takes
// whatever is not listed, so a new coding needs its own arm here.
template <SampleCoding C>
constexpr int kWidth = C == SampleCoding::U8                              ? 1
                       : C == SampleCoding::S16                           ? 2
                       : C == SampleCoding::S24                           ? 3
                       : C == SampleCoding::S32 || C == SampleCoding::F32 ? 4
                                                                          : 8;

// The high word is widened before the shift, because shifting a 32-bit value by 32 is undefined.
std::uint64_t LoadLE64(const std::uint8_t* p) {
  return std::uint64_t{LoadLE32(p)} | std::uint64_t{LoadLE32(p + 4)} << 32;
}

template <SampleCoding C>
double Decode(const std::uint8_t* p) {
  if constexpr (C == SampleCoding::U8) {
    // Byte 0 gives -128, 128 gives 0 and 255 gives 127.
    return static_cast<double>(int{p[0]} - 128);
  } else if constexpr (C == SampleCoding::S16) {
    // The narrowing to 16 signed bits brings in the sign: 0xFFFF becomes -1, not 65535.
    return static_cast<double>(static_cast<std::int16_t>(LoadLE16(p)));
  } else if constexpr (C == SampleCoding::S24) {
    // The 24 bits at the top of a 32-bit word, shifted back with their sign.
    const std::uint32_t u =
        std::uint32_t{p[0]} << 8 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 24;
    // Bytes FF FF FF make 0xFFFFFF00, which is -256 as a signed word, and the shift by 8 leaves
    // -1.
    return static_cast<double>(static_cast<std::int32_t>(u) >> 8);
  } else if constexpr (C == SampleCoding::S32) {
    return static_cast<double>(static_cast<std::int32_t>(LoadLE32(p)));
  } else if constexpr (C == SampleCoding::F32) {
    return static_cast<double>(std::bit_cast<float>(LoadLE32(p)));
  } else {
    return std::bit_cast<double>(LoadLE64(p));
  }
}

// The integer written for a value: truncated toward zero, held inside
// [low, high], NaN as 0. The value is held before the conversion, since
// converting a NaN or an out-of-range double to an integer is undefined;
// the selections compile without branches.
std::int32_t ToInteger(double value, double low, double high) {
  // Only a NaN differs from itself, so a build that lets the compiler assume there are no NaNs
  // would lose this test.
  const double number = value == value ? value : 0.0;
  const double above = number < low ? low : number;
  return static_cast<std::int32_t>(above > high ? high : above);
}

template <SampleCoding C>
void Encode(std::uint8_t* p, double value) {
  if constexpr (C == SampleCoding::U8) {
    // The sum is unsigned and wraps: -128 becomes 0xFFFFFF80, and adding 128 gives 0. For -1.9 the
    // integer is -1 and the byte 127.
    p[0] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(ToInteger(value, -128.0, 127.0)) +
                                     128u);
  } else if constexpr (C == SampleCoding::S16) {
    const auto v = static_cast<std::uint32_t>(ToInteger(value, -32768.0, 32767.0));
    StoreLE16(p, v);
  } else if constexpr (C == SampleCoding::S24) {
    // Within these limits the top byte of v only repeats the sign, so dropping it loses nothing:
    // -2 is stored as FE FF FF.
    const auto v = static_cast<std::uint32_t>(ToInteger(value, -8388608.0, 8388607.0));
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
  } else if constexpr (C == SampleCoding::S32) {
    // A double holds both limits exactly; a float would round the upper one to 2147483648, which
    // does not fit.
    StoreLE32(p, static_cast<std::uint32_t>(ToInteger(value, -2147483648.0, 2147483647.0)));
  } else if constexpr (C == SampleCoding::F32) {
    StoreLE32(p, std::bit_cast<std::uint32_t>(NearestFloat(value)));
  } else {
    const auto v = std::bit_cast<std::uint64_t>(value);
    StoreLE32(p, static_cast<std::uint32_t>(v));
    StoreLE32(p + 4, static_cast<std::uint32_t>(v >> 32));
  }
}

template <SampleCoding C>
void DecodeAs(int channels, const std::uint8_t* bytes, std::size_t frames, double* left,
              double* right) {
  constexpr std::size_t w = kWidth<C>;
  // Any count other than 1 is handled as two channels, so callers must not pass more.
  if (channels == 1) {
    for (std::size_t f = 0; f < frames; ++f) left[f] = Decode<C>(bytes + w * f);
    return;
  }
  for (std::size_t f = 0; f < frames; ++f) {
    // A frame is 2 * w bytes, left sample first: for S24, frame 3 has left at byte 18 and right at
    // byte 21.
    left[f] = Decode<C>(bytes + 2 * w * f);
    right[f] = Decode<C>(bytes + 2 * w * f + w);
  }
}

template <SampleCoding C>
void EncodeAs(int channels, const double* left, const double* right, std::size_t frames,
              std::uint8_t* bytes, long long* beyondFullScale) {
  constexpr std::size_t w = kWidth<C>;
  if (channels == 1) {
    for (std::size_t f = 0; f < frames; ++f) Encode<C>(bytes + w * f, left[f]);
  } else {
    for (std::size_t f = 0; f < frames; ++f) {
      Encode<C>(bytes + 2 * w * f, left[f]);
      Encode<C>(bytes + 2 * w * f + w, right[f]);
    }
  }
  // Counted on the doubles, since the held integers no longer show the excess: 40000.0 in S16 is
  // written as 32767 yet counts as one. The sum is added to, so one counter can run over many
  // blocks, and the caller sets its start.
  if (beyondFullScale) {
    *beyondFullScale += CountBeyondFullScale(C, left, frames);
    if (channels != 1) *beyondFullScale += CountBeyondFullScale(C, right, frames);
  }
}

}  // namespace

// Spelled out because a conversion out of a type's range is undefined in
// C++.
float NearestFloat(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // Halfway between the largest float, 2^128 - 2^104, and 2^128.
  constexpr double kEdge = 0x1.ffffffp127;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // The edges come before the kMax tests, which would otherwise turn these values into the largest
  // float.
  if (value >= kEdge) return kInf;
  if (value <= -kEdge) return -kInf;
  if (value > kMax) return static_cast<float>(kMax);
  if (value < -kMax) return static_cast<float>(-kMax);
  // A NaN fails all four comparisons and arrives here with the values in range.
  return static_cast<float>(value);
}

SampleCoding CodingOf(bool isFloat, int bitsPerSample) {
  if (isFloat) {
    switch (bitsPerSample) {
      case 32:
        return SampleCoding::F32;
      case 64:
        return SampleCoding::F64;
      default:
        return SampleCoding::None;
    }
  }
  // Width 32 is valid for both kinds, so isFloat alone separates S32 from F32.
  switch (bitsPerSample) {
    case 8:
      return SampleCoding::U8;
    case 16:
      return SampleCoding::S16;
    case 24:
      return SampleCoding::S24;
    case 32:
      return SampleCoding::S32;
    default:
      return SampleCoding::None;
  }
}

// The 0 for None means that a caller must rule out None before dividing by the result.
int SampleBytes(SampleCoding coding) {
  switch (coding) {
    case SampleCoding::U8:
      return 1;
    case SampleCoding::S16:
      return 2;
    case SampleCoding::S24:
      return 3;
    case SampleCoding::S32:
    case SampleCoding::F32:
      return 4;
    case SampleCoding::F64:
      return 8;
    case SampleCoding::None:
      break;
  }
  return 0;
}

bool IsFloatCoding(SampleCoding coding) {
  return coding == SampleCoding::F32 || coding == SampleCoding::F64;
}

// The limit is symmetric although the integer ranges are not: -32768.0 in S16 is encoded unchanged
// but still counts as beyond full scale.
double FullScale(SampleCoding coding) {
  switch (coding) {
    case SampleCoding::U8:
      return 127.0;
    case SampleCoding::S16:
      return 32767.0;
    case SampleCoding::S24:
      return 8388607.0;
    case SampleCoding::S32:
      return 2147483647.0;
    case SampleCoding::F32:
    case SampleCoding::F64:
      return 1.0;
    case SampleCoding::None:
      break;
  }
  return 0.0;
}

long long CountBeyondFullScale(SampleCoding coding, const double* values, std::size_t count) {
  const double limit = FullScale(coding);
  long long beyond = 0;
  // The two tests cannot both hold, as limit is never negative, so each value adds 0 or 1. A NaN
  // fails both, and an infinity counts.
  for (std::size_t i = 0; i < count; ++i) beyond += (values[i] > limit) | (values[i] < -limit);
  return beyond;
}

// With None, left and right keep their old contents.
void DecodeFrames(SampleCoding coding, int channels, const std::uint8_t* bytes, std::size_t frames,
                  double* left, double* right) {
  switch (coding) {
    case SampleCoding::U8:
      return DecodeAs<SampleCoding::U8>(channels, bytes, frames, left, right);
    case SampleCoding::S16:
      return DecodeAs<SampleCoding::S16>(channels, bytes, frames, left, right);
    case SampleCoding::S24:
      return DecodeAs<SampleCoding::S24>(channels, bytes, frames, left, right);
    case SampleCoding::S32:
      return DecodeAs<SampleCoding::S32>(channels, bytes, frames, left, right);
    case SampleCoding::F32:
      return DecodeAs<SampleCoding::F32>(channels, bytes, frames, left, right);
    case SampleCoding::F64:
      return DecodeAs<SampleCoding::F64>(channels, bytes, frames, left, right);
    case SampleCoding::None:
      return;
  }
}

// With None, no bytes are written and the counter stays as it was.
void EncodeFrames(SampleCoding coding, int channels, const double* left, const double* right,
                  std::size_t frames, std::uint8_t* bytes, long long* beyondFullScale) {
  switch (coding) {
    case SampleCoding::U8:
      return EncodeAs<SampleCoding::U8>(channels, left, right, frames, bytes, beyondFullScale);
    case SampleCoding::S16:
      return EncodeAs<SampleCoding::S16>(channels, left, right, frames, bytes, beyondFullScale);
    case SampleCoding::S24:
      return EncodeAs<SampleCoding::S24>(channels, left, right, frames, bytes, beyondFullScale);
    case SampleCoding::S32:
      return EncodeAs<SampleCoding::S32>(channels, left, right, frames, bytes, beyondFullScale);
    case SampleCoding::F32:
      return EncodeAs<SampleCoding::F32>(channels, left, right, frames, bytes, beyondFullScale);
    case SampleCoding::F64:
      return EncodeAs<SampleCoding::F64>(channels, left, right, frames, bytes, beyondFullScale);
    case SampleCoding::None:
      return;
  }
}

}  // namespace io
