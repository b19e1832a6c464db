#include "cli/Options.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace cli {

namespace {

constexpr int kMaxSide = 16384;  // a larger picture is surely a typing error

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
  if (end != text.c_str() + text.size() || !(value >= 0.0) || value > 1e9) return std::nullopt;
  return value;
}

// A whole number with an optional minus sign, as a client point is given.
std::optional<int> ParseCoordinate(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const auto magnitude = ParseWholeNumber(negative ? text.substr(1) : text);
  if (!magnitude) return std::nullopt;
  return negative ? -*magnitude : *magnitude;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

const char* UsageText() {
  return "Usage: tapwright-cli filter COEFF IN.wav OUT.wav\n"
         "       tapwright-cli response COEFF\n"
         "       tapwright-cli info [--coeff FILE] [--wave FILE] [SETTINGS]\n"
         "       tapwright-cli render [--coeff FILE] [--wave FILE] [SETTINGS] [--size WxH]\n"
         "                            [--print] OUT.png|OUT.pdf\n"
         "       tapwright-cli readout [--coeff FILE] [--wave FILE] [SETTINGS] X Y\n"
         "       tapwright-cli design BAND --taps N --edges F1[,F2...] --fs HZ\n"
         "                            [--window NAME [--beta B]] [--method window|remez]\n"
         "                            [--ripple DB --atten DB] [-o FILE]\n"
         "       tapwright-cli design BAND --window kaiser --atten DB --width HZ\n"
         "                            --edges F1[,F2] --fs HZ [-o FILE]\n"
         "       tapwright-cli play [--coeff FILE] --wave FILE [--input|--output]\n"
         "                          [--from SECONDS]\n"
         "       tapwright-cli --help | --version\n"
         "\n"
         "Runs the Tapwright window's own commands without a window: loads the\n"
         "coefficient file, reads the WAV file, applies the settings as their dialogs\n"
         "would, and paints, which computes the response and filters.\n"
         "\n"
         "  filter     writes the filtered signal as the window's \"Wave書き込み\" does\n"
         "  response   prints 360 lines: point, gain [dB], phase [rad]\n"
         "  info       prints the workspace as name=value lines, and what the\n"
         "             coefficient file holds (where reading stopped, gains, symmetry)\n"
         "  render     paints the client area into a PNG (default 640x520), or with\n"
         "             --print the printed page into a one-page PDF\n"
         "  readout    prints what the status bar shows with the mouse at client\n"
         "             point X Y (nothing outside the plots)\n"
         "  design     designs a filter as the window's \"フィルタ設計\" does and prints its\n"
         "             coefficient file (or writes it to FILE), one number per line.\n"
         "             BAND: lowpass, highpass, bandpass, bandstop. --edges: the cutoffs\n"
         "             (window method: 1 or 2) or both edges of each transition (remez:\n"
         "             2 or 4) [Hz]. --window: rectangular, hann, hamming (default),\n"
         "             blackman, kaiser (--beta, default 0). --width with --atten: Kaiser's\n"
         "             formulas choose beta and the tap count. --ripple and --atten [dB]:\n"
         "             the equiripple design weighs its bands by them and must meet them.\n"
         "  play       plays the input or, with --output (the default when --coeff is\n"
         "             given), the filtered signal that \"Wave書き込み\" would write, from\n"
         "             --from SECONDS on, to the end, on the sound server's default output\n"
         "\n"
         "Settings, with the rules of the window's dialogs:\n"
         "  --mode N            display: 0 response, 1 coefficients, 2 input/output waves\n"
         "  --fs HZ             sampling frequency; replaces the WAV file's rate\n"
         "  --freq-ymax DB      gain range of the response plot\n"
         "  --freq-yoffset DB   gain at the response plot's reference line\n"
         "  --coeff-ymax V      coefficient value at full height of the coefficient plot\n"
         "  --coeff-xoffset N   first coefficient shown, 0 to 300\n"
         "  --wave-start N      first sample of the wave screen's window (info, render,\n"
         "                      readout; held within the signal as the scroll bar holds it)\n"
         "  --channel 1|2       channel the wave screen shows (2: a stereo file)\n"
         "\n"
         "Exit status: 0 done; 1 a file could not be read or written, a design\n"
         "cannot meet its bands, or no sound device could be opened; 2 usage\n"
         "error.\n";
}

std::variant<Options, UsageError> ParseOptions(int argc, char** argv) {
  Options options;
  if (argc < 2) return UsageError{"no command given"};

  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h") {
    options.command = Command::Help;
    return options;
  }
  if (command == "--version") {
    options.command = Command::Version;
    return options;
  }
  if (command == "filter") {
    options.command = Command::Filter;
  } else if (command == "response") {
    options.command = Command::Response;
  } else if (command == "info") {
    options.command = Command::Info;
  } else if (command == "render") {
    options.command = Command::Render;
  } else if (command == "readout") {
    options.command = Command::Readout;
  } else if (command == "design") {
    return ParseDesignOptions(argc, argv);
  } else if (command == "play") {
    options.command = Command::Play;
  } else {
    return UsageError{"unknown command '" + std::string(command) + "'"};
  }
  const bool takesOptions = options.command == Command::Info ||
                            options.command == Command::Render ||
                            options.command == Command::Readout || options.command == Command::Play;
  const bool play = options.command == Command::Play;

  std::vector<std::string> operands;
  bool onlyOperands = false;
  for (int i = 2; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (onlyOperands || arg.size() < 2 || arg.substr(0, 2) != "--") {
      operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyOperands = true;
      continue;
    }
    if (arg == "--help") {
      options.command = Command::Help;
      return options;
    }
    // --name VALUE or --name=VALUE
    std::string name(arg);
    std::optional<std::string> inlineValue;
    if (const auto eq = name.find('='); eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    if (!takesOptions) return UsageError{"'" + std::string(command) + "' takes no option " + name};
    if (name == "--input" || name == "--output") {
      if (!play) return UsageError{"unknown option " + name};
      if (inlineValue) return UsageError{name + " takes no value"};
      if (options.playOutput && *options.playOutput != (name == "--output")) {
        return UsageError{"give --input or --output, not both"};
      }
      options.playOutput = name == "--output";
      continue;
    }
    if (play && name != "--coeff" && name != "--wave" && name != "--from") {
      return UsageError{"'play' takes no option " + name};
    }
    if (name == "--print") {
      if (inlineValue) return UsageError{"--print takes no value"};
      if (options.command != Command::Render) return UsageError{"--print belongs to render"};
      options.print = true;
      continue;
    }
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return UsageError{name + " needs a value"};
    }
    Settings& s = options.settings;
    if (name == "--coeff") {
      options.coeff = value;
    } else if (name == "--wave") {
      options.wave = value;
    } else if (name == "--fs") {
      s.fs = value;
    } else if (name == "--mode") {
      const auto mode = ParseWholeNumber(value);
      // The display dialog has three buttons: there is no other mode to pick.
      if (!mode || *mode > 2) return UsageError{"--mode: give 0, 1 or 2, not '" + value + "'"};
      s.mode = *mode;
    } else if (name == "--freq-ymax") {
      s.freqYMax = value;
    } else if (name == "--freq-yoffset") {
      s.freqYOffset = value;
    } else if (name == "--coeff-ymax") {
      s.coeffYMax = value;
    } else if (name == "--coeff-xoffset") {
      s.coeffXOffset = value;
    } else if (name == "--from" && play) {
      const auto seconds = ParseSeconds(value);
      if (!seconds) {
        return UsageError{"--from: give the seconds, as 0 or more, not '" + value + "'"};
      }
      options.from = *seconds;
    } else if (name == "--wave-start") {
      const auto start = ParseWholeNumber(value);
      if (!start)
        return UsageError{"--wave-start: give a sample number 0 or more, not '" + value + "'"};
      options.waveView.start = *start;
    } else if (name == "--channel") {
      if (value != "1" && value != "2")
        return UsageError{"--channel: give 1 or 2, not '" + value + "'"};
      options.waveView.channel = value == "1" ? 1 : 2;
    } else if (name == "--size" && options.command == Command::Render) {
      if (!ParseSize(value, options.width, options.height)) {
        return UsageError{"--size: give WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide) +
                          ", not '" + value + "'"};
      }
    } else {
      return UsageError{"unknown option " + name};
    }
  }

  switch (options.command) {
    case Command::Filter:
      if (operands.size() != 3) return UsageError{"filter needs COEFF IN.wav OUT.wav"};
      options.coeff = operands[0];
      options.wave = operands[1];
      options.output = operands[2];
      break;
    case Command::Response:
      if (operands.size() != 1) return UsageError{"response needs COEFF"};
      options.coeff = operands[0];
      break;
    case Command::Info:
      if (!operands.empty()) return UsageError{"info takes no operand '" + operands[0] + "'"};
      break;
    case Command::Render:
      if (operands.size() != 1) return UsageError{"render needs one OUT.png or OUT.pdf"};
      options.output = operands[0];
      if (options.print ? !EndsWith(options.output, ".pdf") : !EndsWith(options.output, ".png")) {
        return UsageError{options.print ? "render --print writes a .pdf file"
                                        : "render writes a .png file (or a .pdf with --print)"};
      }
      break;
    case Command::Readout: {
      if (operands.size() != 2) return UsageError{"readout needs the client point X Y"};
      const auto x = ParseCoordinate(operands[0]);
      const auto y = ParseCoordinate(operands[1]);
      if (!x || !y) {
        return UsageError{"readout: X and Y are whole numbers, not '" + operands[0] + " " +
                          operands[1] + "'"};
      }
      options.pointX = *x;
      options.pointY = *y;
      break;
    }
    case Command::Play:
      if (!operands.empty()) return UsageError{"play takes no operand '" + operands[0] + "'"};
      if (!options.wave) return UsageError{"play needs --wave FILE"};
      if (options.playOutput.value_or(false) && !options.coeff) {
        return UsageError{"play --output needs --coeff FILE"};
      }
      break;
    default:
      break;
  }
  if ((options.waveView.start || options.waveView.channel) && !options.wave) {
    return UsageError{"--wave-start and --channel need --wave"};
  }
  return options;
}

}  // namespace cli
