// The command line's one table of options, read in this process: every
// refusal with its exact message, and what the accepted lines set.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/Options.h"

namespace {

// Turns a list of arguments into the argc and argv that a main function would receive, and returns
// either the options or the error. The list is taken by value because argv needs writable char
// pointers, and these point straight into the strings of the copy. The copy and the program name
// die on return, so nothing in the result may still point into them.
std::variant<cli::Options, cli::UsageError> Parse(std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string program = "tapwright-cli";
  argv.push_back(program.data());
  // The loop must go by reference: a by-value loop variable would leave argv holding pointers to
  // strings that are already gone. For the same reason args must not be resized or moved from here
  // on.
  for (std::string& a : args) argv.push_back(a.data());
  // By the standard's rule for main, argv[argc] is a null pointer, so the parser sees the same end
  // mark as in a real process.
  argv.push_back(nullptr);
  // The closing null is not an argument and is taken off the count. For {"info", "stray"} the
  // vector holds four entries and argc is 3.
  return cli::ParseOptions(static_cast<int>(argv.size()) - 1, argv.data());
}

// Gives a failed case a readable name by joining its arguments with spaces, without the program
// name. An empty list gives an empty text.
std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  // The space goes in front of an argument once there is text before it, so {"info", "stray"}
  // becomes "info stray" with no space at either end.
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

// One row of the refusal table: the arguments after the program name, then the full expected
// message. Rows are built by brace initialisation, so the order of the two fields matters. The
// message is a plain pointer, which stays valid as the table is copied around because the rows use
// string literals.
struct RefusalCase {
  std::vector<std::string> args;
  const char* message;
};

// Needs no set-up of its own; it only ties the test body below to the type of a row.
class OptionRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Runs once for each row of the table. A row fails if the line is accepted, and also if it is
// refused with any other wording, so a change to a message in the parser needs the same change in
// the table.
TEST_P(OptionRefusal, SaysExactlyWhatIsWrong) {
  const RefusalCase& c = GetParam();
  const auto parsed = Parse(c.args);
  const auto* error = std::get_if<cli::UsageError>(&parsed);
  // get_if gives null when the variant holds options instead of an error. The assertion has to be
  // a fatal one, since the next line reads through the pointer.
  ASSERT_NE(error, nullptr) << Joined(c.args);
  EXPECT_EQ(error->message, c.message) << Joined(c.args);
}

// Rows are numbered by position, so inserting one renumbers those after it; the joined arguments
// in the failure text identify a row better. Several rows also fix which complaint wins.
// "--channel 3" is refused for its range although --wave is missing too, while "--channel=2"
// passes the range and gets the --wave message. Likewise "--bogus 1" is reported as an unknown
// option, not as a stray operand. Limits are tried just outside the range: mode 10 and -1, or
// 16385 as a height where 16384 is the largest.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionRefusal,
    ::testing::Values(
        RefusalCase{{}, "no command given"},
        RefusalCase{{"transmogrify"}, "unknown command 'transmogrify'"},
        RefusalCase{{"filter", "a", "b"}, "filter needs COEFF IN.wav OUT.wav"},
        RefusalCase{{"filter", "--coeff", "x", "a", "b", "c"}, "'filter' takes no option --coeff"},
        RefusalCase{{"filter", "--mode=1", "a", "b", "c"}, "'filter' takes no option --mode"},
        RefusalCase{{"response"}, "response needs COEFF"},
        RefusalCase{{"response", "--channel", "1", "c.txt"},
                    "'response' takes no option --channel"},
        RefusalCase{{"response", "--fs", "8000", "c.txt"}, "--fs with response needs --hz"},
        RefusalCase{{"response", "--hz=1", "c.txt"}, "--hz takes no value"},
        RefusalCase{{"info", "--hz"}, "unknown option --hz"},
        RefusalCase{{"info", "stray"}, "info takes no operand 'stray'"},
        RefusalCase{{"info", "-x"}, "info takes no operand '-x'"},
        // An option no row names is unknown, with or without a value behind it.
        RefusalCase{{"info", "--bogus", "1"}, "unknown option --bogus"},
        RefusalCase{{"info", "--bogus"}, "unknown option --bogus"},
        RefusalCase{{"info", "--help=1"}, "unknown option --help"},
        RefusalCase{{"info", "--fs"}, "--fs needs a value"},
        RefusalCase{{"info", "--input"}, "unknown option --input"},
        RefusalCase{{"info", "--from", "1"}, "unknown option --from"},
        RefusalCase{{"info", "--size", "10x10"}, "unknown option --size"},
        RefusalCase{{"info", "--taps", "5"}, "unknown option --taps"},
        RefusalCase{{"info", "--print"}, "--print belongs to render"},
        RefusalCase{{"readout", "--print", "1", "2"}, "--print belongs to render"},
        RefusalCase{{"info", "--mode", "10"}, "--mode: give 0 to 9, not '10'"},
        RefusalCase{{"info", "--mode="}, "--mode: give 0 to 9, not ''"},
        RefusalCase{{"info", "--mode", "-1"}, "--mode: give 0 to 9, not '-1'"},
        RefusalCase{{"info", "--channel", "3"}, "--channel: give 1 or 2, not '3'"},
        RefusalCase{{"info", "--channel=2"}, "--wave-start and --channel need --wave"},
        RefusalCase{{"info", "--wave-start", "5"}, "--wave-start and --channel need --wave"},
        RefusalCase{{"info", "--wave-start", "1234567890"},
                    "--wave-start: give a sample number 0 or more, not '1234567890'"},
        RefusalCase{{"import"}, "import needs one FILE"},
        RefusalCase{{"import", "--fs", "1", "h.csv"}, "'import' takes no option --fs"},
        RefusalCase{{"import", "-o", "a", "-o", "b", "h.csv"}, "-o given twice"},
        RefusalCase{{"export", "--format", "csv"}, "export needs --coeff FILE"},
        RefusalCase{{"export", "--coeff", "h.txt"},
                    "export needs --format csv|c|matlab|python|json|c-int|coe|hex|verilog|vhdl"},
        RefusalCase{{"export", "--coeff", "h.txt", "--format", "xls"},
                    "--format: give csv, c, matlab, python, json, c-int, coe, hex, verilog or "
                    "vhdl, not 'xls'"},
        RefusalCase{{"export", "--coeff", "h.txt", "--format", "c", "x"},
                    "export takes no operand 'x'"},
        RefusalCase{{"info", "--format", "c"}, "unknown option --format"},
        RefusalCase{{"render"}, "render needs one OUT.png or OUT.pdf"},
        RefusalCase{{"render", "a.png", "b.png"}, "render needs one OUT.png or OUT.pdf"},
        RefusalCase{{"render", "out.txt"},
                    "render writes a .png or .svg file (or a .pdf with --print)"},
        RefusalCase{{"render", "--print", "out.png"}, "render --print writes a .pdf file"},
        RefusalCase{{"render", "--print=yes", "out.pdf"}, "--print takes no value"},
        RefusalCase{{"render", "--size", "640", "out.png"},
                    "--size: give WIDTHxHEIGHT, each 1 to 16384, not '640'"},
        RefusalCase{{"render", "--size", "16384x16385", "out.png"},
                    "--size: give WIDTHxHEIGHT, each 1 to 16384, not '16384x16385'"},
        RefusalCase{{"render", "--size", "0x10", "out.png"},
                    "--size: give WIDTHxHEIGHT, each 1 to 16384, not '0x10'"},
        RefusalCase{{"render", "--from", "1", "out.png"}, "unknown option --from"},
        RefusalCase{{"readout", "1"}, "readout needs the client point X Y"},
        RefusalCase{{"readout", "1", "y"}, "readout: X and Y are whole numbers, not '1 y'"},
        RefusalCase{{"play"}, "play needs --wave FILE"},
        RefusalCase{{"play", "--output", "--wave", "in.wav"}, "play --output needs --coeff FILE"},
        RefusalCase{{"play", "--input", "--output", "--wave", "w"},
                    "give one of --input, --output and --ref"},
        RefusalCase{{"play", "--output", "--input", "--wave", "w"},
                    "give one of --input, --output and --ref"},
        RefusalCase{{"play", "--ref", "--wave", "w"}, "play --ref needs --ref-coeff FILE"},
        RefusalCase{{"play", "--ref", "--output", "--ref-coeff", "r", "--wave", "w"},
                    "give one of --input, --output and --ref"},
        RefusalCase{{"play", "--input", "--ref", "--ref-coeff", "r", "--wave", "w"},
                    "give one of --input, --output and --ref"},
        RefusalCase{{"analyze", "phase", "--ref-coeff", "r"}, "analyze needs --coeff FILE"},
        RefusalCase{{"filter", "c", "i", "o", "--ref-coeff", "r"},
                    "'filter' takes no option --ref-coeff"},
        RefusalCase{{"play", "--input=1", "--wave", "w"}, "--input takes no value"},
        RefusalCase{{"play", "--wave", "w", "--from", "-1"},
                    "--from: give the seconds, as 0 or more, not '-1'"},
        RefusalCase{{"play", "--wave", "w", "--from", "1e3"},
                    "--from: give the seconds, as 0 or more, not '1e3'"},
        RefusalCase{{"play", "--wave", "w", "--from", "."},
                    "--from: give the seconds, as 0 or more, not '.'"},
        RefusalCase{{"play", "--wave", "w", "--from", "2000000000"},
                    "--from: give the seconds, as 0 or more, not '2000000000'"},
        RefusalCase{{"play", "--wave", "w", "--fs", "8000"}, "'play' takes no option --fs"},
        RefusalCase{{"play", "--wave", "w", "--print"}, "'play' takes no option --print"},
        RefusalCase{{"play", "--wave", "w", "stray"}, "play takes no operand 'stray'"},
        RefusalCase{{"play", "--wave"}, "--wave needs a value"},
        RefusalCase{{"design"}, "design needs one BAND"},
        RefusalCase{{"design", "lowpass", "highpass"}, "design needs one BAND"},
        RefusalCase{{"design", "lowpass", "--taps"}, "--taps needs a value"},
        RefusalCase{{"design", "lowpass", "-o"}, "-o needs a value"},
        RefusalCase{{"design", "lowpass", "--taps", "5", "--taps", "6"}, "--taps given twice"},
        RefusalCase{{"design", "lowpass", "-o", "a", "-o", "b"}, "-o given twice"},
        RefusalCase{{"design", "lowpass", "-o=x"}, "unknown option -o=x"},
        RefusalCase{{"design", "lowpass", "-x", "1"}, "unknown option -x"},
        RefusalCase{{"design", "lowpass", "--coeff", "c.txt"}, "unknown option --coeff"},
        RefusalCase{{"design", "lowpass", "--mode", "1"}, "unknown option --mode"}));

