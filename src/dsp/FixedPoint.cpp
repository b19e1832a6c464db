#include "dsp/FixedPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dsp {

namespace {

// x rounded to an integer; |x| < 2^52, so every step is exact.
double RoundDouble(double x, Rounding rounding) {
  switch (rounding) {
    case Rounding::NearestAway:
      return std::round(x);
    case Rounding::NearestEven: {
      const double f = std::floor(x);
      const double d = x - f;
      if (d > 0.5) return f + 1.0;
      if (d < 0.5) return f;
      return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
    }
    case Rounding::Floor:
      return std::floor(x);
    case Rounding::Zero:
      return std::trunc(x);
  }
  return x;
}

__int128 Pow2(int n) { return static_cast<__int128>(1) << n; }

// n taken modulo 2^bits into [-2^(bits-1), 2^(bits-1) - 1] (bits 1..128).
__int128 WrapTo(__int128 n, int bits) {
  if (bits >= 128) return n;
  const unsigned __int128 mask = (static_cast<unsigned __int128>(1) << bits) - 1;
  unsigned __int128 m = static_cast<unsigned __int128>(n) & mask;
  if (m >> (bits - 1)) m |= ~mask;  // the sign bit spreads
  return static_cast<__int128>(m);
}

__int128 Hold(__int128 n, int bits) {
  if (bits >= 128) return n;
  const __int128 hi = Pow2(bits - 1) - 1;
  const __int128 lo = -Pow2(bits - 1);
  return std::clamp(n, lo, hi);
}

// n / 2^shift rounded as R says (shift 0..62, |n| < 2^62).
template <Rounding R>
std::int64_t RoundShift64(std::int64_t n, int shift) {
  if (shift == 0) return n;
  const std::int64_t half = std::int64_t{1} << (shift - 1);
  if constexpr (R == Rounding::NearestAway) {
    return n >= 0 ? (n + half) >> shift : -((-n + half) >> shift);
  } else if constexpr (R == Rounding::NearestEven) {
    const std::int64_t f = n >> shift;
    const std::int64_t rest = n - (f << shift);
    return rest > half || (rest == half && (f & 1)) ? f + 1 : f;
  } else if constexpr (R == Rounding::Floor) {
    return n >> shift;
  } else {
    return n >= 0 ? n >> shift : -((-n) >> shift);
  }
}

// The outputs of the float kernel (exact integer sums below 2^53) through
// the accumulator's wrap, the rounding and the output's range.
template <Rounding R>
long long FinishInt64(const FixedFir& fir, std::span<const FirChannel> channels, std::size_t frames,
                      int accBits) {
  const std::int64_t hi = (std::int64_t{1} << (fir.outputBits - 1)) - 1;
  const std::int64_t lo = -hi - 1;
  long long held = 0;
  for (const FirChannel& channel : channels) {
    double* out = channel.output;
    for (std::size_t j = 0; j < frames; ++j) {
      auto acc = static_cast<std::int64_t>(out[j]);
      acc = static_cast<std::int64_t>(WrapTo(acc, accBits));
      const std::int64_t y = RoundShift64<R>(acc, fir.frac);
      const std::int64_t z = y > hi ? hi : y < lo ? lo : y;
      held += z != y;
      out[j] = static_cast<double>(z);
    }
  }
  return held;
}

}  // namespace

bool IsValidFormat(const FixedFormat& format) {
  return format.bits >= kMinFixedBits && format.bits <= kMaxFixedBits && format.frac >= 0 &&
         format.frac < format.bits;
}

std::int64_t QuantizeTap(double h, const FixedFormat& format, bool* overflowed) {
  const std::int64_t hi = (std::int64_t{1} << (format.bits - 1)) - 1;
  const std::int64_t lo = -(std::int64_t{1} << (format.bits - 1));
  bool over = false;
  std::int64_t q = 0;
  if (std::isnan(h)) {
    over = true;
  } else if (std::isinf(h)) {
    over = true;
    q = h > 0 ? hi : lo;
  } else if (format.overflow == Overflow::Wrap) {
    // h = k 2^(B-F) + r with r of h's sign: the rounding of h 2^F is
    // k 2^B plus that of r 2^F, and k 2^B vanishes modulo 2^B.
    const double r = std::fmod(h, std::ldexp(1.0, format.bits - format.frac));
    const double n = RoundDouble(std::ldexp(r, format.frac), format.rounding);
    const auto whole = static_cast<std::int64_t>(n);  // |n| <= 2^B
    over = whole > hi || whole < lo || r != h;
    q = static_cast<std::int64_t>(WrapTo(whole, format.bits));
  } else {
    const double limit = std::ldexp(1.0, format.bits - format.frac);
    if (h >= limit || h <= -limit) {
      over = true;
      q = h > 0 ? hi : lo;
    } else {
      const auto whole =
          static_cast<std::int64_t>(RoundDouble(std::ldexp(h, format.frac), format.rounding));
      over = whole > hi || whole < lo;
      q = std::clamp(whole, lo, hi);
    }
  }
  if (overflowed) *overflowed = over;
  return q;
}

