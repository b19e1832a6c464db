// Quantised taps (B-bit two's-complement integers q[n] with F fraction
// bits, value q[n] / 2^F) written for hardware:
//
// - c-int:   a C header: "static const int16_t h_q[N]" (int32_t for B > 16)
//            with the Q format in a comment and as macros;
// - coe:     a Xilinx coefficient file, "radix=10;" and "coefdata=...;";
// - hex:     one two's-complement word per line, ceil(B / 4) hexadecimal
//            digits, nothing else ($readmemh reads it);
// - verilog: the taps as one packed localparam H_Q of N B-bit words, tap n
//            in bits [n*B +: B], beside H_Q_TAPS, H_Q_BITS and H_Q_FRAC; it
//            is `include'd inside a module (Icarus Verilog 11 takes a packed
//            vector but not an unpacked parameter array);
// - vhdl:    a package h_q_pkg with the constant array H_Q of signed(B-1
//            downto 0), tap n at index n.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "io/Outcome.h"

namespace io {

enum class HardwareFormat { CInt, Coe, Hex, Verilog, Vhdl };

// The format of a name on the command line: c-int, coe, hex, verilog, vhdl.
std::optional<HardwareFormat> HardwareFormatNamed(std::string_view name);

struct QuantizedWords {
  std::span<const std::int64_t> q;  // each within [-2^(bits-1), 2^(bits-1) - 1]
  int bits = 16;                    // B: 2..32
  int frac = 15;                    // F: 0..B-1
};

// The text of the file; at least one tap.
std::string HardwareText(HardwareFormat format, const QuantizedWords& words);

// Writes the file at `path` through SaveFile, as WriteExportFile does.
Outcome WriteHardwareFile(const std::string& path, HardwareFormat format,
                          const QuantizedWords& words);

}  // namespace io