class OptionAccepted : public ::testing::Test {
 protected:
  // Parses a line that should be accepted and hands back its options. A refusal is recorded as a
  // failure with the parser's message, and default options are returned so that the calling test
  // can go on; its later checks may then fail as a consequence. The fatal ASSERT macros cannot be
  // used here, because they need a function returning void.
  static cli::Options Accepted(std::vector<std::string> args) {
    // Parse gets its own copy of the list, so args is still intact for the failure text.
    auto parsed = Parse(args);
    if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
      ADD_FAILURE() << Joined(args) << ": " << error->message;
      return {};
    }
    // std::get would throw if the variant held the error, but that case has already returned
    // above.
    return std::get<cli::Options>(parsed);
  }
};

TEST_F(OptionAccepted, HelpAndVersionStandAnywhereAnOptionMay) {
  EXPECT_EQ(Accepted({"--help"}).command, cli::Command::Help);
  EXPECT_EQ(Accepted({"-h"}).command, cli::Command::Help);
  EXPECT_EQ(Accepted({"--version"}).command, cli::Command::Version);
  // filter wants three operands and gets one here, so without --help this line would be refused.
  // Help therefore wins over the operand count.
  EXPECT_EQ(Accepted({"filter", "--help", "a"}).command, cli::Command::Help);
  EXPECT_EQ(Accepted({"design", "--taps=5", "lowpass", "--help"}).command, cli::Command::Help);
  // After "--" it is an operand.
  const auto parsed = Parse({"info", "--", "--help"});
  // Fatal, because std::get on the next line would throw if the line had been accepted.
  ASSERT_TRUE(std::holds_alternative<cli::UsageError>(parsed));
  EXPECT_EQ(std::get<cli::UsageError>(parsed).message, "info takes no operand '--help'");
}