QuantizedTaps QuantizeTaps(std::span<const double> h, const FixedFormat& format) {
  QuantizedTaps result;
  result.q.reserve(h.size());
  result.values.reserve(h.size());
  for (double tap : h) {
    bool over = false;
    const std::int64_t q = QuantizeTap(tap, format, &over);
    const double value = std::ldexp(static_cast<double>(q), -format.frac);
    result.q.push_back(q);
    result.values.push_back(value);
    if (over) ++result.overflowed;
    if (std::isfinite(tap))
      result.largestError = std::max(result.largestError, std::abs(value - tap));
  }
  return result;
}

__int128 RoundShift(__int128 n, int shift, Rounding rounding) {
  if (shift <= 0) return n;
  const __int128 half = Pow2(shift - 1);
  switch (rounding) {
    case Rounding::NearestAway:
      return n >= 0 ? (n + half) >> shift : -((-n + half) >> shift);
    case Rounding::NearestEven: {
      const __int128 f = n >> shift;
      const __int128 rest = n - (f << shift);
      if (rest > half) return f + 1;
      if (rest < half) return f;
      return (f & 1) ? f + 1 : f;
    }
    case Rounding::Floor:
      return n >> shift;
    case Rounding::Zero:
      return n >= 0 ? n >> shift : -((-n) >> shift);
  }
  return n;
}

long long FilterFixed(const FixedFir& fir, std::span<const FirChannel> channels, std::size_t frames,
                      const FirOptions& options) {
  const int taps = static_cast<int>(fir.q.size());
  const int accBits = fir.accBits == 0 ? 128 : fir.accBits;
  // The largest magnitude any partial sum can reach.
  double bound = 0.0;
  for (std::int64_t q : fir.q) bound += std::abs(static_cast<double>(q));
  bound *= std::ldexp(1.0, fir.outputBits - 1);
  const bool neverOverflows = accBits >= 128 || bound < std::ldexp(1.0, accBits - 1) - 1.0;
  // Below 2^53 every product and partial sum is an integer a double holds:
  // the float kernel sums them exactly, at its speed. A wrapping
  // accumulator wraps the exact sum once, which is what wrapping after
  // each addition comes to.
  const bool exactInDoubles =
      bound <= 9007199254740992.0 && (neverOverflows || fir.accOverflow == Overflow::Wrap);
  const __int128 outHi = Pow2(fir.outputBits - 1) - 1;
  const __int128 outLo = -Pow2(fir.outputBits - 1);
  long long held = 0;
  auto finish = [&](__int128 acc) {
    const __int128 y = RoundShift(acc, fir.frac, fir.rounding);
    const __int128 z = std::clamp(y, outLo, outHi);
    if (z != y) ++held;
    return static_cast<double>(static_cast<std::int64_t>(z));
  };

  if (exactInDoubles && neverOverflows) {
    // The kernel divides, rounds and holds each exact sum as it stores it.
    const std::vector<double> h(fir.q.begin(), fir.q.end());
    IntegerOutputs outputs;
    outputs.shift = fir.frac;
    outputs.rounding = fir.rounding;
    outputs.lo = static_cast<double>(static_cast<std::int64_t>(outLo));
    outputs.hi = static_cast<double>(static_cast<std::int64_t>(outHi));
    return FilterAndRound(h.data(), taps, outputs, channels, frames, options);
  }
  if (exactInDoubles) {
    const std::vector<double> h(fir.q.begin(), fir.q.end());
    FilterAndClip(h.data(), taps, std::numeric_limits<double>::infinity(), channels, frames,
                  options);
    // The sums lie within 2^53: 64-bit integers wrap and finish them.
    switch (fir.rounding) {
      case Rounding::NearestAway:
        held = FinishInt64<Rounding::NearestAway>(fir, channels, frames, accBits);
        break;
      case Rounding::NearestEven:
        held = FinishInt64<Rounding::NearestEven>(fir, channels, frames, accBits);
        break;
      case Rounding::Floor:
        held = FinishInt64<Rounding::Floor>(fir, channels, frames, accBits);
        break;
      case Rounding::Zero:
        held = FinishInt64<Rounding::Zero>(fir, channels, frames, accBits);
        break;
    }
    return held;
  }

  const bool saturate = !neverOverflows && fir.accOverflow == Overflow::Saturate;
  const auto history = static_cast<std::ptrdiff_t>(options.history);
  for (const FirChannel& channel : channels) {
    for (std::size_t j = 0; j < frames; ++j) {
      const auto jj = static_cast<std::ptrdiff_t>(j);
      const int reach = static_cast<int>(std::min<std::ptrdiff_t>(taps - 1, jj + history));
      __int128 acc = 0;
      for (int k = 0; k <= reach; ++k) {
        const auto x = static_cast<std::int64_t>(channel.input[jj - k]);
        acc += static_cast<__int128>(fir.q[static_cast<std::size_t>(k)]) * x;
        if (saturate) acc = Hold(acc, accBits);
      }
      // Taps beyond the history add zero products: a saturated sum stays.
      if (!neverOverflows && !saturate) acc = WrapTo(acc, accBits);
      channel.output[j] = finish(acc);
    }
  }
  return held;
}

}  // namespace dsp
