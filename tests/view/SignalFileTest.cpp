// A signal read where it is shown against the same signal held whole: two
// views of one file, one holding the whole signal, one reading its file as
// it is shown (its threshold set to 0), draw the same calls on every screen
// position and channel, read out the same values, write the same bytes,
// play the same bytes of either side from any frame, and count the same
// clipped outputs; the one reading its file holds no more than the stretch
// around the window. The same holds of a view that reads the file's bytes
// from a named pipe, which it copies as it reads. With the taps quantised, the same holds of the
// fixed-point pass, and the reference filter's output plays the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsp/FixedPoint.h"
#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "io/PipeFeeder.h"
#include "io/WavBuilder.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"
#include "view/WavWorkspace.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kExamples = std::string(TAPWRIGHT_SOURCE_DIR) + "/examples/";

struct Side {
  explicit Side(std::uint64_t wholeBytes) { view.m_signal.wholeSignalBytes = wholeBytes; }
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};

  void Load(const std::string& coeff, const std::string& wave) {
    host.AnswerFile(kExamples + coeff);
    view.OnFirLoad();
    host.AnswerFile(wave);
    view.OnWaveRead();
  }
  fw::scripted::RecordingSurface Paint() { return wavtest::PaintOf(view); }
  Bytes Play(int id, long long start) { return wavtest::PlayFrom(view, host, id, start); }
  bool Enabled(int id) {
    fw::CmdUi ui;
    view.OnUpdateCmdUi(id, ui);
    return ui.enabled;
  }
  // The taps made 12-bit integers (the float ones kept as the reference),
  // and the fixed-point pass chosen.
  void ChooseFixedPoint() {
    view.QuantizeCurrent({12, 11, dsp::Rounding::Floor, dsp::Overflow::Saturate});
    const std::size_t shown = host.messages.size();
    view.OnWaveFixed();
    EXPECT_EQ(host.messages.size(), shown) << "refused";
    fw::CmdUi ui;
    view.OnUpdateCmdUi(ID_WAVE_FIXED, ui);
    EXPECT_TRUE(ui.checked);
  }
};

// An example file, read from the file itself or from a named pipe of the
// same name that sends its bytes: a stream, which is read from a copy
// where it is shown.
struct SignalCase {
  const char* file;
  bool stream;
};

class SignalFile : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    const SignalCase& c = GetParam();
    whole.Load("lowpass400.txt", kExamples + c.file);
    std::string path = kExamples + c.file;
    if (c.stream) {
      path = dir / c.file;
      ASSERT_TRUE(fifo.Start(path, wavtest::ReadBytes(kExamples + c.file)));
    }
    file.Load("lowpass400.txt", path);
    whole.view.m_displayMode = 2;
    file.view.m_displayMode = 2;
    ASSERT_TRUE(file.view.m_signal.reader != nullptr);
    ASSERT_TRUE(whole.view.m_signal.reader == nullptr);
  }
  wavtest::TempDir dir;
  wavtest::FifoFeeder fifo;
  Side whole{UINT64_MAX};
  Side file{0};
};

TEST_P(SignalFile, PaintsAndReadsOutWhatTheWholeSignalShows) {
  const int frames = whole.view.m_frameCount;
  ASSERT_EQ(file.view.m_frameCount, frames);
  const int channels = whole.view.m_channels;
  for (const int channel : {1, 2}) {
    if (channel == 2 && channels != 2) break;
    if (whole.view.m_study.waveChannel != channel) {
      whole.view.OnDrawChannel();
      file.view.OnDrawChannel();
    }
    for (const long long start :
         {0LL, 1LL, 399LL, 4321LL, frames / 2LL, frames - 501LL, 1LL << 40}) {
      whole.view.SetWaveStart(start);
      file.view.SetWaveStart(start);
      ASSERT_EQ(whole.view.m_study.waveStart, file.view.m_study.waveStart);
      const auto a = whole.Paint();
      const auto b = file.Paint();
      EXPECT_EQ(a.Log(), b.Log()) << "start " << start << " channel " << channel;
      for (int x = 70; x <= 590; x += 13) {
        for (const int y : {120, 370}) {
          EXPECT_EQ(whole.view.ReadoutAt(x, y), file.view.ReadoutAt(x, y))
              << "x " << x << " y " << y << " start " << start;
        }
      }
      EXPECT_LE(file.view.m_signal.held, 3 * file.view.m_waveSpan + 1);
    }
  }
}