TEST_F(OptionAccepted, TheWorkspaceOptionsFillTheirFields) {
  const cli::Options o = Accepted({"render",
                                   "--coeff",
                                   "c.txt",
                                   "--wave=w.wav",
                                   "--fs",
                                   "8000",
                                   "--mode",
                                   "2",
                                   "--freq-ymax",
                                   "40",
                                   "--freq-yoffset=10",
                                   "--coeff-ymax",
                                   "0.3",
                                   "--coeff-xoffset",
                                   "5",
                                   "--wave-start",
                                   "100",
                                   "--channel",
                                   "2",
                                   "--size",
                                   "800x600",
                                   "--print",
                                   "out.pdf"});
  EXPECT_EQ(o.command, cli::Command::Render);
  EXPECT_EQ(o.coeff, "c.txt");
  EXPECT_EQ(o.wave, "w.wav");
  // The sampling rate is kept as the text that was typed, whereas the mode on the next line is
  // already a number.
  EXPECT_EQ(o.settings.fs, "8000");
  EXPECT_EQ(o.settings.mode, 2);
  EXPECT_EQ(o.settings.freqYMax, "40");
  EXPECT_EQ(o.settings.freqYOffset, "10");
  EXPECT_EQ(o.settings.coeffYMax, "0.3");
  EXPECT_EQ(o.settings.coeffXOffset, "5");
  EXPECT_EQ(o.waveView.start, 100);
  EXPECT_EQ(o.waveView.channel, 2);
  // The one value 800x600 is split at the x into width and height.
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_TRUE(o.print);
  EXPECT_EQ(o.output, "out.pdf");
}

