/*
 * Turns quantised integer taps into source or data text for hardware tools. HardwareText picks one
 * builder per format, and WriteHardwareFile hands the finished text to SaveText. The builders
 * share Describe for the heading comment, except Hex, which writes bare words. C and COE print
 * signed decimals, whereas hex, Verilog and VHDL print the two's-complement bit pattern that Word
 * cuts out.
 */
#include "io/HardwareExport.h"

#include "io/SaveFile.h"

namespace io {

namespace {

// The word's low `bits` bits.
std::uint64_t Word(std::int64_t q, int bits) {
  // The shift is done in 64 bits, so 32-bit words are masked correctly as well. With 16 bits, -3
  // becomes 0xfffd.
  return static_cast<std::uint64_t>(q) & ((std::uint64_t{1} << bits) - 1);
}

std::string HexWord(std::int64_t q, int bits) {
  const std::uint64_t word = Word(q, bits);
  std::string text;
  // Rounds the digit count up and goes from the highest digit down: 10 bits give (10 + 3) / 4 = 3
  // digits, so -1 is written as 3ff.
  for (int digit = (bits + 3) / 4 - 1; digit >= 0; --digit) {
    text += "0123456789abcdef"[(word >> (4 * digit)) & 0xF];
  }
  return text;
}

std::string BinaryWord(std::int64_t q, int bits) {
  std::string text;
  // Highest bit first, with leading zeros kept, so the text has exactly `bits` characters: -3 in 4
  // bits is 1101.
  for (int b = bits - 1; b >= 0; --b) text += (Word(q, bits) >> b) & 1 ? '1' : '0';
  return text;
}

// "Q1.14 (16-bit two's-complement words, 14 fraction bits)": Qm.n with m
// the integer bits beside the sign.
std::string Describe(const QuantizedWords& w) {
  // The sign bit is not counted in m: 16 bits with 14 fraction bits give 16 - 1 - 14 = 1, hence
  // Q1.14, and 15 fraction bits give Q0.15.
  return std::to_string(w.q.size()) + " taps in Q" + std::to_string(w.bits - 1 - w.frac) + "." +
         std::to_string(w.frac) + ": " + std::to_string(w.bits) + "-bit two's-complement words, " +
         std::to_string(w.frac) + " fraction bits; value = word / 2^" + std::to_string(w.frac);
}

std::string CInt(const QuantizedWords& w) {
  // A word of 17 bits or more no longer fits int16_t.
  const char* type = w.bits <= 16 ? "int16_t" : "int32_t";
  const std::string n = std::to_string(w.q.size());
  std::string text = "/* " + Describe(w) + " */\n#include <stdint.h>\n\n#define H_Q_TAPS " + n +
                     "\n#define H_Q_BITS " + std::to_string(w.bits) + "\n#define H_Q_FRAC " +
                     std::to_string(w.frac) + "\n\nstatic const " + type + " h_q[" + n + "] = {\n";
  for (std::size_t i = 0; i < w.q.size(); ++i) {
    // -2147483648 would be the negation of a constant beyond int.
    text += "  " +
            (w.q[i] == -2147483648LL ? std::string("(-2147483647 - 1)") : std::to_string(w.q[i])) +
            (i + 1 < w.q.size() ? ",\n" : "\n");
  }
  return text + "};\n";
}

std::string Coe(const QuantizedWords& w) {
  std::string text = "; " + Describe(w) + "\nradix=10;\ncoefdata=\n";
  for (std::size_t i = 0; i < w.q.size(); ++i) {
    // The semicolon ends the whole coefficient list, so it follows the last tap alone.
    text += std::to_string(w.q[i]) + (i + 1 < w.q.size() ? ",\n" : ";\n");
  }
  return text;
}

std::string Hex(const QuantizedWords& w) {
  std::string text;
  for (std::int64_t q : w.q) text += HexWord(q, w.bits) + "\n";
  return text;
}

std::string Verilog(const QuantizedWords& w) {
  const std::string b = std::to_string(w.bits);
  const std::string n = std::to_string(w.q.size());
  std::string text = "// " + Describe(w) + ".\n// `include inside a module; tap n is H_Q[n*" + b +
                     " +: " + b + "], a signed word.\nlocalparam integer H_Q_TAPS = " + n +
                     ";\nlocalparam integer H_Q_BITS = " + b +
                     ";\nlocalparam integer H_Q_FRAC = " + std::to_string(w.frac) +
                     ";\nlocalparam [" + n + "*" + b + "-1:0] H_Q = {\n";
  // The last tap first: tap 0 lies in the lowest bits.
  for (std::size_t i = w.q.size(); i-- > 0;) {
    // In a concatenation the first item takes the highest bits. The comma has to stand before the
    // "//", which would otherwise swallow it, and tap 0, written last, gets none.
    text += "  " + b + "'h" + HexWord(w.q[i], w.bits) + (i > 0 ? "," : " ") + "  // tap " +
            std::to_string(i) + ": " + std::to_string(w.q[i]) + "\n";
  }
  return text + "};\n";
}

std::string Vhdl(const QuantizedWords& w) {
  const std::string top = std::to_string(w.bits - 1);
  std::string text = "-- " + Describe(w) +
                     ".\nlibrary ieee;\nuse ieee.std_logic_1164.all;\nuse "
                     "ieee.numeric_std.all;\n\npackage h_q_pkg is\n"
                     "  constant H_Q_TAPS : natural := " +
                     std::to_string(w.q.size()) +
                     ";\n  constant H_Q_BITS : natural := " + std::to_string(w.bits) +
                     ";\n  constant H_Q_FRAC : natural := " + std::to_string(w.frac) +
                     ";\n  type h_q_array is array (0 to " + std::to_string(w.q.size() - 1) +
                     ") of signed(" + top + " downto 0);\n  constant H_Q : h_q_array := (\n";
  for (std::size_t i = 0; i < w.q.size(); ++i) {
    // The index is written out because VHDL does not take a one-element aggregate by position; "0
    // => ..." works for a single tap too. As in Verilog, the comma comes before the comment.
    text += "    " + std::to_string(i) + " => \"" + BinaryWord(w.q[i], w.bits) + "\"" +
            (i + 1 < w.q.size() ? "," : "") + "  -- " + std::to_string(w.q[i]) + "\n";
  }
  return text + "  );\nend package h_q_pkg;\n";
}

}  // namespace

std::optional<HardwareFormat> HardwareFormatNamed(std::string_view name) {
  // Names match exactly, letter case included; "HEX" gives nothing.
  if (name == "c-int") return HardwareFormat::CInt;
  if (name == "coe") return HardwareFormat::Coe;
  if (name == "hex") return HardwareFormat::Hex;
  if (name == "verilog") return HardwareFormat::Verilog;
  if (name == "vhdl") return HardwareFormat::Vhdl;
  return std::nullopt;
}

std::string HardwareText(HardwareFormat format, const QuantizedWords& words) {
  switch (format) {
    case HardwareFormat::CInt:
      return CInt(words);
    case HardwareFormat::Coe:
      return Coe(words);
    case HardwareFormat::Hex:
      return Hex(words);
    case HardwareFormat::Verilog:
      return Verilog(words);
    case HardwareFormat::Vhdl:
      return Vhdl(words);
  }
  // Reached only by a value that is none of the enumerators.
  return {};
}

Outcome WriteHardwareFile(const std::string& path, HardwareFormat format,
                          const QuantizedWords& words) {
  // The builders count on at least one tap: in Vhdl, size() - 1 would wrap round for none.
  // Refusing here also leaves the file at `path` untouched.
  if (words.q.empty()) return {Status::Unsupported, "係数が 0 個なので書き出せません。"};
  return SaveText(path, HardwareText(format, words));
}

}  // namespace io
