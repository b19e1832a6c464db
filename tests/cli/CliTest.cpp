// Runs the real tapwright-cli and checks what it answers: exit status, the
// stderr line, the files and lines written. Where the command line stands in
// for the window, its results are compared with the window's own handlers
// driven through the scripted host.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"
#include "view/TapwrightDoc.h"
#include "view/TapwrightView.h"

namespace {

namespace fs = std::filesystem;

const std::string kExamples = std::string(TAPWRIGHT_SOURCE_DIR) + "/examples/";
const std::string kNoSuchFile =
    "ファイルを開けませんでした（そのようなファイルやフォルダはありません）。";
const char* const kWriteError =
    "書き込みに失敗しました。他のアプリケーションで使用中の可能性があります。";

using clitest::ReadFile;
using clitest::Result;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::map<std::string, std::string> Fields(const std::string& text) {
  std::map<std::string, std::string> fields;
  for (const std::string& line : Lines(text)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

std::string Fmt17(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A file with the 16-byte format chunk: 44-byte header and the raw sample
// bytes; PCM unless `tag` says otherwise (3, IEEE float).
std::string WavBytes(int channels, int rate, int bits, const std::string& data, unsigned tag = 1) {
  auto le = [](unsigned value, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((value >> (8 * i)) & 0xFF);
    return s;
  };
  const int block = channels * bits / 8;
  return "RIFF" + le(36 + static_cast<unsigned>(data.size()), 4) + "WAVEfmt " + le(16, 4) +
         le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * block, 4) + le(block, 2) +
         le(bits, 2) + "data" + le(static_cast<unsigned>(data.size()), 4) + data;
}

std::string Samples16(const std::vector<int>& values) {
  std::string s;
  for (int v : values) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  }
  return s;
}

// What a test changes for the child process before it runs tapwright-cli.
struct ChildSetting {
  std::vector<std::pair<std::string, std::string>> env;  // variables to set
  // A file size limit (ulimit -f) [bytes]: a write beyond it fails as on a
  // full disk. With `quietLimit` it fails with EFBIG only, as a full disk's
  // write fails with ENOSPC; without, the kernel also sends SIGXFSZ.
  std::optional<rlim_t> fileSizeLimit;
  bool quietLimit = true;

  void Apply() const {
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    if (fileSizeLimit) {
      if (quietLimit) ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = *fileSizeLimit;
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
    }
  }
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tapwright-cli-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_dir, ignored);
  }

  fs::path Dir() const { return m_dir; }
  // An environment variable for the runs that follow.
  void SetEnv(const std::string& name, const std::string& value) { m_env[name] = value; }
  std::string Path(const std::string& name) const { return (m_dir / name).string(); }
  std::string Make(const std::string& name, const std::string& bytes) const {
    WriteFile(m_dir / name, bytes);
    return Path(name);
  }

  // Runs tapwright-cli in the test's folder, without a display: render must
  // pick Qt's offscreen platform by itself. With `terminal`, stderr (and
  // stdout) is a pseudo-terminal whose output is returned in `err`.
  // `setting` changes the child's environment and limits.
  Result Run(const std::vector<std::string>& args, bool terminal = false,
             const ChildSetting& setting = {}) const {
    return clitest::RunCli(m_dir, args, terminal, [&] {
      ::unsetenv("QT_QPA_PLATFORM");
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      // A home of the test's own, and no login session: Qt's notes about a
      // missing runtime folder must not reach stderr.
      ::unsetenv("XDG_RUNTIME_DIR");
      setting.Apply();
      // A test's own settings come last.
      for (const auto& [name, value] : m_env) ::setenv(name.c_str(), value.c_str(), 1);
    });
  }

 private:
  fs::path m_dir;
  std::map<std::string, std::string> m_env;
};

// What the window writes for `coeff` and `wave`: its handlers in the
// window's order, with the choosers answered by the scripted host.
std::string WindowWrite(const std::string& coeff, const std::string& wave, const std::string& out) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightDoc document;
  CTapwrightView view(host);
  view.SetDocument(&document);
  host.AnswerFile(coeff);
  view.OnFirLoad();
  host.AnswerFile(wave);
  view.OnWaveRead();
  fw::scripted::RecordingSurface surface;
  view.OnDraw(surface);
  host.AnswerFile(out);
  view.OnWaveWrite();
  return ReadFile(out);
}

// --- Usage -------------------------------------------------------------------

struct UsageCase {
  std::vector<std::string> args;
  std::string message;  // a part of the first stderr line
};

TEST_F(CliTest, UsageErrorsExitTwoWithTheUsageOnStderr) {
  const std::string coeff = kExamples + "coeff0.txt";
  const std::vector<UsageCase> cases = {
      {{}, "no command"},
      {{"transmogrify"}, "unknown command"},
      {{"filter", coeff, "in.wav"}, "filter needs"},
      {{"filter", coeff, "in.wav", "out.wav", "extra"}, "filter needs"},
      {{"response"}, "response needs"},
      {{"response", coeff, "--mode", "1"}, "'response' takes no option --mode"},
      {{"response", coeff, "--fs", "8000"}, "--fs with response needs --hz"},
      {{"response", "--hz", "--fs", "fast", coeff}, "--fs: 数値を入力してください。"},
      {{"info", "stray"}, "no operand"},
      {{"info", "--bogus", "1"}, "unknown option"},
      {{"info", "--fs"}, "needs a value"},
      {{"render", "--mode", "10", "out.png"}, "--mode"},
      {{"render", "--mode", "-1", "out.png"}, "--mode"},
      {{"render", "--size", "0x10", "out.png"}, "--size"},
      {{"render", "--size", "640", "out.png"}, "--size"},
      {{"render", "out.txt"}, ".png"},
      {{"render", "--print", "out.png"}, ".pdf"},
      {{"render"}, "render needs"},
      // The dialogs' own rules and messages.
      {{"render", "--coeff-xoffset", "301", "out.png"},
       "--coeff-xoffset: 0 から 300 までの整数を入力してください。"},
      {{"render", "--coeff-xoffset", "-1", "out.png"},
       "--coeff-xoffset: 0 から 300 までの整数を入力してください。"},
      {{"info", "--coeff-xoffset", "1.5"}, "--coeff-xoffset: 整数を入力してください。"},
      {{"info", "--fs", "fast"}, "--fs: 数値を入力してください。"},
      {{"info", "--freq-ymax", "inf"}, "--freq-ymax: 数値を入力してください。"},
      {{"play"}, "play needs --wave"},
      {{"play", "--coeff", coeff}, "play needs --wave"},
      {{"play", "--output", "--wave", "in.wav"}, "play --output needs --coeff"},
      {{"play", "--input", "--output", "--wave", "in.wav"},
       "give one of --input, --output and --ref"},
      {{"play", "--input=1", "--wave", "in.wav"}, "--input takes no value"},
      {{"play", "--wave", "in.wav", "--from", "-1"}, "--from"},
      {{"play", "--wave", "in.wav", "--from", "1e3"}, "--from"},
      {{"play", "--wave", "in.wav", "--from", "."}, "--from"},
      {{"play", "--wave", "in.wav", "--fs", "8000"}, "'play' takes no option --fs"},
      {{"play", "--wave", "in.wav", "stray"}, "no operand"},
      {{"info", "--output"}, "unknown option --output"},
  };
  for (const UsageCase& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2);
    const auto lines = Lines(r.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("tapwright-cli: "), std::string::npos);
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    EXPECT_NE(r.err.find("Usage: tapwright-cli"), std::string::npos);
    EXPECT_TRUE(r.out.empty());
  }
  EXPECT_FALSE(fs::exists(Dir() / "out.png"));
}

TEST_F(CliTest, UsageErrorsComeBeforeAnyFileIsRead) {
  const Result r = Run({"info", "--coeff", "missing.txt", "--coeff-xoffset", "400"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.find("missing.txt"), std::string::npos);
}

TEST_F(CliTest, HelpAndVersion) {
  const Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: tapwright-cli"), std::string::npos);
  EXPECT_TRUE(help.err.empty());

  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tapwright-cli 1.0.0.1\n");
}

// --- play --------------------------------------------------------------------

// The sound is tested against a server of its own in tests/sound; here
// every run is pointed at a server that does not exist, in the test's own
// folders, so that no user's server is reached or started.
class CliPlayTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    fs::create_directories(Dir() / "home");
    fs::create_directories(Dir() / "config");
    fs::create_directories(Dir() / "run");
    SetEnv("HOME", Path("home"));
    SetEnv("XDG_CONFIG_HOME", Path("config"));
    SetEnv("XDG_RUNTIME_DIR", Path("run"));
    SetEnv("PULSE_SERVER", "unix:" + Path("run/no-server"));
    SetEnv("PULSE_CLIENTCONFIG", Make("client.conf", "autospawn = no\n"));
  }
};

