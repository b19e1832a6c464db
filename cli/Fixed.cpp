/*
 * Turns the fixed-point option texts into a checked number format and runs the quantize command
 * with it. ParseFixedArgs gives back either a FixedChoice or a usage message, so its caller must
 * test for the string first, as RunQuantize does. RunQuantize checks the options before it loads
 * the coefficient file, then prints the quantised taps and flushes, so that a failed write changes
 * its exit status.
 */
#include "cli/Fixed.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "cli/Commands.h"

namespace cli {

namespace {

// Takes one to three digits and nothing else, so the value stays within 0 to 999 and the range
// checks below need not think of a negative number.
std::optional<int> ParseSmallNumber(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

struct RoundingName {
  std::string_view name;
  dsp::Rounding rounding;
};
constexpr RoundingName kRoundings[] = {
    {"nearest", dsp::Rounding::NearestAway},
    {"even", dsp::Rounding::NearestEven},
    {"floor", dsp::Rounding::Floor},
    {"zero", dsp::Rounding::Zero},
};

}  // namespace

std::variant<FixedChoice, std::string> ParseFixedArgs(const FixedArgs& args) {
  FixedChoice choice;
  std::optional<int> bits;
  std::optional<int> frac;
  if (args.fixed) {
    const std::string& text = *args.fixed;
    const auto comma = text.find(',');
    if (comma != std::string::npos) {
      bits = ParseSmallNumber(std::string_view(text).substr(0, comma));
      frac = ParseSmallNumber(std::string_view(text).substr(comma + 1));
    }
    // Both numbers stay empty without a comma, so this one test also covers a text such as 16.
    if (!bits || !frac) return "--fixed: give B,F (bits and fraction bits), not '" + text + "'";
  } else {
    bits = ParseSmallNumber(args.bits.value_or(""));
    if (!bits) return "--bits: give 2 to 32, not '" + args.bits.value_or("") + "'";
    frac = ParseSmallNumber(args.frac.value_or(""));
    if (!frac) return "--frac: give 0 to B - 1, not '" + args.frac.value_or("") + "'";
  }
  if (*bits < dsp::kMinFixedBits || *bits > dsp::kMaxFixedBits) {
    return "the word length B is 2 to 32 bits, not " + std::to_string(*bits);
  }
  // With B 16, F 15 passes and F 16 is refused, which leaves at least one bit above the fraction.
  if (*frac >= *bits) {
    return "the fraction bits F are 0 to B - 1 (" + std::to_string(*bits - 1) + "), not " +
           std::to_string(*frac);
  }
  choice.format.bits = *bits;
  choice.format.frac = *frac;
  if (args.rounding) {
    const RoundingName* found = nullptr;
    for (const RoundingName& row : kRoundings) {
      if (row.name == *args.rounding) found = &row;
    }
    if (!found) return "--round: give nearest, even, floor or zero, not '" + *args.rounding + "'";
    choice.format.rounding = found->rounding;
  }
  if (args.overflow) {
    if (*args.overflow == "saturate") {
      choice.format.overflow = dsp::Overflow::Saturate;
    } else if (*args.overflow == "wrap") {
      choice.format.overflow = dsp::Overflow::Wrap;
    } else {
      return "--overflow: give saturate or wrap, not '" + *args.overflow + "'";
    }
  }
  // Without the option accBits keeps its 0, the accumulator that never overflows.
  if (args.accBits) {
    const auto acc = ParseSmallNumber(*args.accBits);
    if (!acc || *acc < dsp::kMinAccBits || *acc > dsp::kMaxAccBits) {
      return "--acc-bits: give 2 to 128, not '" + *args.accBits + "'";
    }
    choice.accBits = *acc;
  }
  return choice;
}

int RunQuantize(const Options& options) {
  const auto parsed = ParseFixedArgs(options.fixed);
  if (const auto* problem = std::get_if<std::string>(&parsed)) return UsageFailure(*problem);
  const FixedChoice& choice = std::get<FixedChoice>(parsed);
  Workspace ws;
  if (!LoadCoefficients(ws, *options.coeff)) return kExitFailed;
  const CTapwrightView& v = ws.view;
  const dsp::QuantizedTaps taps = dsp::QuantizeTaps(
      std::span(v.m_coeff.data(), static_cast<std::size_t>(v.m_tapCount)), choice.format);
  for (std::int64_t q : taps.q) std::printf("%lld\n", static_cast<long long>(q));
  // printf may only fill a buffer, so a full disk can show itself first at the flush; ferror also
  // catches an earlier failed write.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintError("standard output", std::strerror(errno));
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace cli
