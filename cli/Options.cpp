/*
 * Turns the argument list into an Options value or one usage message, and holds the help text. Two
 * tables drive it: kCommands finds the command by its word, and kOptions says which commands take
 * an option and which handler stores its value. ParseOptions walks the arguments once, hands each
 * option to its handler and collects the rest as operands. TakeOperands runs last, since rules
 * between options can only be judged when the whole line has been seen. A handler reports a
 * problem by returning its message, and the first problem ends the parse.
 */
#include "cli/Options.h"

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace cli {

namespace {

constexpr int kMaxSide = 16384;  // a larger picture is surely a typing error

// Reads digits only: no sign, blank or decimal point. Nine digits give at most 999999999, which
// fits a 32-bit int, so the loop needs no overflow test. Leading zeros count towards the nine.
std::optional<int> ParseWholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "WxH" with both sides 1..kMaxSide.
bool ParseSize(std::string_view text, int& width, int& height) {
  // Splits at the first x, so 640x520 gives 640 and 520, while 1x2x3 fails because 2x3 is no whole
  // number. A missing side is an empty text and is refused too.
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto w = ParseWholeNumber(text.substr(0, x));
  const auto h = ParseWholeNumber(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide) return false;
  width = *w;
  height = *h;
  return true;
}

// A number of seconds: a plain decimal, 0 or more.
std::optional<double> ParseSeconds(const std::string& text) {
  // The loop lets through digits and at most one point, which keeps out what strtod would also
  // read: signs, exponents, hexadecimal, inf and nan. Both .5 and 5. are accepted.
  if (text.empty() || text.size() > 32) return std::nullopt;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  if (text == ".") return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod takes its decimal point from the C locale. If that were not a full stop, it would stop
  // early, and the end test refuses the text instead of cutting it short.
  if (end != text.c_str() + text.size() || !(value >= 0.0) || value > 1e9) return std::nullopt;
  return value;
}

// A whole number with an optional minus sign, as a client point is given.
std::optional<int> ParseCoordinate(std::string_view text) {
  // The sign is cut off before the digits are read, so a lone minus or --5 leaves no whole number
  // and is refused. The magnitude is at most 999999999, so negating it cannot overflow.
  const bool negative = !text.empty() && text.front() == '-';
  const auto magnitude = ParseWholeNumber(negative ? text.substr(1) : text);
  if (!magnitude) return std::nullopt;
  return negative ? -*magnitude : *magnitude;
}

// The length test must come first, as the subtraction would wrap round for a text shorter than the
// tail. Case counts: OUT.PNG does not end with .png.
bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

// One string literal, so the pointer stays valid for the whole run and must not be freed. The
// limits in it are written out by hand: one changed in a handler below, such as the 64 to 65536 of
// --nfft, has to be changed here too.
const char* UsageText() {
  return "Usage: tapwright-cli filter COEFF IN.wav OUT.wav\n"
         "       tapwright-cli filter COEFF IN.wav OUT.wav --fixed B,F [--round MODE]\n"
         "                            [--overflow saturate|wrap] [--acc-bits A]\n"
         "       tapwright-cli response [--hz [--fs HZ]] COEFF\n"
         "       tapwright-cli info [--coeff FILE] [--wave FILE] [SETTINGS]\n"
         "       tapwright-cli render [--coeff FILE [--ref-coeff FILE]] [--wave FILE] [SETTINGS]\n"
         "                            [--size WxH] [--freq-range LO,HI] [--log-freq]\n"
         "                            [--print] OUT.png|OUT.svg|OUT.pdf\n"
         "       tapwright-cli readout [--coeff FILE [--ref-coeff FILE]] [--wave FILE]\n"
         "                             [SETTINGS] [--freq-range LO,HI] [--log-freq] X Y\n"
         "       tapwright-cli design BAND --taps N --edges F1[,F2...] --fs HZ\n"
         "                            [--window NAME [--beta B]] [--method window|remez|ls]\n"
         "                            [--ripple DB --atten DB] [--report] [-o FILE]\n"
         "       tapwright-cli design BAND --window kaiser --atten DB --width HZ\n"
         "                            --edges F1[,F2] --fs HZ [-o FILE]\n"
         "       tapwright-cli play [--coeff FILE] [--ref-coeff FILE] --wave FILE\n"
         "                          [--input|--output|--ref] [--from SECONDS]\n"
         "       tapwright-cli import FILE [-o OUT]\n"
         "       tapwright-cli export --coeff FILE --format csv|c|matlab|python|json [-o OUT]\n"
         "       tapwright-cli export --coeff FILE --format c-int|coe|hex|verilog|vhdl\n"
         "                            --bits B --frac F [--round MODE]\n"
         "                            [--overflow saturate|wrap] [-o OUT]\n"
         "       tapwright-cli analyze phase|delay|impulse|step|zeros --coeff FILE\n"
         "                             [--ref-coeff FILE] [--fs HZ] [--points N] [--csv]\n"
         "       tapwright-cli analyze measure --coeff FILE [--ref-coeff FILE] --band BAND\n"
         "                             --edges F1,F2[,F3,F4] [--fs HZ]\n"
         "       tapwright-cli quantize --coeff FILE --bits B --frac F [--round MODE]\n"
         "                              [--overflow saturate|wrap]\n"
         "       tapwright-cli spectrum --wave FILE [--coeff FILE] [--channel 1|2]\n"
         "                              [--nfft N] [--from SAMPLE] [--frames COUNT] [--csv]\n"
         "       tapwright-cli --help | --version\n"
         "\n"
         "Runs the Tapwright window's own commands without a window: loads the\n"
         "coefficient file, reads the WAV file, applies the settings as their dialogs\n"
         "would, and paints, which computes the response and filters.\n"
         "\n"
         "  filter     writes the filtered signal as the window's \"Wave書き込み\" does;\n"
         "             --fixed B,F filters bit-true in fixed point: the taps quantised\n"
         "             as quantize does, the integer samples (8-bit: v - 128) multiplied\n"
         "             exactly, summed in order in an accumulator of A bits (default:\n"
         "             one that never overflows; --overflow: saturating after each\n"
         "             addition or wrapping), divided by 2^F with --round and held to\n"
         "             the file's range; float files are refused\n"
         "  response   prints 360 lines: point, gain [dB], phase [rad]; --hz adds each\n"
         "             point's frequency [Hz] at --fs HZ (default 22050) after the point\n"
         "  info       prints the workspace as name=value lines, and what the\n"
         "             coefficient file holds (where reading stopped, gains, symmetry)\n"
         "  render     paints the client area into a PNG (default 640x520) or, the\n"
         "             same paint, an SVG drawing, or with --print the printed page into\n"
         "             a one-page PDF; --size WxH paints a client area of that size,\n"
         "             drawn as the window draws it at min(W/640, H/520) times its size\n"
         "  readout    prints what the status bar shows with the mouse at client\n"
         "             point X Y (nothing outside the plots)\n"
         "             (render and readout: --ref-coeff FILE is loaded first and kept\n"
         "             for comparison, as \"比較用に保持\" keeps it, in grey under --coeff)\n"
         "  design     designs a filter as the window's \"フィルタ設計\" does and prints its\n"
         "             coefficient file (or writes it to FILE), one number per line.\n"
         "             BAND: lowpass, highpass, bandpass, bandstop. --edges: the cutoffs\n"
         "             (window method: 1 or 2) or both edges of each transition (remez,\n"
         "             ls: 2 or 4) [Hz]. --window: rectangular, hann, hamming (default),\n"
         "             blackman, kaiser (--beta, default 0). --width with --atten: Kaiser's\n"
         "             formulas choose beta and the tap count. --ripple and --atten [dB]:\n"
         "             the equiripple design weighs its bands by them and must meet them;\n"
         "             ls (least squares, odd tap counts) weighs its bands by them.\n"
         "             --report: taps=, beta= (Kaiser) and the figures of analyze measure\n"
         "             for the design's own bands, as name=value lines on stderr.\n"
         "  play       plays the input or, with --output (the default when --coeff is\n"
         "             given), the filtered signal that \"Wave書き込み\" would write, from\n"
         "             --from SECONDS on, to the end, on the sound server's default output;\n"
         "             --ref plays the output of --ref-coeff FILE, as \"参照の出力を再生\"\n"
         "  import     reads a coefficient file as other tools write it (CSV, MATLAB/Octave,\n"
         "             numpy .npy, C, Python, JSON) as the window's \"係数のインポート\" does\n"
         "             and prints its taps one %.9g per line (or writes them to OUT), or\n"
         "             says why it cannot\n"
         "  export     writes the coefficient file's taps in another tool's form, as the\n"
         "             window's \"係数のエクスポート\" does; c-int, coe, hex, verilog and\n"
         "             vhdl write the taps quantised as quantize prints them, for hardware\n"
         "  analyze    prints the textbook views of the taps as loaded, at f = k fs / (2N)\n"
         "             for k = 0..N (N: --points, default 512; fs: --fs, default 22050):\n"
         "             phase (f, gain [dB], wrapped and continuous phase [rad]), delay (f,\n"
         "             group and phase delay [samples]), impulse (n, h[n]), step (n, s[n]),\n"
         "             zeros (real and imaginary parts of the zeros of H(z)); measure: the\n"
         "             passband and stopband figures of BAND (lowpass, highpass, bandpass,\n"
         "             bandstop) between the transition edges, as name=value lines;\n"
         "             --ref-coeff FILE adds the reference's columns after the current\n"
         "             ones (ref_ names; nan where it has fewer rows) and measure's lines\n"
         "             with ref_ names after the current ones\n"
         "  quantize   prints the taps as B-bit integers with F fraction bits, one per\n"
         "             line (value: q / 2^F); B 2 to 32, F 0 to B - 1. --round: nearest\n"
         "             (ties away from zero, the default), even (ties to even), floor,\n"
         "             zero; --overflow: saturate (the default) or wrap\n"
         "  spectrum   prints the power spectrum of the input and, with --coeff, of the\n"
         "             output \"Wave書き込み\" would write, of --channel (default 1), by\n"
         "             Welch's method: Hann-windowed segments of N samples (--nfft, a\n"
         "             power of two from 64 to 65536, default 4096) every N/2, from\n"
         "             --from SAMPLE for --frames COUNT (default the whole file); lines of\n"
         "             f [Hz], input and output [dBFS], with --csv comma-separated under a\n"
         "             header line\n"
         "\n"
         "Settings, with the rules of the window's dialogs:\n"
         "  --mode N            display: 0 response, 1 coefficients, 2 input/output waves,\n"
         "                      3 continuous phase, 4 group delay, 5 impulse response,\n"
         "                      6 step response, 7 zeros, 8 spectrum, 9 spectrum of the\n"
         "                      wave screen's window\n"
         "  --fs HZ             sampling frequency; replaces the WAV file's rate\n"
         "  --freq-ymax DB      gain range of the response plot\n"
         "  --freq-yoffset DB   gain at the response plot's reference line\n"
         "  --coeff-ymax V      coefficient value at full height of the coefficient plot\n"
         "  --coeff-xoffset N   first coefficient shown, 0 to 300\n"
         "  --wave-start N      first sample of the wave screen's window (info, render,\n"
         "                      readout; held within the signal as the scroll bar holds it)\n"
         "  --channel 1|2       channel the wave screen shows (2: a stereo file)\n"
         "  --wave-scale today|file\n"
         "                      the wave screen's full height: today's scale of each\n"
         "                      format (10000 for 16-bit files) or the file's own full\n"
         "                      scale (32768 for 16-bit files, 1.0 for float files)\n"
         "  --wave-span N       samples the wave screen's window shows, 50 up to the whole\n"
         "                      signal (default 500; beyond 500 each column draws the\n"
         "                      least and greatest of its samples)\n"
         "  --freq-range LO,HI  frequency range of the response, phase and delay screens\n"
         "                      [Hz], within 0..fs/2 (render, readout; default the whole)\n"
         "  --log-freq          a logarithmic frequency axis on those screens (render,\n"
         "                      readout), at most three decades below HI\n"
         "\n"
         "Exit status: 0 done; 1 a file could not be read or written, a design\n"
         "cannot meet its bands, or no sound device could be opened; 2 usage\n"
         "error.\n";
}

namespace {

// Gives each command its own bit, so that a set of commands is one unsigned and membership a
// single AND. The shift is valid only while the command's number is below the width of unsigned.
constexpr unsigned Bit(Command command) { return 1u << static_cast<unsigned>(command); }
// The commands that set up a workspace from files and settings.
constexpr unsigned kWorkspace = Bit(Command::Info) | Bit(Command::Render) | Bit(Command::Readout);

using Problem = std::optional<std::string>;  // a usage message, or nothing wrong

struct CommandRow {
  std::string_view name;
  Command command;
  // A command of few options names itself when it refuses another option
  // ("'play' takes no option --fs"); the others call it unknown.
  bool fewOptions;
};

// Help and Version have no row, as ParseOptions handles --help and --version before it searches
// this table. A new command needs a row here, its bit in the kOptions rows it takes, and a case in
// TakeOperands.
constexpr CommandRow kCommands[] = {
    {"filter", Command::Filter, true},      {"response", Command::Response, true},
    {"info", Command::Info, false},         {"render", Command::Render, false},
    {"readout", Command::Readout, false},   {"design", Command::Design, false},
    {"play", Command::Play, true},          {"import", Command::Import, true},
    {"export", Command::Export, false},     {"analyze", Command::Analyze, false},
    {"quantize", Command::Quantize, false}, {"spectrum", Command::Spectrum, false},
};

// Takes an option's value into the options (a flag's value is empty), or
// says what is wrong with it.
using Take = Problem (*)(Options& options, const std::string& name, const std::string& value);

// One option as a set of commands sees it. The same name may stand in several rows with different
// handlers, provided that their command sets do not overlap: FindOption takes the first row that
// fits, so a later overlapping one would not be reached.
struct OptionRow {
  std::string_view name;  // "--coeff", or a short "-o"
  unsigned commands;      // Bit() of every command that takes it
  bool flag;              // takes no value
  Take take;
  // The refusal where a command that is not of few options does not take
  // it; empty for "unknown option NAME".
  std::string_view elsewhere = {};
};

template <std::optional<std::string> Settings::*Slot>
Problem SettingText(Options& options, const std::string&, const std::string& value) {
  // The text is stored unread, even when it is no number, and a repeated option replaces the
  // earlier value. The member pointer is a template argument, so one body serves several settings
  // and each instance still fits the plain function pointer Take.
  options.settings.*Slot = value;
  return std::nullopt;
}

template <std::optional<std::string> Options::*Slot>
Problem FileName(Options& options, const std::string&, const std::string& value) {
  // The last name given wins, and the file itself is not looked at during parsing.
  options.*Slot = value;
  return std::nullopt;
}

// design reads its values later, and each of them once.
template <std::optional<std::string> DesignArgs::*Slot>
Problem DesignText(Options& options, const std::string& name, const std::string& value) {
  // The slot doubles as the mark that the option was seen, so a second --taps is refused rather
  // than replacing the first. An empty value counts as given too.
  std::optional<std::string>& slot = options.design.*Slot;
  if (slot) return name + " given twice";
  slot = value;
  return std::nullopt;
}

// Works as DesignText does, on the values of analyze: text kept as given, a second one refused.
template <std::optional<std::string> AnalyzeArgs::*Slot>
Problem AnalyzeText(Options& options, const std::string& name, const std::string& value) {
  std::optional<std::string>& slot = options.analyze.*Slot;
  if (slot) return name + " given twice";
  slot = value;
  return std::nullopt;
}

// Keeps the fixed-point texts of quantize, export and filter. No range is checked here, so --bits
// 99 passes the option parser; it is ParseFixedArgs that turns such texts into numbers and refuses
// them.
template <std::optional<std::string> FixedArgs::*Slot>
Problem FixedText(Options& options, const std::string& name, const std::string& value) {
  std::optional<std::string>& slot = options.fixed.*Slot;
  if (slot) return name + " given twice";
  slot = value;
  return std::nullopt;
}

// Sets the flag of analyze alone; spectrum has its own row for --csv and its own field.
Problem TakeCsv(Options& options, const std::string&, const std::string&) {
  options.analyze.csv = true;
  return std::nullopt;
}

Problem TakeMode(Options& options, const std::string&, const std::string& value) {
  const auto mode = ParseWholeNumber(value);
  // The display dialog's three buttons, the five analysis screens and the
  // two spectrum screens: there is no other mode to pick.
  if (!mode || *mode > 9) return "--mode: give 0 to 9, not '" + value + "'";
  options.settings.mode = *mode;
  return std::nullopt;
}

Problem TakeWaveStart(Options& options, const std::string&, const std::string& value) {
  // Only the form is checked. Whether the sample lies within the signal cannot be known before the
  // file is read.
  const auto start = ParseWholeNumber(value);
  if (!start) return "--wave-start: give a sample number 0 or more, not '" + value + "'";
  options.waveView.start = *start;
  return std::nullopt;
}

Problem TakeWaveSpan(Options& options, const std::string&, const std::string& value) {
  const auto span = ParseWholeNumber(value);
  if (!span || *span < 50)
    return "--wave-span: give a sample count 50 or more, not '" + value + "'";
  options.waveView.span = *span;
  return std::nullopt;
}

Problem TakeChannel(Options& options, const std::string&, const std::string& value) {
  // Compares the text itself, so 01 is refused though it is a number. The field serves the wave
  // screen's commands and spectrum alike.
  if (value != "1" && value != "2") return "--channel: give 1 or 2, not '" + value + "'";
  options.waveView.channel = value == "1" ? 1 : 2;
  return std::nullopt;
}

Problem TakeWaveScale(Options& options, const std::string&, const std::string& value) {
  if (value != "today" && value != "file") {
    return "--wave-scale: give today or file, not '" + value + "'";
  }
  options.waveView.fileScale = value == "file";
  return std::nullopt;
}

// "LO,HI": two decimal frequencies [Hz], 0 <= LO < HI; the Nyquist
// frequency is checked once the workspace has its sampling frequency.
Problem TakeFreqRange(Options& options, const std::string&, const std::string& value) {
  const std::string problem =
      "--freq-range: give LO,HI in Hz with 0 <= LO < HI, not '" + value + "'";
  // For 300,3400 the parts are 300 and 3400. Only the first comma splits, so 1,2,3 leaves 2,3 as
  // the second part, where strtod stops at the comma and the end test refuses it.
  const auto comma = value.find(',');
  if (comma == std::string::npos || value.size() > 64) return problem;
  const std::string lo = value.substr(0, comma), hi = value.substr(comma + 1);
  char* end = nullptr;
  // Unlike ParseSeconds this lets strtod read an exponent, so 2e3 is accepted as 2000. The
  // separate test for an empty text is needed because strtod then stops where it started, which is
  // also the end and would look like a full read.
  const double l = std::strtod(lo.c_str(), &end);
  if (lo.empty() || end != lo.c_str() + lo.size()) return problem;
  const double h = std::strtod(hi.c_str(), &end);
  if (hi.empty() || end != hi.c_str() + hi.size()) return problem;
  // The negated comparisons also catch nan, for which a comparison is false. An infinite LO fails
  // the order test, so isfinite has only HI to check. Equal limits such as 100,100 are refused.
  if (!(l >= 0.0) || !(l < h) || !std::isfinite(h)) return problem;
  options.freqView.range = std::make_pair(l, h);
  return std::nullopt;
}

Problem TakeLogFreq(Options& options, const std::string&, const std::string&) {
  options.freqView.log = true;
  return std::nullopt;
}

Problem TakeSize(Options& options, const std::string&, const std::string& value) {
  // ParseSize writes into the options only when both sides pass, so a refused text leaves width
  // and height as they were.
  if (!ParseSize(value, options.width, options.height)) {
    return "--size: give WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide) + ", not '" + value +
           "'";
  }
  return std::nullopt;
}

Problem TakePrint(Options& options, const std::string&, const std::string&) {
  options.print = true;
  return std::nullopt;
}

Problem TakeHz(Options& options, const std::string&, const std::string&) {
  options.hz = true;
  return std::nullopt;
}

Problem TakeReport(Options& options, const std::string&, const std::string&) {
  options.design.report = true;
  return std::nullopt;
}

// --input, --output or --ref: the side play plays.
Problem TakeSide(Options& options, const std::string& name, const std::string&) {
  // Two fields hold the three choices: playReference for --ref, and playOutput with false for
  // --input, true for --output and nothing when neither was given. The empty state matters, as it
  // leaves the default open.
  const bool reference = name == "--ref";
  const bool output = name == "--output";
  // Refuses a different side but not the same one again. With --input then --output, playOutput
  // holds false while output is true, so the message is returned; --output twice compares true
  // with true and passes.
  if ((options.playReference && !reference) || (reference && options.playOutput) ||
      (options.playOutput && *options.playOutput != output)) {
    return "give one of --input, --output and --ref";
  }
  if (reference) {
    options.playReference = true;
  } else {
    options.playOutput = output;
  }
  return std::nullopt;
}

Problem TakeFrom(Options& options, const std::string&, const std::string& value) {
  // Seconds for play, fractions allowed; the --from of spectrum goes through TakeFromSample and
  // counts samples.
  const auto seconds = ParseSeconds(value);
  if (!seconds) return "--from: give the seconds, as 0 or more, not '" + value + "'";
  options.from = *seconds;
  return std::nullopt;
}

// A count of frames or a frame number: up to 19 digits.
std::optional<std::uint64_t> ParseFrames(std::string_view text) {
  // Nineteen digits give at most 9999999999999999999, below the 18446744073709551615 that 64 bits
  // hold, so the value cannot wrap. The nine digits of ParseWholeNumber would be too few for a
  // very long recording.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

Problem TakeNfft(Options& options, const std::string&, const std::string& value) {
  const auto n = ParseWholeNumber(value);
  // A power of two has a single bit set, so n AND n - 1 is 0: 4096 and 4095 share no bit, while 96
  // and 95 share 64 and 96 is refused. The range test keeps out 0, which would pass the bit test.
  if (!n || *n < 64 || *n > 65536 || (*n & (*n - 1)) != 0) {
    return "--nfft: give a power of two from 64 to 65536, not '" + value + "'";
  }
  options.spectrum.nfft = *n;
  return std::nullopt;
}

Problem TakeFromSample(Options& options, const std::string&, const std::string& value) {
  const auto from = ParseFrames(value);
  if (!from) return "--from: give a sample number 0 or more, not '" + value + "'";
  options.spectrum.from = *from;
  return std::nullopt;
}

Problem TakeFrames(Options& options, const std::string&, const std::string& value) {
  const auto frames = ParseFrames(value);
  // Zero is refused rather than read as the whole file; for that the option is left out.
  if (!frames || *frames == 0) return "--frames: give a count 1 or more, not '" + value + "'";
  options.spectrum.frames = *frames;
  return std::nullopt;
}

Problem TakeSpectrumCsv(Options& options, const std::string&, const std::string&) {
  options.spectrum.csv = true;
  return std::nullopt;
}

constexpr unsigned kPlay = Bit(Command::Play);
constexpr unsigned kDesign = Bit(Command::Design);
constexpr unsigned kImport = Bit(Command::Import);
constexpr unsigned kExport = Bit(Command::Export);
constexpr unsigned kAnalyze = Bit(Command::Analyze);
constexpr unsigned kQuantize = Bit(Command::Quantize);
constexpr unsigned kFilter = Bit(Command::Filter);
constexpr unsigned kSpectrum = Bit(Command::Spectrum);

Problem TakeTextOutput(Options& options, const std::string& name, const std::string& value) {
  // Serves import and export; the -o of design has its own row and slot.
  if (options.textOutput) return name + " given twice";
  options.textOutput = value;
  return std::nullopt;
}

// The forms of the taps as they are, then those of the quantised taps.
bool IsHardwareFormat(std::string_view value) {
  // Shared by TakeExportFormat, which accepts these names, and TakeOperands, which demands --bits
  // and --frac for them. A new hardware format must be added here to get both, and to the messages
  // that list the formats.
  return value == "c-int" || value == "coe" || value == "hex" || value == "verilog" ||
         value == "vhdl";
}

Problem TakeExportFormat(Options& options, const std::string&, const std::string& value) {
  if (value != "csv" && value != "c" && value != "matlab" && value != "python" && value != "json" &&
      !IsHardwareFormat(value)) {
    return "--format: give csv, c, matlab, python, json, c-int, coe, hex, verilog or vhdl, not '" +
           value + "'";
  }
  options.exportFormat = value;
  return std::nullopt;
}

// Rows of the same name must keep their commands apart: --from has one row for play, read as
// seconds, and one for spectrum, read as a sample number. The handler of a flag gets an empty
// value and must not rely on it. Only --print has a refusal of its own, so info --print answers
// that it belongs to render.
constexpr OptionRow kOptions[] = {
    {"--coeff", kWorkspace | kPlay | kExport | kAnalyze | kQuantize | kSpectrum, false,
     FileName<&Options::coeff>},
    {"--wave", kWorkspace | kPlay | kSpectrum, false, FileName<&Options::wave>},
    {"--ref-coeff", Bit(Command::Render) | Bit(Command::Readout) | kPlay | kAnalyze, false,
     FileName<&Options::refCoeff>},
    {"--fs", kWorkspace | Bit(Command::Response), false, SettingText<&Settings::fs>},
    {"--mode", kWorkspace, false, TakeMode},
    {"--freq-ymax", kWorkspace, false, SettingText<&Settings::freqYMax>},
    {"--freq-yoffset", kWorkspace, false, SettingText<&Settings::freqYOffset>},
    {"--coeff-ymax", kWorkspace, false, SettingText<&Settings::coeffYMax>},
    {"--coeff-xoffset", kWorkspace, false, SettingText<&Settings::coeffXOffset>},
    {"--wave-start", kWorkspace, false, TakeWaveStart},
    {"--channel", kWorkspace | kSpectrum, false, TakeChannel},
    {"--wave-scale", kWorkspace, false, TakeWaveScale},
    {"--wave-span", kWorkspace, false, TakeWaveSpan},
    {"--size", Bit(Command::Render), false, TakeSize},
    {"--freq-range", Bit(Command::Render) | Bit(Command::Readout), false, TakeFreqRange},
    {"--log-freq", Bit(Command::Render) | Bit(Command::Readout), true, TakeLogFreq},
    {"--print", Bit(Command::Render), true, TakePrint, "--print belongs to render"},
    {"--hz", Bit(Command::Response), true, TakeHz},
    {"--input", kPlay, true, TakeSide},
    {"--output", kPlay, true, TakeSide},
    {"--ref", kPlay, true, TakeSide},
    {"--from", kPlay, false, TakeFrom},
    {"--taps", kDesign, false, DesignText<&DesignArgs::taps>},
    {"--edges", kDesign, false, DesignText<&DesignArgs::edges>},
    {"--fs", kDesign, false, DesignText<&DesignArgs::fs>},
    {"--window", kDesign, false, DesignText<&DesignArgs::window>},
    {"--beta", kDesign, false, DesignText<&DesignArgs::beta>},
    {"--method", kDesign, false, DesignText<&DesignArgs::method>},
    {"--ripple", kDesign, false, DesignText<&DesignArgs::ripple>},
    {"--atten", kDesign, false, DesignText<&DesignArgs::atten>},
    {"--width", kDesign, false, DesignText<&DesignArgs::width>},
    {"-o", kDesign, false, DesignText<&DesignArgs::output>},
    {"--report", kDesign, true, TakeReport},
    {"-o", kImport | kExport, false, TakeTextOutput},
    {"--format", kExport, false, TakeExportFormat},
    {"--fs", kAnalyze, false, AnalyzeText<&AnalyzeArgs::fs>},
    {"--points", kAnalyze, false, AnalyzeText<&AnalyzeArgs::points>},
    {"--band", kAnalyze, false, AnalyzeText<&AnalyzeArgs::band>},
    {"--edges", kAnalyze, false, AnalyzeText<&AnalyzeArgs::edges>},
    {"--csv", kAnalyze, true, TakeCsv},
    {"--bits", kQuantize | kExport, false, FixedText<&FixedArgs::bits>},
    {"--frac", kQuantize | kExport, false, FixedText<&FixedArgs::frac>},
    {"--fixed", kFilter, false, FixedText<&FixedArgs::fixed>},
    {"--round", kQuantize | kFilter | kExport, false, FixedText<&FixedArgs::rounding>},
    {"--overflow", kQuantize | kFilter | kExport, false, FixedText<&FixedArgs::overflow>},
    {"--acc-bits", kFilter, false, FixedText<&FixedArgs::accBits>},
    {"--nfft", kSpectrum, false, TakeNfft},
    {"--from", kSpectrum, false, TakeFromSample},
    {"--frames", kSpectrum, false, TakeFrames},
    {"--csv", kSpectrum, true, TakeSpectrumCsv},
};

const OptionRow* FindOption(std::string_view name, Command command) {
  for (const OptionRow& row : kOptions) {
    // Name and command must both fit: for design, --fs passes over the first --fs row, whose set
    // lacks design, and stops at the one that stores into DesignArgs. The name has to match in
    // full, so abbreviations are not found.
    if (row.name == name && (row.commands & Bit(command)) != 0) return &row;
  }
  return nullptr;
}

bool TakesShortOptions(Command command) {
  for (const OptionRow& row : kOptions) {
    // Asks the table instead of keeping a list, so a new short option counts by itself. The -o
    // rows make this true for design, import and export and false for the other commands.
    if (row.name.substr(0, 2) != "--" && (row.commands & Bit(command)) != 0) return true;
  }
  return false;
}

// The refusal of an option that `command` does not take.
std::string Refusal(const CommandRow& command, const std::string& name) {
  // This comes before a row's own text is looked at, so play --print says that play takes no
  // option --print, not that it belongs to render.
  if (command.fewOptions) return "'" + std::string(command.name) + "' takes no option " + name;
  for (const OptionRow& row : kOptions) {
    // A name that other commands know but that has no such text is reported as unknown, just like
    // a misspelt one.
    if (row.name == name && !row.elsewhere.empty()) return std::string(row.elsewhere);
  }
  return "unknown option " + name;
}

// The operands each command needs, after its options.
Problem TakeOperands(Options& options, const std::vector<std::string>& operands) {
  // Each case checks the number of operands before it indexes them, then tests what the command
  // cannot do without. A case that ends with break goes on to the rules after the switch, which
  // are shared.
  switch (options.command) {
    case Command::Filter:
      if (operands.size() != 3) return "filter needs COEFF IN.wav OUT.wav";
      options.coeff = operands[0];
      options.wave = operands[1];
      options.output = operands[2];
      // filter has no --bits or --frac row, so its number format can come only from --fixed;
      // without one, a rounding or overflow rule has nothing to act on.
      if (!options.fixed.fixed &&
          (options.fixed.rounding || options.fixed.overflow || options.fixed.accBits)) {
        return "--round, --overflow and --acc-bits need --fixed B,F";
      }
      break;
    case Command::Response:
      if (operands.size() != 1) return "response needs COEFF";
      // The sampling frequency changes no gain or phase: only the frequencies.
      if (options.settings.fs && !options.hz) return "--fs with response needs --hz";
      options.coeff = operands[0];
      break;
    case Command::Info:
      if (!operands.empty()) return "info takes no operand '" + operands[0] + "'";
      break;
    case Command::Render:
      if (operands.size() != 1) return "render needs one OUT.png or OUT.pdf";
      options.output = operands[0];
      // With --print the ending must be .pdf; without it .png or .svg will do. The conditional
      // binds more loosely than the AND, so its second branch means neither of the two endings.
      if (options.print ? !EndsWith(options.output, ".pdf")
                        : !EndsWith(options.output, ".png") && !EndsWith(options.output, ".svg")) {
        return options.print ? "render --print writes a .pdf file"
                             : "render writes a .png or .svg file (or a .pdf with --print)";
      }
      break;
    case Command::Readout: {
      if (operands.size() != 2) return "readout needs the client point X Y";
      // Negative values are allowed, and -5 arrives here as an operand because readout has no
      // short options.
      const auto x = ParseCoordinate(operands[0]);
      const auto y = ParseCoordinate(operands[1]);
      if (!x || !y) {
        return "readout: X and Y are whole numbers, not '" + operands[0] + " " + operands[1] + "'";
      }
      options.pointX = *x;
      options.pointY = *y;
      break;
    }
    case Command::Design:
      if (operands.size() != 1) return "design needs one BAND";
      // Any word is taken as the band at this stage, and the other design values are still
      // unchecked text too.
      options.design.band = operands[0];
      break;
    case Command::Play:
      if (!operands.empty()) return "play takes no operand '" + operands[0] + "'";
      if (!options.wave) return "play needs --wave FILE";
      // Without a side option playOutput is empty and counts as false here, so play with --wave
      // alone passes. Only an explicit --output insists on a filter.
      if (options.playOutput.value_or(false) && !options.coeff) {
        return "play --output needs --coeff FILE";
      }
      // A reference without --coeff is allowed for play, which is why the case returns early
      // below: the rule after the switch would refuse it.
      if (options.playReference && !options.refCoeff) return "play --ref needs --ref-coeff FILE";
      // The reference alone: it is also the current filter.
      if (options.refCoeff && !options.coeff) return std::nullopt;
      break;
    case Command::Import:
      if (operands.size() != 1) return "import needs one FILE";
      options.coeff = operands[0];
      break;
    case Command::Export:
      if (!operands.empty()) return "export takes no operand '" + operands[0] + "'";
      if (!options.coeff) return "export needs --coeff FILE";
      if (!options.exportFormat) {
        return "export needs --format csv|c|matlab|python|json|c-int|coe|hex|verilog|vhdl";
      }
      // A hardware format needs both numbers, while the other formats refuse all the fixed-point
      // options. So hex without --frac is an error, and so is csv with --round alone.
      if (IsHardwareFormat(*options.exportFormat)) {
        if (!options.fixed.bits || !options.fixed.frac) {
          return "export --format " + *options.exportFormat + " needs --bits B --frac F";
        }
      } else if (options.fixed.bits || options.fixed.frac || options.fixed.rounding ||
                 options.fixed.overflow) {
        return "--bits, --frac, --round and --overflow belong to the formats c-int, coe, hex, "
               "verilog and vhdl";
      }
      break;
    case Command::Analyze:
      if (operands.size() != 1) return "analyze needs one KIND";
      options.analyze.kind = operands[0];
      if (!options.coeff) return "analyze needs --coeff FILE";
      break;
    case Command::Quantize:
      if (!operands.empty()) return "quantize takes no operand '" + operands[0] + "'";
      if (!options.coeff) return "quantize needs --coeff FILE";
      // Without this test ParseFixedArgs would complain about an empty text instead of naming the
      // missing options.
      if (!options.fixed.bits || !options.fixed.frac) return "quantize needs --bits B --frac F";
      break;
    case Command::Spectrum:
      if (!operands.empty()) return "spectrum takes no operand '" + operands[0] + "'";
      if (!options.wave) return "spectrum needs --wave FILE";
      break;
    // ParseOptions returns as soon as it meets either request, so neither gets this far.
    case Command::Help:
    case Command::Version:
      break;
  }
  // These last rules need the whole command line, as options may come in any order. Play with a
  // reference alone has already returned and is not held to this one.
  if (options.refCoeff && !options.coeff) return "--ref-coeff needs --coeff FILE";
  if ((options.waveView.start || options.waveView.channel) && !options.wave) {
    return "--wave-start and --channel need --wave";
  }
  if (options.waveView.span && !options.wave) return "--wave-span needs --wave";
  return std::nullopt;
}

}  // namespace

// Gives the options or the first problem found, in the order of the arguments; the rules of
// TakeOperands come after them. It prints nothing and leaves that to the caller.
std::variant<Options, UsageError> ParseOptions(int argc, char** argv) {
  Options options;
  if (argc < 2) return UsageError{"no command given"};

  // The command must come first: apart from the requests for help and version, an option placed
  // before it is looked up as a command and refused.
  const std::string_view word = argv[1];
  if (word == "--help" || word == "-h") {
    options.command = Command::Help;
    return options;
  }
  if (word == "--version") {
    options.command = Command::Version;
    return options;
  }
  const CommandRow* command = nullptr;
  for (const CommandRow& row : kCommands) {
    if (row.name == word) command = &row;
  }
  if (!command) return UsageError{"unknown command '" + std::string(word) + "'"};
  options.command = command->command;
  // Decides how a single dash is read. readout takes no short option, so its -5 stays a
  // coordinate; design does, so there -x is refused as an unknown option.
  const bool shortOptions = TakesShortOptions(command->command);

  std::vector<std::string> operands;
  bool onlyOperands = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone - is too short to be an option and stays an operand, so filter can name standard
    // input or output with it. Two dashes mark an option until -- has been seen; a single dash
    // does so only where the command has short options.
    const bool option =
        !onlyOperands && arg.size() >= 2 && arg[0] == '-' && (arg[1] == '-' || shortOptions);
    if (!option) {
      operands.emplace_back(arg);
      continue;
    }
    // The -- itself is dropped and what follows is taken as operands, so import -- --taps.txt
    // names the file --taps.txt.
    if (arg == "--") {
      onlyOperands = true;
      continue;
    }
    // Help wins over what follows but not over an earlier mistake, which has already returned.
    // Where an option is waiting for its value, --help is taken as that value and does not reach
    // this test.
    if (arg == "--help") {
      options.command = Command::Help;
      return options;
    }
    // --name VALUE, --name=VALUE, -o VALUE
    std::string name(arg);
    std::optional<std::string> inlineValue;
    // Only the long form splits at =, and at the first one: --wave=a=b.wav gives --wave and
    // a=b.wav. -o=x stays whole, matches no row and is refused. arg still refers to argv, so
    // cutting name short does not touch it.
    if (const auto eq = name.find('='); eq != std::string::npos && arg[1] == '-') {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    const OptionRow* row = FindOption(name, command->command);
    if (!row) return UsageError{Refusal(*command, name)};
    std::string value;
    // A flag leaves the next argument alone, so in render --log-freq OUT.png the name stays an
    // operand. Even --print= is refused, because inlineValue is then present though empty.
    if (row->flag) {
      if (inlineValue) return UsageError{name + " takes no value"};
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like, so --freq-yoffset -20 works. The
      // increment keeps the loop from reading the value again as an operand.
      value = argv[++i];
    } else {
      return UsageError{name + " needs a value"};
    }
    // The condition holds when the handler returned a message. options may be half filled by then,
    // which does not matter as only the error is returned.
    if (Problem problem = row->take(options, name, value)) return UsageError{*problem};
  }
  // Operands are judged only now, so a wrong option is reported before a missing file name.
  if (Problem problem = TakeOperands(options, operands)) return UsageError{*problem};
  return options;
}

}  // namespace cli