TEST_F(CliPlayTest, WithoutASoundServerExitsOneWithTheReason) {
  // 24-bit PCM and 64-bit float go to the device like the others.
  const std::string pcm24 = Make("pcm24.wav", WavBytes(1, 8000, 24, std::string(3 * 800, '\x11')));
  const std::string float64 =
      Make("float64.wav", WavBytes(2, 8000, 64, std::string(16 * 800, '\0'), 3));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"play", "--wave", kExamples + "tones16s.wav"},
           {"play", "--coeff", kExamples + "coeff0.txt", "--wave", kExamples + "chirp8.wav"},
           {"play", "--wave", pcm24},
           {"play", "--coeff", kExamples + "coeff0.txt", "--wave", float64}}) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("tapwright-cli: play: 音声出力装置が見つかりません。"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Usage:"), std::string::npos);
  }
}

TEST_F(CliPlayTest, RefusesAStartBehindTheEndBeforeOpeningTheDevice) {
  // tones16s.wav holds 0.5 s.
  const Result r = Run({"play", "--wave", kExamples + "tones16s.wav", "--from", "0.5"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tones16s.wav: --from 0.5 lies behind the end of the signal (0:00.500)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("音声出力装置"), std::string::npos);
}

TEST_F(CliPlayTest, ReportsAnInputThatCannotBeRead) {
  const Result r = Run({"play", "--wave", Path("missing.wav")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.wav: "), std::string::npos) << r.err;
}

// --- filter ------------------------------------------------------------------

TEST_F(CliTest, FilterWritesTheBytesOfTheWindowsWriteCommand) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"coeff0.txt", "chirp8.wav"},
      {"highpass.txt", "chirp16.wav"},
      {"lowpass400.txt", "tones16s.wav"},
      {"bandpass.txt", "tones16s.wav"},
  };
  for (const auto& [coeff, wave] : cases) {
    SCOPED_TRACE(coeff + " " + wave);
    const Result r = Run({"filter", kExamples + coeff, kExamples + wave, "out.wav"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_TRUE(r.out.empty());
    const std::string written = ReadFile(Dir() / "out.wav");
    const std::string window = WindowWrite(kExamples + coeff, kExamples + wave, Path("window.wav"));
    ASSERT_GT(window.size(), 44u);
    EXPECT_EQ(written.size(), window.size());
    EXPECT_TRUE(written == window);
    // The filter changed the signal: the output is not the input again.
    EXPECT_NE(written, ReadFile(kExamples + wave));
  }
}

// Runs `script` with /bin/sh in `dir`, with $CLI naming tapwright-cli and
// HOME and XDG_CONFIG_HOME in the folder; returns the exit status.
int RunShell(const fs::path& dir, const std::string& script) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("CLI", TAPWRIGHT_CLI, 1);
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CliTest, FilterStreamsFromAndIntoPipesWithTheWindowsBytes) {
  const std::string coeff = kExamples + "lowpass400.txt";
  const std::string wave = kExamples + "tones16s.wav";
  const std::string window = WindowWrite(coeff, wave, Path("window.wav"));
  ASSERT_GT(window.size(), 44u);
  // The same file with the sizes a streaming writer leaves: the pipe is
  // spooled, since the header written first needs the length.
  std::string streamed = ReadFile(wave);
  for (int i : {4, 40}) std::fill(streamed.begin() + i, streamed.begin() + i + 4, '\xFF');
  Make("streamed.wav", streamed);
  const std::vector<std::string> scripts = {
      "cat \"$IN\" | \"$CLI\" filter \"$COEFF\" - out.wav",
      "\"$CLI\" filter \"$COEFF\" \"$IN\" - | cat > out.wav",
      "cat \"$IN\" | \"$CLI\" filter \"$COEFF\" - - | cat > out.wav",
      "\"$CLI\" filter \"$COEFF\" - - < \"$IN\" > out.wav",
      "cat streamed.wav | \"$CLI\" filter \"$COEFF\" - out.wav",
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    fs::remove(Dir() / "out.wav");
    const std::string full = "IN='" + wave + "' COEFF='" + coeff + "'; " + script;
    EXPECT_EQ(RunShell(Dir(), full), 0);
    EXPECT_TRUE(ReadFile(Dir() / "out.wav") == window);
  }
}

TEST_F(CliTest, FilterReportsAnInputThatCannotBeOpened) {
  const std::string coeff = kExamples + "coeff0.txt";
  const std::string wave = kExamples + "chirp8.wav";
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{"filter", "nothing.txt", wave, "out.wav"}, "tapwright-cli: nothing.txt: " + kNoSuchFile},
      {{"filter", coeff, "nothing.wav", "out.wav"}, "tapwright-cli: nothing.wav: " + kNoSuchFile},
      {{"filter", coeff, Dir().string(), "out.wav"},
       "tapwright-cli: " + Dir().string() + ": ファイルを開けませんでした（フォルダです）。"},
      {{"filter", Dir().string(), wave, "out.wav"},
       "tapwright-cli: " + Dir().string() + ": ファイルを開けませんでした（フォルダです）。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.line + "\n");
    EXPECT_FALSE(fs::exists(Dir() / "out.wav"));
  }
}

TEST_F(CliTest, FilterReportsAnOutputThatCannotBeWrittenWithTheWindowsReason) {
  const Result r =
      Run({"filter", kExamples + "coeff0.txt", kExamples + "chirp8.wav", "no-such-folder/out.wav"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string("tapwright-cli: no-such-folder/out.wav: ") + kWriteError +
                       " 保存先のフォルダがありません。\n");
  EXPECT_FALSE(fs::exists(Dir() / "no-such-folder"));
}

TEST_F(CliTest, FilterReportsARefusedWaveFileOnOneLineNamingIt) {
  const std::string bad = Make("bad.wav", "RIFF\x04\x00\x00\x00WAVE");
  const Result r = Run({"filter", kExamples + "coeff0.txt", "bad.wav", "out.wav"});
  EXPECT_EQ(r.status, 1);
  const auto lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_EQ(lines[0].rfind("tapwright-cli: bad.wav: ", 0), 0u) << lines[0];
  EXPECT_GT(lines[0].size(), std::string("tapwright-cli: bad.wav: ").size());
  EXPECT_FALSE(fs::exists(Dir() / "out.wav"));
}

TEST_F(CliTest, FilterShowsProgressOnATerminalOnly) {
  const std::vector<std::string> args = {"filter", kExamples + "coeff0.txt",
                                         kExamples + "tones16s.wav", "out.wav"};
  const Result terminal = Run(args, true);
  EXPECT_EQ(terminal.status, 0);
  EXPECT_NE(terminal.err.find("filtering"), std::string::npos) << terminal.err;
  // The line is erased at the end.
  EXPECT_NE(terminal.err.rfind("\r\033[K"), std::string::npos);

  const Result pipe = Run(args);
  EXPECT_EQ(pipe.status, 0);
  EXPECT_TRUE(pipe.err.empty()) << pipe.err;
}

// --- response ----------------------------------------------------------------

TEST_F(CliTest, ResponseOfTheTwoTapAverage) {
  const std::string coeff = Make("avg.txt", "0.5\n0.5\n");
  const Result r = Run({"response", coeff});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty());
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 360u);

  struct Point {
    int i;
    double gain, gainTolerance, phase, phaseTolerance;
  };
  const Point points[] = {
      {0, -1.0857e-6, 0.0001e-6, -0.0005, 0.000001},
      {90, -3.0146, 0.0001, -0.78590, 0.00001},
      {180, -66.044, 0.001, 1.57030, 0.00001},  // the phase folded up by pi
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.i);
    int index = -1;
    double gain = 0, phase = 0;
    ASSERT_EQ(std::sscanf(lines[p.i].c_str(), "%d\t%lf\t%lf", &index, &gain, &phase), 3);
    EXPECT_EQ(index, p.i);
    EXPECT_NEAR(gain, p.gain, p.gainTolerance);
    EXPECT_NEAR(phase, p.phase, p.phaseTolerance);
  }
}