// Zoomed in and out (the envelope of each column), both views draw the
// same calls and read out the same values.
TEST_P(SignalFile, ZoomedWindowsDrawTheSame) {
  const int frames = whole.view.m_frameCount;
  for (const int span : {100, 250, 2000, 5000, frames}) {
    for (Side* s : {&whole, &file}) {
      s->view.SetWaveStart(1234);
      s->view.SetWaveSpan(span, 250);
      s->Paint();
    }
    ASSERT_EQ(whole.view.m_waveSpan, file.view.m_waveSpan);
    ASSERT_EQ(whole.view.m_study.waveStart, file.view.m_study.waveStart);
    const auto a = whole.Paint();
    const auto b = file.Paint();
    EXPECT_EQ(a.Log(), b.Log()) << "span " << span;
    for (int x = 70; x <= 590; x += 17) {
      for (const int y : {120, 370}) {
        EXPECT_EQ(whole.view.ReadoutAt(x, y), file.view.ReadoutAt(x, y))
            << "x " << x << " span " << span;
      }
    }
  }
}

TEST_P(SignalFile, WritesTheBytesOfTheWholeSignal) {
  whole.host.AnswerFile(dir / "whole.wav");
  whole.view.OnWaveWrite();
  file.host.AnswerFile(dir / "file.wav");
  file.view.OnWaveWrite();
  const Bytes a = wavtest::ReadBytes(dir / "whole.wav");
  ASSERT_GT(a.size(), 44u);
  EXPECT_TRUE(a == wavtest::ReadBytes(dir / "file.wav"));
  EXPECT_EQ(whole.view.WholePassCount(), file.view.WholePassCount());
}

TEST_P(SignalFile, PlaysTheBytesOfTheWholeSignal) {
  for (const int id : {ID_WAVE_PLAY_INPUT, ID_WAVE_PLAY_OUTPUT}) {
    for (const long long start : {0LL, 3000LL}) {
      whole.view.SetWaveStart(start);
      file.view.SetWaveStart(start);
      whole.view.OnCmdMsg(id);
      file.view.OnCmdMsg(id);
      ASSERT_TRUE(whole.host.audio.Active());
      ASSERT_TRUE(file.host.audio.Active());
      // Pulled in pieces of odd sizes, as a device does.
      Bytes a, b;
      for (;;) {
        const Bytes pa = whole.host.audio.Pull(4093);
        const Bytes pb = file.host.audio.Pull(4093);
        a.insert(a.end(), pa.begin(), pa.end());
        b.insert(b.end(), pb.begin(), pb.end());
        if (pa.empty() && pb.empty()) break;
      }
      EXPECT_GT(a.size(), 0u);
      EXPECT_TRUE(a == b) << "command " << id << " from " << start;
      whole.view.OnCmdMsg(ID_WAVE_PLAY_STOP);
      file.view.OnCmdMsg(ID_WAVE_PLAY_STOP);
    }
  }
}

TEST_P(SignalFile, NewCoefficientsFilterTheStretchAgain) {
  for (Side* s : {&whole, &file}) {
    s->view.SetWaveStart(2000);
    s->Paint();
    s->host.AnswerFile(kExamples + "highpass.txt");
    s->view.OnFirLoad();
  }
  EXPECT_EQ(whole.Paint().Log(), file.Paint().Log());
  EXPECT_EQ(whole.view.WholePassCount(), file.view.WholePassCount());
}

// The reference filter's output (the float taps kept when the current ones
// were quantised) plays the same bytes from the file as from the whole
// signal, started on its own and switched to while the output plays.
TEST_P(SignalFile, PlaysTheReferenceOutputOfTheWholeSignal) {
  for (Side* s : {&whole, &file}) {
    s->view.QuantizeCurrent({6, 5, dsp::Rounding::Floor, dsp::Overflow::Saturate});
    ASSERT_TRUE(s->view.m_reference.has_value());
  }
  EXPECT_TRUE(file.Enabled(ID_WAVE_PLAY_REFERENCE));
  for (const long long start : {0LL, 3000LL}) {
    const Bytes a = whole.Play(ID_WAVE_PLAY_REFERENCE, start);
    const Bytes b = file.Play(ID_WAVE_PLAY_REFERENCE, start);
    EXPECT_GT(a.size(), 0u);
    EXPECT_TRUE(a == b) << "from " << start;
    EXPECT_FALSE(a == whole.Play(ID_WAVE_PLAY_OUTPUT, start)) << "the reference is not the output";
  }
  Bytes a, b;
  for (Side* s : {&whole, &file}) {
    s->view.SetWaveStart(0);
    s->view.OnCmdMsg(ID_WAVE_PLAY_OUTPUT);
    ASSERT_TRUE(s->host.audio.Active());
    Bytes& played = s == &whole ? a : b;
    played = s->host.audio.Pull(4000);
    s->view.OnCmdMsg(ID_WAVE_PLAY_REFERENCE);
    for (Bytes piece; !(piece = s->host.audio.Pull(4093)).empty();) {
      played.insert(played.end(), piece.begin(), piece.end());
    }
    s->view.OnCmdMsg(ID_WAVE_PLAY_STOP);
  }
  EXPECT_GT(a.size(), 4000u);
  EXPECT_TRUE(a == b);
  // Dropping the reference while it plays stops it, in both.
  for (Side* s : {&whole, &file}) {
    s->view.SetWaveStart(0);
    s->view.OnCmdMsg(ID_WAVE_PLAY_REFERENCE);
    ASSERT_TRUE(s->host.audio.Active());
    s->view.OnCmdMsg(ID_FIR_REF_DROP);
    EXPECT_FALSE(s->view.GetPlayback().Playing());
    EXPECT_FALSE(s->Enabled(ID_WAVE_PLAY_REFERENCE));
  }
}