// Here the last value counts, so "--mode 1 --mode 2" leaves 2. Repeating is not free everywhere:
// the refusal table has "given twice" for design's options and also for the -o of import.
TEST_F(OptionAccepted, ALaterValueReplacesAnEarlierOneOutsideDesign) {
  const cli::Options o =
      Accepted({"info", "--mode", "1", "--mode", "2", "--coeff", "a", "--coeff", "b"});
  EXPECT_EQ(o.settings.mode, 2);
  EXPECT_EQ(o.coeff, "b");
  // playOutput is an optional, and comparing it with false holds only if it contains false; an
  // empty one would fail. Repeating --input is thus accepted and still selects the input, while
  // --input together with --output is refused.
  EXPECT_EQ(Accepted({"play", "--input", "--input", "--wave", "w"}).playOutput, false);
}

TEST_F(OptionAccepted, OperandsOfEachCommand) {
  // The three operands land by position in coeff, wave and output. A lone "-" counts as an
  // operand, not as an option.
  const cli::Options filter = Accepted({"filter", "c.txt", "-", "-"});
  EXPECT_EQ(filter.coeff, "c.txt");
  EXPECT_EQ(filter.wave, "-");
  EXPECT_EQ(filter.output, "-");
  // A minus sign makes no option of a client point.
  const cli::Options readout = Accepted({"readout", "-5", "--mode", "1", "12"});
  // Options may stand between operands: the 1 is used up as the value of --mode, which leaves -5
  // and 12 as X and Y.
  EXPECT_EQ(readout.pointX, -5);
  EXPECT_EQ(readout.pointY, 12);
  const cli::Options past = Accepted({"readout", "--", "-1", "-2"});
  EXPECT_EQ(past.pointX, -1);
  EXPECT_EQ(past.pointY, -2);
  const cli::Options response = Accepted({"response", "c.txt"});
  EXPECT_EQ(response.coeff, "c.txt");
  EXPECT_FALSE(response.hz);
  const cli::Options hz = Accepted({"response", "--hz", "--fs=8000", "c.txt"});
  EXPECT_TRUE(hz.hz);
  EXPECT_EQ(hz.settings.fs, "8000");
  const cli::Options ref = Accepted({"play", "--ref-coeff", "r", "--wave", "w", "--ref"});
  EXPECT_TRUE(ref.playReference);
  EXPECT_EQ(ref.refCoeff, "r");
  EXPECT_EQ(Accepted({"analyze", "delay", "--coeff", "c", "--ref-coeff", "r"}).refCoeff, "r");
  const cli::Options play = Accepted({"play", "--coeff", "c", "--wave", "w", "--from", "1.5"});
  // 1.5 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(play.from, 1.5);
  // With neither --input nor --output the choice stays empty, which is distinct from the false
  // that --input stores.
  EXPECT_FALSE(play.playOutput.has_value());
}

// Every value of design is kept as text in its own group of fields, even the numbers and the
// comma-separated edges. Its --width and -o fill design.width and design.output, not the width and
// output that render and filter use.
TEST_F(OptionAccepted, DesignTakesItsOwnOptionsAndShortO) {
  const cli::Options o =
      Accepted({"design",  "bandpass", "--taps",   "151",      "--edges=1500,2000,5000,5500",
                "--fs",    "22050",    "--window", "kaiser",   "--beta",
                "6",       "--method", "remez",    "--ripple", "0.5",
                "--atten", "60",       "--width",  "50",       "-o",
                "-"});
  EXPECT_EQ(o.command, cli::Command::Design);
  EXPECT_EQ(o.design.band, "bandpass");
  EXPECT_EQ(o.design.taps, "151");
  EXPECT_EQ(o.design.edges, "1500,2000,5000,5500");
  EXPECT_EQ(o.design.fs, "22050");
  EXPECT_EQ(o.design.window, "kaiser");
  EXPECT_EQ(o.design.beta, "6");
  EXPECT_EQ(o.design.method, "remez");
  EXPECT_EQ(o.design.ripple, "0.5");
  EXPECT_EQ(o.design.atten, "60");
  EXPECT_EQ(o.design.width, "50");
  EXPECT_EQ(o.design.output, "-");
  // design's --fs is its own, not the workspace setting.
  EXPECT_FALSE(o.settings.fs.has_value());
  // The "--" is dropped and does not count as an operand, so lowpass is still the single BAND.
  EXPECT_EQ(Accepted({"design", "--", "lowpass"}).design.band, "lowpass");
}

}  // namespace