TEST_F(CliTest, ResponsePrintsTheWindowsValuesToTheLastBit) {
  const std::string coeff = kExamples + "bandpass.txt";
  const Result r = Run({"response", coeff});
  ASSERT_EQ(r.status, 0) << r.err;

  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view(host);
  host.AnswerFile(coeff);
  view.OnFirLoad();
  fw::scripted::RecordingSurface surface;
  view.OnDraw(surface);
  std::string expected;
  for (int i = 0; i < 360; ++i) {
    expected +=
        std::to_string(i) + "\t" + Fmt17(view.m_gainDb[i]) + "\t" + Fmt17(view.m_phase[i]) + "\n";
  }
  EXPECT_EQ(r.out, expected);
}

TEST_F(CliTest, ResponseOfAnEmptyFilePrintsTheCLibrarysInfinityAndNan) {
  const std::string coeff = Make("empty.txt", "");
  const Result r = Run({"response", coeff});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 360u);
  for (const std::string& line : {lines[0], lines[359]}) {
    EXPECT_TRUE(std::regex_match(line, std::regex("[0-9]+\t-inf\t-?nan"))) << line;
  }
}

TEST_F(CliTest, ResponseReportsAFileThatCannotBeOpened) {
  const Result r = Run({"response", "absent.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tapwright-cli: absent.txt: " + kNoSuchFile + "\n");
  EXPECT_TRUE(r.out.empty());
}

TEST_F(CliTest, ResponseReportsAFullStandardOutput) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string coeff = kExamples + "coeff0.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int full = ::open("/dev/full", O_WRONLY);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(full, 1);
    ::dup2(null, 2);
    ::execl(TAPWRIGHT_CLI, TAPWRIGHT_CLI, "response", coeff.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// --- info --------------------------------------------------------------------

TEST_F(CliTest, InfoOfANewWorkspaceShowsTheDefaults) {
  const Result r = Run({"info"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto f = Fields(r.out);
  EXPECT_EQ(f.at("tapCount"), "10");
  EXPECT_EQ(f.at("coeffLoaded"), "0");
  EXPECT_EQ(f.at("waveLoaded"), "0");
  EXPECT_EQ(f.at("filtered"), "0");
  EXPECT_EQ(f.at("displayMode"), "0");
  EXPECT_EQ(f.at("fs"), "22050");
  EXPECT_EQ(f.at("nyquist"), "11025");
  EXPECT_EQ(f.at("pi"), "3.1415899999999999");
  EXPECT_EQ(f.at("coeffFileName"), "coeff0.txt");
  EXPECT_EQ(f.at("freqYMax"), "100");
  EXPECT_EQ(f.at("coeffYMax"), "1");
  EXPECT_EQ(f.at("coeffXOffset"), "0");
  EXPECT_EQ(f.count("gainDb"), 0u);
  EXPECT_EQ(f.count("stop"), 0u);
}

TEST_F(CliTest, InfoShowsTheCoefficientsAsThe32BitFloatsRead) {
  const std::string coeff = Make("three.txt", "0.5\n0.5\n0.1\n");
  const Result r = Run({"info", "--coeff", coeff});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto f = Fields(r.out);
  EXPECT_EQ(f.at("tapCount"), "3");
  EXPECT_EQ(f.at("coeffLoaded"), "1");
  EXPECT_EQ(f.at("coeff"), "0.5 0.5 0.10000000149011612");
  EXPECT_EQ(f.at("coeffFileName"), fs::absolute(coeff).string());
  EXPECT_EQ(f.at("stop"), "eof");
  EXPECT_EQ(f.at("dcGain"), Fmt17(0.5 + 0.5 + double(0.1f)));
  EXPECT_EQ(f.at("worstCaseGain"), Fmt17(0.5 + 0.5 + double(0.1f)));
  EXPECT_EQ(f.at("symmetry"), "none");
  // The paint computed the response: 360 values each.
  EXPECT_EQ(Lines(std::regex_replace(f.at("gainDb"), std::regex(" "), "\n")).size(), 360u);
}

TEST_F(CliTest, InfoSaysWhereReadingTheCoefficientsStopped) {
  std::string many;
  for (int i = 0; i < 401; ++i) many += "0.25\n";
  struct Case {
    std::string text;
    std::map<std::string, std::string> expected;
  };
  const std::vector<Case> cases = {
      {"0.5 0.25\n", {{"stop", "eof"}, {"tapCount", "2"}}},
      {"", {{"stop", "eof"}, {"tapCount", "0"}}},
      {many, {{"stop", "400"}, {"tapCount", "400"}}},
      {"0.5, 0.5\n", {{"stop", "text"}, {"stopLine", "1"}, {"stopColumn", "4"}, {"tapCount", "1"}}},
      {"0.5\n0.25\n  x1\n",
       {{"stop", "text"}, {"stopLine", "3"}, {"stopColumn", "3"}, {"tapCount", "2"}}},
      {"\xEF\xBB\xBF"
       "0.5\r\n0.25\r\n",
       {{"stop", "eof"}, {"tapCount", "2"}}},
      {"0\t0.5\n1\t0.25\n2\t0.5\n",
       {{"stop", "eof"}, {"tapCount", "6"}, {"columns", "2"}, {"columnLines", "3"}}},
      {"0.5\n1e39\n-1e40\n", {{"stop", "eof"}, {"tapCount", "3"}, {"beyondFloat", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    const std::string coeff = Make("c.txt", c.text);
    const Result r = Run({"info", "--coeff", coeff});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto f = Fields(r.out);
    for (const auto& [name, value] : c.expected) {
      ASSERT_EQ(f.count(name), 1u) << name;
      EXPECT_EQ(f.at(name), value) << name;
    }
    if (c.expected.at("stop") != "text") {
      EXPECT_EQ(f.count("stopLine"), 0u);
    }
    // Told only when there is something to tell.
    for (const char* name : {"columns", "columnLines", "beyondFloat"}) {
      if (!c.expected.count(name)) {
        EXPECT_EQ(f.count(name), 0u) << name;
      }
    }
  }
}

TEST_F(CliTest, InfoNamesTheLinearPhaseType) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0.25 0.5 0.25", "I"}, {"0.5 0.5", "II"},    {"0.5 0 -0.5", "III"},
      {"0.5 -0.5", "IV"},     {"0.5 0.25", "none"},
  };
  for (const auto& [text, type] : cases) {
    SCOPED_TRACE(text);
    const Result r = Run({"info", "--coeff", Make("c.txt", text)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Fields(r.out).at("symmetry"), type);
  }
  // The examples keep their symmetry through the reader's 32-bit floats.
  EXPECT_EQ(Fields(Run({"info", "--coeff", kExamples + "coeff0.txt"}).out).at("symmetry"), "I");
  EXPECT_EQ(Fields(Run({"info", "--coeff", kExamples + "lowpass400.txt"}).out).at("symmetry"),
            "II");
}

TEST_F(CliTest, InfoGivesTheGainsOfTheCoefficients) {
  const Result r = Run({"info", "--coeff", Make("c.txt", "0.5 -0.25 0.125")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto f = Fields(r.out);
  EXPECT_EQ(f.at("dcGain"), "0.375");
  EXPECT_EQ(f.at("worstCaseGain"), "0.875");
}

TEST_F(CliTest, InfoOfAWaveFileShowsItsHeaderAndWhatTheFilterClipped) {
  // 16-bit stereo, 4 frames; the filter doubles every sample.
  const std::string wave =
      Make("loud.wav", WavBytes(2, 8000, 16, Samples16({30000, 100, -30000, -100, 5, 6, 7, 8})));
  const std::string coeff = Make("double.txt", "2\n");
  const Result r = Run({"info", "--coeff", coeff, "--wave", wave});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto f = Fields(r.out);
  EXPECT_EQ(f.at("channels"), "2");
  EXPECT_EQ(f.at("sampleRate"), "8000");
  EXPECT_EQ(f.at("fs"), "8000");
  EXPECT_EQ(f.at("nyquist"), "4000");
  EXPECT_EQ(f.at("bitsPerSample"), "16");
  EXPECT_EQ(f.at("bytesPerSample"), "2");
  EXPECT_EQ(f.at("blockAlign"), "4");
  EXPECT_EQ(f.at("byteRate"), "32000");
  EXPECT_EQ(f.at("dataBytes"), "16");
  EXPECT_EQ(f.at("frameCount"), "4");
  EXPECT_EQ(f.at("ampFullScale"), "10000");
  EXPECT_EQ(f.at("waveLoaded"), "1");
  EXPECT_EQ(f.at("filtered"), "1");
  EXPECT_EQ(f.at("clippedSamples"), "2");  // 60000 and -60000
}

// Little-endian bytes of each value, `width` bytes each.
std::string Integers(const std::vector<long long>& values, int width) {
  std::string s;
  for (long long v : values) {
    for (int i = 0; i < width; ++i)
      s += static_cast<char>((static_cast<unsigned long long>(v) >> (8 * i)) & 0xFF);
  }
  return s;
}

template <class T>
std::string Floating(const std::vector<T>& values) {
  std::string s(values.size() * sizeof(T), '\0');
  std::memcpy(s.data(), values.data(), s.size());
  return s;
}

TEST_F(CliTest, InfoNamesTheFormatAndItsFullScaleAndFilterWritesItBack) {
  struct Case {
    const char* name;
    std::string file;
    const char* format;
    const char* bits;
    const char* ampFullScale;
    const char* clipped;  // the filter doubles every sample
  };
  const std::vector<Case> cases = {
      {"pcm24", WavBytes(1, 48000, 24, Integers({4194304, -4194304, 4194303}, 3)), "pcm", "24",
       "2560000", "2"},
      {"pcm32", WavBytes(1, 96000, 32, Integers({1 << 30, -(1 << 30), 5}, 4)), "pcm", "32",
       "655360000", "2"},
      {"float32", WavBytes(1, 44100, 32, Floating<float>({0.5f, -0.6f, 0.25f}), 3), "float", "32",
       "0.30517578125", "1"},
      {"float64", WavBytes(2, 44100, 64, Floating<double>({0.75, -0.25}), 3), "float", "64",
       "0.30517578125", "1"},
  };
  const std::string coeff = Make("double.txt", "2\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wave = Make(std::string(c.name) + ".wav", c.file);
    const Result r = Run({"info", "--coeff", coeff, "--wave", wave});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto f = Fields(r.out);
    EXPECT_EQ(f.at("format"), c.format);
    EXPECT_EQ(f.at("bitsPerSample"), c.bits);
    EXPECT_EQ(f.at("ampFullScale"), c.ampFullScale);
    EXPECT_EQ(f.at("clippedSamples"), c.clipped);

    const Result filtered = Run({"filter", coeff, wave, "out.wav"});
    EXPECT_EQ(filtered.status, 0) << filtered.err;
    const std::string written = ReadFile(Dir() / "out.wav");
    EXPECT_TRUE(written == WindowWrite(coeff, wave, Path("window.wav")));
    // The header names the format read.
    ASSERT_GT(written.size(), 36u);
    EXPECT_EQ(written.substr(20, 2), c.file.substr(20, 2));
    EXPECT_EQ(written.substr(34, 2), c.file.substr(34, 2));
  }
}

TEST_F(CliTest, InfoAppliesTheSettingsAfterTheWaveFile) {
  const std::string wave = kExamples + "chirp8.wav";
  const Result r = Run({"info", "--wave", wave, "--fs", "44100", "--mode", "2", "--freq-ymax", "60",
                        "--freq-yoffset", "-20", "--coeff-ymax", "0.5", "--coeff-xoffset=300"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto f = Fields(r.out);
  EXPECT_EQ(f.at("fs"), "44100");  // the option replaces the file's rate
  EXPECT_EQ(f.at("nyquist"), "22050");
  EXPECT_EQ(f.at("sampleRate"), "22050");  // the file's own rate stays
  EXPECT_EQ(f.at("displayMode"), "2");
  EXPECT_EQ(f.at("freqYMax"), "60");
  EXPECT_EQ(f.at("freqYOffset"), "-20");
  EXPECT_EQ(f.at("coeffYMax"), "0.5");
  EXPECT_EQ(f.at("coeffXOffset"), "300");
  // Without coefficients nothing is filtered, and nothing was clipped.
  EXPECT_EQ(f.at("filtered"), "0");
  EXPECT_EQ(f.count("clippedSamples"), 0u);
}

// --- render ------------------------------------------------------------------

QImage LoadImage(const std::string& path) { return QImage(QString::fromStdString(path)); }

QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

bool AnyPixelOf(const QImage& image, int x1, int y1, int x2, int y2, QColor colour) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (image.pixelColor(x, y) == colour) return true;
    }
  }
  return false;
}

TEST_F(CliTest, RenderPaintsTheResponseScreen) {
  const Result r = Run({"render", "--coeff", kExamples + "coeff0.txt", "out.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  const QImage image = LoadImage(Path("out.png"));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 640);
  EXPECT_EQ(image.height(), 520);
  // The frame's corners, with the default black pen.
  EXPECT_EQ(Pixel(image, 100, 60), QColor(Qt::black));
  EXPECT_EQ(Pixel(image, 460, 300), QColor(Qt::black));
  EXPECT_EQ(Pixel(image, 460, 60), QColor(Qt::black));
  // The dotted grid line at y 80 and the dotted verticals, grey (100, 100, 100).
  EXPECT_TRUE(AnyPixelOf(image, 101, 80, 130, 80, QColor(100, 100, 100)));
  EXPECT_TRUE(AnyPixelOf(image, 136, 61, 136, 75, QColor(100, 100, 100)));
  // Red gain and green phase curves inside the frame.
  EXPECT_TRUE(AnyPixelOf(image, 101, 61, 459, 299, QColor(255, 0, 0)));
  EXPECT_TRUE(AnyPixelOf(image, 101, 61, 459, 299, QColor(0, 255, 0)));
  // White background outside the plot.
  EXPECT_EQ(Pixel(image, 620, 500), QColor(Qt::white));
  EXPECT_EQ(Pixel(image, 5, 5), QColor(Qt::white));
}

TEST_F(CliTest, RenderPaintsTheStartScreenWithoutCoefficients) {
  const Result r = Run({"render", "out.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  const QImage image = LoadImage(Path("out.png"));
  ASSERT_FALSE(image.isNull());
  // Text in the first line at (50, 50); no frame at (100, 60).
  EXPECT_TRUE(AnyPixelOf(image, 50, 50, 160, 66, QColor(Qt::black)));
  EXPECT_EQ(Pixel(image, 460, 300), QColor(Qt::white));
}

TEST_F(CliTest, RenderFollowsTheModeAndTheSize) {
  // The coefficient plot: box from (100, 60) to (500, 260).
  Result r = Run({"render", "--coeff", kExamples + "lowpass400.txt", "--mode", "1", "c.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  QImage image = LoadImage(Path("c.png"));
  EXPECT_EQ(Pixel(image, 100, 60), QColor(Qt::black));
  EXPECT_EQ(Pixel(image, 500, 260), QColor(Qt::black));
  EXPECT_TRUE(AnyPixelOf(image, 101, 61, 499, 259, QColor(200, 0, 255)));

  // The waves: dotted green boxes from x 80 to 580, blue traces. A client
  // area only wider than the layout's is drawn at scale 1.
  r = Run({"render", "--coeff", kExamples + "coeff0.txt", "--wave", kExamples + "tones16s.wav",
           "--mode", "2", "--size", "700x520", "w.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  image = LoadImage(Path("w.png"));
  EXPECT_EQ(image.size(), QSize(700, 520));
  EXPECT_TRUE(AnyPixelOf(image, 80, 20, 580, 20, QColor(0, 255, 0)));
  EXPECT_TRUE(AnyPixelOf(image, 80, 270, 580, 270, QColor(0, 255, 0)));
  EXPECT_TRUE(AnyPixelOf(image, 81, 21, 579, 219, QColor(0, 0, 255)));
  EXPECT_TRUE(AnyPixelOf(image, 81, 271, 579, 469, QColor(0, 0, 255)));
}

TEST_F(CliTest, RenderPrintProducesAOnePagePdf) {
  const Result r = Run({"render", "--coeff", kExamples + "coeff0.txt", "--print", "page.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  const std::string pdf = ReadFile(Dir() / "page.pdf");
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  const std::regex page("/Type\\s*/Page[^s]");
  const auto count =
      std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
  EXPECT_EQ(count, 1);
  // No temporary file stays behind.
  for (const auto& entry : fs::directory_iterator(Dir())) {
    EXPECT_EQ(entry.path().filename().string().find(".tapwright-cli-"), std::string::npos);
  }
}

TEST_F(CliTest, RenderReportsAnOutputThatCannotBeWritten) {
  const Result r = Run({"render", "absent/out.png"});
  EXPECT_EQ(r.status, 1);
  // The same reason the window's save gives for a folder that is not there.
  EXPECT_EQ(r.err, "tapwright-cli: absent/out.png: 保存先のフォルダがありません。\n");
}

TEST_F(CliTest, RenderOntoADeviceWritesInPlaceAndKeepsTheDevice) {
  fs::create_symlink("/dev/null", Dir() / "device.pdf");
  const Result r = Run({"render", "--print", "device.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(Dir() / "device.pdf"));
  EXPECT_TRUE(fs::is_character_file(Dir() / "device.pdf"));
}

// --- saves that never surprise -----------------------------------------------

namespace robust {

bool IsWholePdf(const std::string& pdf) {
  const auto end = pdf.rfind("%%EOF");
  return pdf.rfind("%PDF-", 0) == 0 && end != std::string::npos && end + 8 >= pdf.size() &&
         pdf.find("startxref") != std::string::npos;
}

// Names in a folder that a save could have left behind: hidden ones other
// than the test's own .stdout and .stderr.
std::vector<std::string> Leftovers(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.' && entry.is_regular_file() && name != ".stdout" && name != ".stderr") {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace robust

struct RenderSaveCase {
  const char* name;
  std::vector<std::string> args;  // after "render --coeff coeff0.txt"
  ChildSetting setting;
  int status;
  std::string err;  // the whole of stderr
};

std::ostream& operator<<(std::ostream& out, const RenderSaveCase& c) { return out << c.name; }

class RenderSave : public CliTest, public ::testing::WithParamInterface<RenderSaveCase> {};

TEST_P(RenderSave, EveryStepIsCheckedAndAFailureKeepsTheOldFile) {
  const RenderSaveCase& c = GetParam();
  const std::string output = c.args.back();
  const std::string old = "the old bytes\n";
  Make(output, old);
  std::vector<std::string> args = {"render", "--coeff", kExamples + "coeff0.txt"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Result r = Run(args, false, c.setting);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.err, c.err);
  const std::string written = ReadFile(Dir() / output);
  if (c.status == 0) {
    if (output.ends_with(".pdf")) {
      EXPECT_TRUE(robust::IsWholePdf(written));
    } else {
      EXPECT_EQ(written.rfind("\x89PNG", 0), 0u);
    }
  } else {
    EXPECT_EQ(written, old) << "the old file must stay byte for byte";
  }
  EXPECT_TRUE(robust::Leftovers(Dir()).empty()) << robust::Leftovers(Dir()).front();
}

std::vector<RenderSaveCase> RenderSaveCases() {
  const std::string pdfCut =
      "tapwright-cli: old.pdf: the printed page could not be written whole (is the disk full?)\n";
  const std::string pngCut =
      "tapwright-cli: old.png: "
      "ファイルに書き込めませんでした（ファイルの大きさの上限を超えます）。\n";
  ChildSetting noTmpdir;
  noTmpdir.env = {{"TMPDIR", "/nonexistent-tapwright-tmp"}};
  const auto full = [](rlim_t bytes, bool quiet) {
    ChildSetting setting;
    setting.fileSizeLimit = bytes;
    setting.quietLimit = quiet;
    return setting;
  };
  std::vector<RenderSaveCase> cases;
  // The page is printed beside the target, not into TMPDIR.
  cases.push_back({"PdfWithTmpdirMissing", {"--print", "old.pdf"}, noTmpdir, 0, ""});
  cases.push_back({"PdfOnAFullDisk", {"--print", "old.pdf"}, full(4096, true), 1, pdfCut});
  cases.push_back(
      {"PdfBeyondTheFileSizeLimit", {"--print", "old.pdf"}, full(4096, false), 1, pdfCut});
  cases.push_back({"PngOnAFullDisk", {"old.png"}, full(1024, true), 1, pngCut});
  cases.push_back({"PngBeyondTheFileSizeLimit", {"old.png"}, full(1024, false), 1, pngCut});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, RenderSave, ::testing::ValuesIn(RenderSaveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoDisplayCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;
};

std::ostream& operator<<(std::ostream& out, const NoDisplayCase& c) { return out << c.name; }

class RenderWithoutDisplay : public CliTest, public ::testing::WithParamInterface<NoDisplayCase> {};

// A display named in the environment that is not there, or a Wayland one,
// must not matter: render paints offscreen, the same pixels and page.
TEST_P(RenderWithoutDisplay, PaintsOffscreenWhateverTheEnvironmentNames) {
  const std::vector<std::string> png = {"render", "--coeff", kExamples + "coeff0.txt", "a.png"};
  const std::vector<std::string> pdf = {"render", "--coeff", kExamples + "coeff0.txt", "--print",
                                        "a.pdf"};
  ASSERT_EQ(Run(png).status, 0);
  const std::string expected = ReadFile(Dir() / "a.png");
  fs::remove(Dir() / "a.png");
  const ChildSetting setting{GetParam().env, {}, true};
  const Result r = Run(png, false, setting);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ReadFile(Dir() / "a.png") == expected);
  const Result p = Run(pdf, false, setting);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_TRUE(robust::IsWholePdf(ReadFile(Dir() / "a.pdf")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderWithoutDisplay,
    ::testing::Values(NoDisplayCase{"XDisplayThatIsNotThere", {{"DISPLAY", ":987"}}},
                      NoDisplayCase{"WaylandDisplay", {{"WAYLAND_DISPLAY", "wayland-987"}}},
                      NoDisplayCase{"Both",
                                    {{"DISPLAY", ":987"}, {"WAYLAND_DISPLAY", "wayland-987"}}},
                      NoDisplayCase{"AndAPlatformThatNeedsOne",
                                    {{"DISPLAY", ":987"}, {"QT_QPA_PLATFORM", "xcb"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A link whose file does not exist yet gets its file; a link into a folder
// that is not there is an output that cannot be opened.
TEST_F(CliTest, FilterFollowsADanglingLinkAndRefusesOneIntoNoFolder) {
  fs::create_directory(Dir() / "sub");
  fs::create_symlink("sub/new.wav", Dir() / "link.wav");
  fs::create_symlink("missing/new.wav", Dir() / "nowhere.wav");
  const std::string coeff = kExamples + "coeff0.txt";
  const std::string wave = kExamples + "chirp8.wav";
  const Result ok = Run({"filter", coeff, wave, "link.wav"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_TRUE(fs::is_symlink(Dir() / "link.wav"));
  EXPECT_TRUE(ReadFile(Dir() / "sub/new.wav") == WindowWrite(coeff, wave, Path("window.wav")));
  const Result refused = Run({"filter", coeff, wave, "nowhere.wav"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, std::string("tapwright-cli: nowhere.wav: ") + kWriteError +
                             " 保存先のフォルダがありません。\n");
  EXPECT_TRUE(fs::is_symlink(Dir() / "nowhere.wav"));
  EXPECT_EQ(fs::read_symlink(Dir() / "nowhere.wav"), "missing/new.wav");
  EXPECT_FALSE(fs::exists(Dir() / "missing"));
}

// Runs `script` with bash in the test's folder, $CLI naming tapwright-cli,
// under a 30 s timeout: a command that hangs fails with status 124.
Result RunBash(const fs::path& dir, const std::string& script) {
  const std::string out = (dir / ".stdout").string();
  const std::string err = (dir / ".stderr").string();
  const std::string command = "cd '" + dir.string() + "' && CLI='" + TAPWRIGHT_CLI +
                              "' timeout 30 bash -c '" + script + "' > '" + out + "' 2> '" + err +
                              "'";
  const int status = std::system(command.c_str());
  Result result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  return result;
}

struct NoHangCase {
  const char* name;
  std::string script;  // for bash; "pipe" is a FIFO without a writer
  int status;
  std::string errPart;  // a part of stderr
};

std::ostream& operator<<(std::ostream& out, const NoHangCase& c) { return out << c.name; }

class NoPathHangs : public CliTest, public ::testing::WithParamInterface<NoHangCase> {};

// Whatever path a user types, the command ends, with a message.
TEST_P(NoPathHangs, TheCommandEndsWithAMessage) {
  const NoHangCase& c = GetParam();
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
  const Result r = RunBash(Dir(), c.script);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoPathHangs,
    ::testing::Values(NoHangCase{"CoefficientsFromAPipeWithoutWriter", "\"$CLI\" info --coeff pipe",
                                 1, "tapwright-cli: pipe: 係数ファイルから数値が届かないため"},
                      NoHangCase{
                          "WaveFromAPipeWithoutWriter", "\"$CLI\" info --wave pipe", 1,
                          "tapwright-cli: pipe: 「pipe」を読み込めませんでした。 3 秒待っても"},
                      NoHangCase{"FilterFromAPipeWithoutWriter",
                                 "\"$CLI\" filter " + kExamples + "coeff0.txt pipe out.wav", 1,
                                 "tapwright-cli: pipe: 「pipe」を読み込めませんでした。"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- "-" as standard output --------------------------------------------------

// The script's variables: $C the coefficients, $W the WAV file to filter.
std::string WithInputs(const std::string& script) {
  return "C=\"" + kExamples + "coeff0.txt\"; W=\"" + kExamples + "chirp8.wav\"; " + script;
}

bool Root() { return ::geteuid() == 0; }

// Runs tapwright-cli (the arguments after the script) with its standard
// output one end of a socket pair, and copies what comes out of the other
// end to the file "sock".
constexpr const char* kSocketScript = R"(import socket, subprocess, sys
a, b = socket.socketpair()
child = subprocess.Popen(sys.argv[1:], stdout=a)
a.close()
with open("sock", "wb") as out:
    while True:
        block = b.recv(65536)
        if not block:
            break
        out.write(block)
sys.exit(child.wait())
)";

struct StdoutCase {
  const char* name;
  std::string script;  // for bash, through WithInputs
  std::string file;    // what the script leaves the output in
  std::string before;  // the bytes in front of the output there
  bool needsRoot = false;
};

std::ostream& operator<<(std::ostream& out, const StdoutCase& c) { return out << c.name; }

class StandardOutput : public CliTest, public ::testing::WithParamInterface<StdoutCase> {};

// "-" writes the program's own standard output as it stands, as cat does,
// wherever it leads: never a name looked up again and replaced.
TEST_P(StandardOutput, GetsTheBytesWhereTheDescriptorStands) {
  const StdoutCase& c = GetParam();
  if (c.needsRoot && !Root()) GTEST_SKIP() << "needs root to run the command as another user";
  const std::string window =
      WindowWrite(kExamples + "coeff0.txt", kExamples + "chirp8.wav", Path("window.wav"));
  Make("sock.py", kSocketScript);
  const Result r = RunBash(Dir(), WithInputs(c.script));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ReadFile(Dir() / c.file) == c.before + window)
      << ReadFile(Dir() / c.file).size() << " bytes, not " << c.before.size() + window.size();
  EXPECT_TRUE(fs::is_symlink("/dev/stdout")) << "/dev/stdout was replaced";
}

INSTANTIATE_TEST_SUITE_P(
    Table, StandardOutput,
    ::testing::Values(
        StdoutCase{"AppendedToALog", "echo KEEP > log; \"$CLI\" filter \"$C\" \"$W\" - >> log",
                   "log", "KEEP\n"},
        StdoutCase{"BehindWhatTheShellWroteFirst",
                   "(echo HDR; \"$CLI\" filter \"$C\" \"$W\" -) > f", "f", "HDR\n"},
        StdoutCase{"AFileAlreadyDeleted",
                   "exec 3<>gone; rm gone; \"$CLI\" filter \"$C\" \"$W\" - >&3 || exit; "
                   "cat /proc/$$/fd/3 > copy",
                   "copy", ""},
        StdoutCase{"APipe", "\"$CLI\" filter \"$C\" \"$W\" - | cat > piped", "piped", ""},
        StdoutCase{"ASocket", "python3 sock.py \"$CLI\" filter \"$C\" \"$W\" -", "sock", ""},
        // The parent may open what the program itself could not.
        StdoutCase{"AFileOnlyTheParentMayOpen",
                   "chmod 755 .; : > mine; chmod 600 mine; setpriv --reuid=65534 --regid=65534 "
                   "--clear-groups \"$CLI\" filter \"$C\" \"$W\" - > mine",
                   "mine", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// "-" as the input is the program's own standard input, read from where it
// stands: the parent may have opened a file the program could not, and may
// have taken bytes of it already.
struct StdinCase {
  const char* name;
  std::string script;  // for bash, through WithInputs; the output goes to out.wav
  bool needsRoot = false;
};

std::ostream& operator<<(std::ostream& out, const StdinCase& c) { return out << c.name; }

class StandardInput : public CliTest, public ::testing::WithParamInterface<StdinCase> {};

TEST_P(StandardInput, IsReadFromWhereItStands) {
  const StdinCase& c = GetParam();
  if (c.needsRoot && !Root()) GTEST_SKIP() << "needs root to run the command as another user";
  const std::string window =
      WindowWrite(kExamples + "coeff0.txt", kExamples + "chirp8.wav", Path("window.wav"));
  const Result r = RunBash(Dir(), WithInputs(c.script));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ReadFile(Dir() / "out.wav") == window);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StandardInput,
    ::testing::Values(
        StdinCase{"BehindBytesAlreadyTaken",
                  "(printf JUNK!; cat \"$W\") > in.wav; "
                  "{ dd bs=5 count=1 of=/dev/null status=none; \"$CLI\" filter \"$C\" - out.wav; } "
                  "< in.wav"},
        StdinCase{"AFileOnlyTheParentMayOpen",
                  "chmod 755 .; cp \"$W\" secret.wav; chmod 600 secret.wav; setpriv --reuid=65534 "
                  "--regid=65534 --clear-groups \"$CLI\" filter \"$C\" - - < secret.wav > out.wav",
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The reason of a failed write ---------------------------------------------

struct WriteFailureCase {
  const char* name;
  std::string script;  // for bash, through WithInputs; exits with the CLI's status
  std::string err;     // the whole of stderr
  bool needsRoot = false;
};

std::ostream& operator<<(std::ostream& out, const WriteFailureCase& c) { return out << c.name; }

class WriteFailure : public CliTest, public ::testing::WithParamInterface<WriteFailureCase> {};

// The window's text, then the reason: exit 1, and "old.wav", the file that
// was there, keeps its bytes; nothing is left beside it.
TEST_P(WriteFailure, NamesTheReasonAfterTheWindowsTextAndKeepsTheOldFile) {
  const WriteFailureCase& c = GetParam();
  if (c.needsRoot && !Root()) GTEST_SKIP() << "needs root to act as another user";
  const std::string old = "the old bytes\n";
  Make("old.wav", old);
  const Result r = RunBash(Dir(), WithInputs(c.script));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(ReadFile(Dir() / "old.wav"), old);
  EXPECT_TRUE(robust::Leftovers(Dir()).empty()) << robust::Leftovers(Dir()).front();
}

std::vector<WriteFailureCase> WriteFailureCases() {
  const std::string text = kWriteError;
  const auto line = [&](const std::string& name, const std::string& reason) {
    return "tapwright-cli: " + name + ": " + text + " " + reason + "\n";
  };
  const std::string full = "ファイルに書き込めませんでした（ディスクの空き容量がありません）。";
  const std::string printed =
      "tapwright-cli: standard output: 書き込めませんでした（ディスクの空き容量がありません）。\n";
  const std::string tones = kExamples + "tones16s.wav";
  // A named pipe whose one reader is gone: its writer gets EPIPE.
  const std::string closedPipe = "mkfifo q; exec 4<>q 5>q; exec 4<&-; ";
  return {
      {"ADiskThatIsFull", "\"$CLI\" filter \"$C\" \"$W\" /dev/full", line("/dev/full", full)},
      {"ADesignOntoAFullDisk",
       "\"$CLI\" design lowpass --taps 3 --edges 3000 --fs 22050 -o /dev/full",
       line("/dev/full", full)},
      {"StandardOutputOnAFullDisk", "\"$CLI\" filter \"$C\" \"$W\" - > /dev/full",
       line("standard output", full)},
      // The commands that print: the same reason, in Japanese, whichever prints.
      {"TheResponseOntoAFullStandardOutput", "\"$CLI\" response \"$C\" > /dev/full", printed},
      {"TheInfoOntoAFullStandardOutput", "\"$CLI\" info --coeff \"$C\" > /dev/full", printed},
      {"ADesignOntoAFullStandardOutput",
       "\"$CLI\" design lowpass --taps 3 --edges 3000 --fs 22050 > /dev/full", printed},
      {"AnExportOntoAFullStandardOutput", "\"$CLI\" export --coeff \"$C\" --format csv > /dev/full",
       printed},
      {"AnAnalysisOntoAFullStandardOutput", "\"$CLI\" analyze phase --coeff \"$C\" > /dev/full",
       printed},
      {"TheFileSizeLimit", "ulimit -f 8; \"$CLI\" filter \"$C\" \"" + tones + "\" old.wav",
       line("old.wav", "ファイルに書き込めませんでした（ファイルの大きさの上限を超えます）。")},
      {"PermissionDenied",
       "chmod 755 .; chmod 444 old.wav; setpriv --reuid=65534 --regid=65534 --clear-groups "
       "\"$CLI\" filter \"$C\" \"$W\" old.wav",
       line("old.wav", "ファイルに書き込めません（アクセスが許可されていません）。"), true},
      {"AFolder", "mkdir sub; \"$CLI\" filter \"$C\" \"$W\" sub",
       line("sub", "フォルダには書き込めません。")},
      {"AFolderThatDoesNotExist", "\"$CLI\" filter \"$C\" \"$W\" no-such-folder/out.wav",
       line("no-such-folder/out.wav", "保存先のフォルダがありません。")},
      {"APipeWithoutReader", "mkfifo p; \"$CLI\" filter \"$C\" \"$W\" p",
       line("p",
            "書き込み用に開けませんでした（読み手のいないパイプか、つながっていない装置です）。")},
      {"StandardOutputAClosedPipe", closedPipe + "\"$CLI\" filter \"$C\" \"$W\" - >&5",
       line("standard output", "ファイルに書き込めませんでした（パイプの読み手がいません）。")},
      // Another user's link in a shared folder is not followed, whatever
      // fs.protected_symlinks says.
      {"ALinkAnotherUserPlantedInASharedFolder",
       "mkdir -m 1777 shared; ln -s ../planted.wav shared/x.wav; chown -h 12345 shared/x.wav; "
       "\"$CLI\" filter \"$C\" \"$W\" shared/x.wav; s=$?; test -e planted.wav && exit 9; exit $s",
       line("shared/x.wav",
            "誰でも書き込めるフォルダ（/tmp など）にある、ほかのユーザーのシンボリックリンクはたど"
            "りません。別の名前で保存してください。"),
       true},
  };
}

INSTANTIATE_TEST_SUITE_P(Table, WriteFailure, ::testing::ValuesIn(WriteFailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A 16-bit mono file of `frames` ramp samples whose data size field says
// `declared`.
std::string Wave16(std::uint32_t declared, int frames) {
  const auto le = [](std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::string s = "RIFF";
  le(s, 0x7FFFF024u, 4);
  s += "WAVEfmt ";
  le(s, 16, 4);
  le(s, 1, 2);
  le(s, 1, 2);
  le(s, 8000, 4);
  le(s, 16000, 4);
  le(s, 2, 2);
  le(s, 16, 2);
  s += "data";
  le(s, declared, 4);
  for (int i = 0; i < frames; ++i) le(s, static_cast<std::uint32_t>(i * 300), 2);
  return s;
}

// SoX streaming to a pipe leaves 0x7FFFF000 as the data size: the samples
// run to the end of the file, whether it is read whole or streamed.
TEST_F(CliTest, SoxsUnknownSizeRunsToTheEndOfTheData) {
  const std::string coeff = kExamples + "coeff0.txt";
  const std::string sox = Make("sox.wav", Wave16(0x7FFFF000u, 100));
  const std::string sized = Make("sized.wav", Wave16(200, 100));
  const Result info = Run({"info", "--wave", "sox.wav"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("\ndataBytes=200\n"), std::string::npos);
  EXPECT_NE(info.out.find("\nframeCount=100\n"), std::string::npos);
  const std::string expected = WindowWrite(coeff, sized, Path("window.wav"));
  const Result piped = RunBash(Dir(), "cat sox.wav | \"$CLI\" filter \"" + coeff + "\" - out.wav");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(ReadFile(Dir() / "out.wav") == expected);
}

// A file that ends before its stated data size is padded with silence, as
// the window pads it, and every way in says so, naming both sizes.
TEST_F(CliTest, ATruncatedInputIsPaddedAndTold) {
  const std::string coeff = kExamples + "coeff0.txt";
  Make("short.wav", Wave16(400, 50));
  const std::string told =
      "のデータがヘッダの長さより短くなっています（ヘッダでは 400 バイト、実際には 100 "
      "バイト）。足りない部分は無音として扱います。\n";
  const Result info = Run({"info", "--wave", "short.wav"});
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.err, "tapwright-cli: short.wav: warning: 「short.wav」" + told);
  EXPECT_NE(info.out.find("\nframeCount=200\n"), std::string::npos);

  const std::string window = WindowWrite(coeff, Path("short.wav"), Path("window.wav"));
  const Result file = Run({"filter", coeff, "short.wav", "out.wav"});
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(file.err, "tapwright-cli: short.wav: warning: 「short.wav」" + told);
  EXPECT_TRUE(ReadFile(Dir() / "out.wav") == window);

  const Result piped =
      RunBash(Dir(), "cat short.wav | \"$CLI\" filter \"" + coeff + "\" - piped.wav");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "tapwright-cli: -: warning: 「-」" + told);
  EXPECT_TRUE(ReadFile(Dir() / "piped.wav") == window);
}

// `yes RIFF` never becomes a WAV file: the whole read and the streamed pass
// refuse it alike, at its first bytes.
TEST_F(CliTest, AnEndlessRiffIsRefusedAlikeByEveryWayIn) {
  const std::string coeff = kExamples + "coeff0.txt";
  const Result info = RunBash(Dir(), "\"$CLI\" info --wave <(yes RIFF)");
  const Result filter = RunBash(Dir(), "yes RIFF | \"$CLI\" filter \"" + coeff + "\" - out.wav");
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(filter.status, 1);
  const std::string reason =
      "を読み込めませんでした。 RIFF ファイルですが WAV ファイルではありません";
  EXPECT_NE(info.err.find(reason), std::string::npos) << info.err;
  EXPECT_NE(filter.err.find(reason), std::string::npos) << filter.err;
  EXPECT_EQ(info.err.substr(info.err.find(reason)), filter.err.substr(filter.err.find(reason)));
  EXPECT_FALSE(fs::exists(Dir() / "out.wav"));
}

// A named pipe that a writer fills, whichever of the two opens it first:
// read as the file.
TEST_F(CliTest, FilterReadsANamedPipeLikeTheFile) {
  const std::string coeff = kExamples + "coeff0.txt";
  const std::string wave = kExamples + "tones16s.wav";
  const std::string window = WindowWrite(coeff, wave, Path("window.wav"));
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
  const Result r = RunBash(Dir(), "(cat \"" + wave + "\" > pipe) & \"$CLI\" filter \"" + coeff +
                                      "\" pipe out.wav; s=$?; wait; exit $s");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ReadFile(Dir() / "out.wav") == window);
}

// info reads the coefficient file once: its stop facts are those of the
// coefficients it shows, also for a pipe that can be read only once.
TEST_F(CliTest, InfoReadsTheCoefficientFileOnce) {
  const Result r = RunBash(Dir(), "\"$CLI\" info --coeff <(printf \"0.5 0.25 x\")");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto fields = Fields(r.out);
  EXPECT_EQ(fields.at("tapCount"), "2");
  EXPECT_EQ(fields.at("coeff"), "0.5 0.25");
  EXPECT_EQ(fields.at("stop"), "text");
  EXPECT_EQ(fields.at("stopLine"), "1");
  EXPECT_EQ(fields.at("stopColumn"), "10");
}

// Ctrl-C, a kill, a closed terminal, a timer, the CPU time limit or
// SIGKILL in the middle of writing a long output: no temporary file is
// left, the old file stays, and the program ends by the signal as before.
class FilterInterrupted : public CliTest, public ::testing::WithParamInterface<int> {};

TEST_P(FilterInterrupted, LeavesNoTemporaryBehind) {
  const int sig = GetParam();
  // 20 million stereo frames of silence, an 80 MB output to write: a sparse
  // input that costs no disk.
  const std::string head = WavBytes(2, 44100, 16, "");
  std::string header = head.substr(0, 40);
  const unsigned data = 80000000u;
  for (int i = 0; i < 4; ++i) header += static_cast<char>((data >> (8 * i)) & 0xFF);
  header.replace(4, 4,
                 std::string{char((data + 36) & 0xFF), char(((data + 36) >> 8) & 0xFF),
                             char(((data + 36) >> 16) & 0xFF), char((data + 36) >> 24)});
  Make("long.wav", header);
  fs::resize_file(Dir() / "long.wav", header.size() + data);
  const std::string old = "the old output\n";
  Make("out.wav", old);

  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, Dir().c_str(), IN_CREATE | IN_MODIFY), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGQUIT and SIGXCPU would leave a core file of their own.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    if (::chdir(Dir().c_str()) != 0) ::_exit(126);
    const std::string program = TAPWRIGHT_CLI;
    const std::string coeff = kExamples + "coeff0.txt";
    ::execl(program.c_str(), program.c_str(), "filter", coeff.c_str(), "long.wav", "out.wav",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The signal goes as soon as the temporary file is written to: a file
  // without a name shows as "#<inode>", a named one as ".out.wav.XXXXXX".
  std::string temporary;
  alignas(inotify_event) char events[4096];
  while (temporary.empty()) {
    const ssize_t n = ::read(watch, events, sizeof events);
    ASSERT_GT(n, 0);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      const std::string name = event->len > 0 ? event->name : "";
      if ((event->mask & IN_MODIFY) != 0 &&
          (name.rfind(".out.wav.", 0) == 0 || name.rfind("#", 0) == 0)) {
        temporary = name;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ASSERT_EQ(::kill(child, sig), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(watch);
  ASSERT_TRUE(WIFSIGNALED(status))
      << "the save ended before the signal came: exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), sig);
  EXPECT_FALSE(fs::exists(Dir() / temporary));
  EXPECT_TRUE(robust::Leftovers(Dir()).empty()) << robust::Leftovers(Dir()).front();
  EXPECT_EQ(ReadFile(Dir() / "out.wav"), old);
}

INSTANTIATE_TEST_SUITE_P(ExitSignals, FilterInterrupted,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1,
                                           SIGXCPU, SIGKILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// --- Studying: readout, the wave window and the stop report ---------------------

// The reference's gain, in the window's words, after the current one's; the
// figures are SciPy's freqz of the taps at the points' frequencies.
TEST_F(CliTest, RefCoeffKeepsAReferenceWhoseGainTheReadoutAdds) {
  const std::string coeff = Make("c.txt", "0.5 0.5\n");
  const std::string ref = Make("r.txt", "1 -1 0.5 -0.5 0.25\n");
  Result r = Run({"readout", "--coeff", coeff, "--ref-coeff", ref, "200", "60"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "f=3066.007 Hz  gain=-0.857 dB  ref=-2.277 dB  phase=-0.4368 rad\n");
  r = Run({"readout", "--ref-coeff", ref, "--coeff", coeff, "100", "60"});
  EXPECT_EQ(r.out, "f=3.509 Hz  gain=-0.000 dB  ref=-12.041 dB  phase=-0.0005 rad\n");
  // Without --coeff there is nothing to compare it with.
  r = Run({"render", "--ref-coeff", ref, "x.png"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--ref-coeff needs --coeff FILE"), std::string::npos) << r.err;
  // Only render and readout take it.
  r = Run({"info", "--coeff", coeff, "--ref-coeff", ref});
  EXPECT_EQ(r.status, 2);
  // A reference that cannot be read fails as --coeff's file would.
  r = Run({"readout", "--coeff", coeff, "--ref-coeff", "missing.txt", "200", "60"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.txt"), std::string::npos) << r.err;
}

TEST_F(CliTest, ReadoutPrintsThePaneTextOrNothingOutsideTheBoxes) {
  const std::string coeff = Make("c.txt", "0.5 0.5\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Stereo, 16-bit, 8000 Hz: left i, right -i, 600 frames.
  std::vector<int> values;
  for (int i = 0; i < 600; ++i) {
    values.push_back(i);
    values.push_back(-i);
  }
  const std::string wave = Make("s.wav", WavBytes(2, 8000, 16, Samples16(values)));
  const std::vector<Case> cases = {
      {{"readout", "--coeff", coeff, "100", "60"},
       "f=3.509 Hz  gain=-0.000 dB  phase=-0.0005 rad\n"},
      {{"readout", "--coeff", coeff, "99", "60"}, ""},
      {{"readout", "--coeff", coeff, "--mode", "1", "104", "160"}, "h[1]=0.5\n"},
      {{"readout", "--coeff", coeff, "--mode", "1", "-5", "160"}, ""},
      {{"readout", "--coeff", coeff, "--wave", wave, "--mode", "2", "180", "120"},
       "ch=1  n=100  t=0.012500 s  in=100  out=99.5\n"},
      {{"readout", "--coeff", coeff, "--wave", wave, "--mode", "2", "--channel", "2",
        "--wave-start", "100", "180", "370"},
       "ch=2  n=200  t=0.025000 s  in=-200  out=-199.5\n"},
      // Past the end the window is held at its last start, 100.
      {{"readout", "--coeff", coeff, "--wave", wave, "--mode", "2", "--wave-start", "5000", "580",
        "120"},
       "ch=1  n=599  t=0.074875 s  in=599  out=598.5\n"},
      // Without coefficients the start screen has no box.
      {{"readout", "--wave", wave, "--mode", "2", "180", "120"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CliTest, InfoTellsTheWaveWindowAndItsChannel) {
  const std::string wave = Make("s.wav", WavBytes(2, 8000, 16, Samples16(std::vector<int>(2400))));
  auto f = Fields(Run({"info", "--wave", wave}).out);
  EXPECT_EQ(f.at("waveStart"), "0");
  EXPECT_EQ(f.at("channel"), "1");
  f = Fields(Run({"info", "--wave", wave, "--wave-start", "300", "--channel", "2"}).out);
  EXPECT_EQ(f.at("waveStart"), "300");
  EXPECT_EQ(f.at("channel"), "2");
  // 1200 frames: the last start is 700.
  f = Fields(Run({"info", "--wave", wave, "--wave-start=100000"}).out);
  EXPECT_EQ(f.at("waveStart"), "700");
}

// today is the scale drawn without the option; file draws another picture.
TEST_F(CliTest, WaveScaleTodayIsTheDefaultPictureAndFileAnother) {
  const std::string coeff = Make("one.txt", "1\n");
  const std::string wave =
      Make("s.wav", WavBytes(1, 8000, 16, Samples16(std::vector<int>(600, 16384))));
  const auto render = [&](std::vector<std::string> extra, const std::string& name) {
    std::vector<std::string> args = {"render", "--coeff", coeff, "--wave", wave, "--mode", "2"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(Path(name));
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(Path(name));
  };
  const std::string plain = render({}, "plain.png");
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(render({"--wave-scale", "today"}, "today.png"), plain);
  EXPECT_NE(render({"--wave-scale", "file"}, "file.png"), plain);
}

TEST_F(CliTest, WaveWindowOptionsAreCheckedAsUsage) {
  const std::string mono = Make("m.wav", WavBytes(1, 8000, 16, Samples16({1, 2, 3})));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"info", "--wave", mono, "--channel", "2"}, "--channel: 2 needs a stereo WAV file"},
      {{"info", "--wave", mono, "--channel", "3"}, "--channel: give 1 or 2"},
      {{"render", "--wave", mono, "--wave-scale", "16", "x.png"},
       "--wave-scale: give today or file, not '16'"},
      {{"info", "--wave-start", "5"}, "need --wave"},
      {{"render", "--wave", mono, "--wave-start", "-1", "x.png"}, "--wave-start: give"},
      {{"readout", "1"}, "readout needs the client point X Y"},
      {{"readout", "1", "y"}, "X and Y are whole numbers"},
      {{"response", "--channel", "1", "c.txt"}, "takes no option --channel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(CliTest, AStopReportIsOneWarningLineAndNoFailure) {
  const std::string coeff = Make("row.csv", "0.25,0.5,0.25\n");
  const std::string wave = Make("w.wav", WavBytes(1, 8000, 16, Samples16({100, 200, 300})));

  Result r = Run({"response", coeff});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Lines(r.out).size(), 360u);
  const std::vector<std::string> err = Lines(r.err);
  ASSERT_EQ(err.size(), 1u) << r.err;
  EXPECT_EQ(err[0].rfind("tapwright-cli: " + coeff + ": warning: ", 0), 0u) << err[0];
  EXPECT_NE(err[0].find("係数を 1 個読み込みました。"), std::string::npos) << err[0];
  EXPECT_NE(err[0].find("1 行 5 桁目"), std::string::npos) << err[0];

  r = Run({"filter", coeff, wave, "out.wav"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
  EXPECT_TRUE(fs::exists(Dir() / "out.wav"));

  // info tells it in its own lines, without the warning.
  r = Run({"info", "--coeff", coeff});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Fields(r.out).at("stop"), "text");

  // A clean file says nothing.
  r = Run({"response", kExamples + "coeff0.txt"});
  EXPECT_EQ(r.err, "");
}

}  // namespace
