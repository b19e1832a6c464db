// The command line of tapwright-cli, parsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace cli {

enum class Command {
  Help,
  Version,
  Filter,
  Response,
  Info,
  Render,
  Readout,
  Design,
  Play,
  Import,
  Export,
  Analyze,
  Quantize,
  Spectrum
};

// The settings, as typed: the window's dialogs read and check them.
struct Settings {
  std::optional<std::string> fs;            // --fs HZ
  std::optional<int> mode;                  // --mode N: 0 to 7
  std::optional<std::string> freqYMax;      // --freq-ymax DB
  std::optional<std::string> freqYOffset;   // --freq-yoffset DB
  std::optional<std::string> coeffYMax;     // --coeff-ymax V
  std::optional<std::string> coeffXOffset;  // --coeff-xoffset N: 0..300

  bool AnyRange() const { return freqYMax || freqYOffset || coeffYMax || coeffXOffset; }
};

// Where the wave screen stands, as the scroll bar and the channel item set
// it; both need a WAV file.
struct WaveView {
  std::optional<int> start;    // --wave-start N: first sample of the window
  std::optional<int> channel;  // --channel 1|2 (2 needs a stereo file)
  bool fileScale = false;      // --wave-scale file: the file's own full scale
  std::optional<int> span;     // --wave-span N: samples the window shows
};

// The frequency screens' axis, as the zoom and 対数周波数軸 set it.
struct FreqView {
  std::optional<std::pair<double, double>> range;  // --freq-range LO,HI [Hz]
  bool log = false;                                // --log-freq
};

// design: the options as typed; RunDesign reads and checks them.
struct DesignArgs {
  std::string band;                   // BAND
  std::optional<std::string> taps;    // --taps N
  std::optional<std::string> edges;   // --edges F1[,F2...]
  std::optional<std::string> fs;      // --fs HZ
  std::optional<std::string> window;  // --window NAME
  std::optional<std::string> beta;    // --beta B
  std::optional<std::string> method;  // --method window|remez|ls
  std::optional<std::string> ripple;  // --ripple DB
  std::optional<std::string> atten;   // --atten DB
  std::optional<std::string> width;   // --width HZ: Kaiser's estimate
  std::optional<std::string> output;  // -o FILE; standard output without
  bool report = false;                // --report: what the design achieved, on stderr
};

// analyze: the options as typed; RunAnalyze reads and checks them.
struct AnalyzeArgs {
  std::string kind;                   // KIND: phase, delay, impulse, step, zeros, measure
  std::optional<std::string> fs;      // --fs HZ
  std::optional<std::string> points;  // --points N: 1..65536
  std::optional<std::string> band;    // --band BAND (measure)
  std::optional<std::string> edges;   // --edges F1,F2[,F3,F4] (measure)
  bool csv = false;                   // --csv
};

// The fixed-point options of quantize and filter, as typed; read and
// checked by ParseFixedArgs (cli/Fixed.h).
struct FixedArgs {
  std::optional<std::string> bits;      // --bits B
  std::optional<std::string> frac;      // --frac F
  std::optional<std::string> fixed;     // --fixed B,F (filter)
  std::optional<std::string> rounding;  // --round nearest|even|floor|zero
  std::optional<std::string> overflow;  // --overflow saturate|wrap
  std::optional<std::string> accBits;   // --acc-bits A (filter)
};

// spectrum: the options as typed; RunSpectrum reads and checks them (the
// channel is the wave view's).
struct SpectrumArgs {
  std::optional<int> nfft;              // --nfft N: a power of two, 64..65536
  std::optional<std::uint64_t> from;    // --from SAMPLE: the first frame
  std::optional<std::uint64_t> frames;  // --frames COUNT: 1 or more
  bool csv = false;                     // --csv
};

struct Options {
  Command command = Command::Help;
  std::optional<std::string> coeff;  // coefficient file
  std::optional<std::string> wave;   // WAV file read
  // render, readout: a coefficient file kept for comparison under --coeff's
  std::optional<std::string> refCoeff;
  std::string output;  // filter: the WAV written; render: the PNG or PDF
  Settings settings;
  WaveView waveView;
  FreqView freqView;  // render, readout
  int pointX = 0;     // readout: the client point
  int pointY = 0;
  int width = 640;  // render: the client area [pixels]
  int height = 520;
  bool print = false;  // render: the printed page as a PDF
  bool hz = false;     // response: each point's frequency [Hz] after its number
  DesignArgs design;
  // import and export: the file written (-o FILE; standard output without)
  // and export's --format (csv, c, matlab, python, json).
  std::optional<std::string> textOutput;
  std::optional<std::string> exportFormat;
  AnalyzeArgs analyze;
  FixedArgs fixed;
  SpectrumArgs spectrum;
  // play: the side (--input or --output; unset: the output when
  // coefficients are given) and where to begin [s].
  std::optional<bool> playOutput;
  bool playReference = false;  // play --ref: the reference's output
  double from = 0.0;
};

struct UsageError {
  std::string message;  // one line, without the program name
};

// argv[1] is the command, the rest its options and operands, read by one
// table of options: "--name VALUE" or "--name=VALUE", flags without a
// value, "--" before operands only; a command with a short option (design's
// -o) reads every "-x" as an option, the others read it as an operand (a
// negative client point, "-" for standard input or output).
std::variant<Options, UsageError> ParseOptions(int argc, char** argv);

// The usage text, ending with a line break.
const char* UsageText();

}  // namespace cli