// The fixed-point pass is chosen for a signal read from its file as for
// one held whole, and draws, reads out, counts, writes and plays the same.
TEST_P(SignalFile, TheFixedPointPassIsThatOfTheWholeSignal) {
  file.host.AnswerFile(dir / "float.wav");
  file.view.OnWaveWrite();
  whole.ChooseFixedPoint();
  file.ChooseFixedPoint();
  for (const long long start : {0LL, 399LL, 4321LL, 1LL << 40}) {
    whole.view.SetWaveStart(start);
    file.view.SetWaveStart(start);
    EXPECT_EQ(whole.Paint().Log(), file.Paint().Log()) << "start " << start;
    for (int x = 70; x <= 590; x += 13) {
      for (const int y : {120, 370}) {
        EXPECT_EQ(whole.view.ReadoutAt(x, y), file.view.ReadoutAt(x, y))
            << "x " << x << " y " << y << " start " << start;
      }
    }
  }
  for (const int span : {2000, whole.view.m_frameCount}) {
    for (Side* s : {&whole, &file}) {
      s->view.SetWaveStart(1234);
      s->view.SetWaveSpan(span, 250);
    }
    EXPECT_EQ(whole.Paint().Log(), file.Paint().Log()) << "span " << span;
  }
  EXPECT_EQ(whole.view.WholePassCount(), file.view.WholePassCount());

  whole.host.AnswerFile(dir / "whole.wav");
  whole.view.OnWaveWrite();
  file.host.AnswerFile(dir / "file.wav");
  file.view.OnWaveWrite();
  const Bytes a = wavtest::ReadBytes(dir / "whole.wav");
  ASSERT_GT(a.size(), 44u);
  EXPECT_TRUE(a == wavtest::ReadBytes(dir / "file.wav"));
  EXPECT_FALSE(a == wavtest::ReadBytes(dir / "float.wav")) << "written through the float pass";

  for (const long long start : {0LL, 3000LL}) {
    EXPECT_TRUE(whole.Play(ID_WAVE_PLAY_OUTPUT, start) == file.Play(ID_WAVE_PLAY_OUTPUT, start))
        << "from " << start;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SignalFile,
    ::testing::Values(SignalCase{"tones16s.wav", false}, SignalCase{"chirp16.wav", false},
                      SignalCase{"chirp8.wav", false}, SignalCase{"tones16s.wav", true},
                      SignalCase{"chirp16.wav", true}, SignalCase{"chirp8.wav", true}),
    [](const auto& info) {
      const std::string name = info.param.file;
      return name.substr(0, name.find('.')) + (info.param.stream ? "FromAPipe" : "");
    });

// A stream whose buffers stay within the bound is held whole, as it always
// was, and reads as the file does.
TEST(SignalStream, AShortOneIsHeldWhole) {
  wavtest::TempDir dir;
  wavtest::FifoFeeder fifo;
  ASSERT_TRUE(fifo.Start(dir / "chirp16.wav", wavtest::ReadBytes(kExamples + "chirp16.wav")));
  Side stream{view::kWholeSignalBytes};
  Side whole{UINT64_MAX};
  stream.Load("lowpass400.txt", dir / "chirp16.wav");
  whole.Load("lowpass400.txt", kExamples + "chirp16.wav");
  ASSERT_EQ(stream.view.m_waveLoaded, 1);
  EXPECT_EQ(stream.view.m_signal.reader, nullptr);
  ASSERT_EQ(stream.view.m_frameCount, whole.view.m_frameCount);
  EXPECT_TRUE(std::equal(stream.view.m_inL.get(), stream.view.m_inL.get() + whole.view.m_frameCount,
                         whole.view.m_inL.get()));
  EXPECT_EQ(stream.Paint().Log(), whole.Paint().Log());
}

}  // namespace
