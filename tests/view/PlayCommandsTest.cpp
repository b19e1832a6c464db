// The playback commands on the scripted host and sound output: what can be
// chosen when, that the output played is the bytes Wave書き込み writes,
// the side switch at the same sample, Space, new coefficients while
// playing, what stops a playback, the messages, and the play line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "io/WavBuilder.h"
#include "io/WavWriter.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"
#include "view/WavWorkspace.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An absolute path from the build, so the tests find the example files whatever directory they are
// run from.
const std::string kExamples = std::string(TAPWRIGHT_SOURCE_DIR) + "/examples/";
constexpr std::size_t kFrameBytes = 4;  // tones16s.wav: 16-bit stereo
constexpr int kFrames = 11025;          // 0.5 s at 22050 Hz

Bytes ReadAllBytes(const std::string& path) { return wavtest::ReadBytes(path); }

// The bytes of `b` in the half-open range [from, to). The offsets count bytes, not frames, so
// callers multiply by the frame size. Nothing is checked here: `from` must not exceed `to`, nor
// `to` the size of `b`.
Bytes Slice(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(to));
}

Bytes Cat2(const Bytes& a, const Bytes& b) {
  Bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

// Whether the frame would show command `id` enabled.
bool Enabled(CTapwrightView& view, int id) {
  // A fresh CmdUi for each question, so no answer is left over from another command.
  fw::CmdUi ui;
  view.OnUpdateCmdUi(id, ui);
  return ui.enabled;
}

class PlayCommands : public ::testing::Test {
 protected:
  void LoadCoefficients(const std::string& name) {
    // The answer must be queued before the command runs, because the command asks the host for the
    // file while it executes. The same order holds for reading and writing waves.
    host.AnswerFile(kExamples + name);
    view.OnFirLoad();
  }
  void ReadWave(const std::string& name) {
    host.AnswerFile(kExamples + name);
    view.OnWaveRead();
  }
  // The samples that Wave書き込み writes now, without the header.
  Bytes WrittenSamples() {
    // Runs the real write command, so the bytes reflect the coefficients and signal at the moment
    // of the call. A test that needs the samples of an earlier filter must call this before
    // loading the next one, or bring the old filter back first. The 44 bytes skipped are the plain
    // PCM header: 12 for RIFF, 24 for the format chunk and 8 for the data chunk's head. Other
    // codings take the size from WavHeaderBytes.
    const std::string path = dir / "written.wav";
    host.AnswerFile(path);
    view.OnWaveWrite();
    const Bytes file = ReadAllBytes(path);
    return Slice(file, 44, file.size());
  }
  // The input's samples as the file holds them.
  Bytes InputSamples() {
    // The upper bound is counted from the frames, 44 + 11025 * 4 = 44144, so anything the file may
    // hold after its samples stays out of the comparison.
    const Bytes file = ReadAllBytes(kExamples + "tones16s.wav");
    return Slice(file, 44, 44 + kFrames * kFrameBytes);
  }
  fw::scripted::RecordingSurface Paint() {
    fw::scripted::RecordingSurface surface;
    view.OnDraw(surface);
    return surface;
  }

  // The order of these members matters: the view holds on to the host, so the host is built before
  // it and destroyed after it. `audio` is only a short name for the host's own output.
  wavtest::TempDir dir;
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
  fw::scripted::ScriptedAudioOutput& audio = host.audio;
};

// One row: the first three flags say which state to build, the last four which commands must then
// be enabled.
struct EnabledCase {
  const char* state;
  bool coefficients, signal, playing;
  bool input, output, stop, toggle;
};

TEST_F(PlayCommands, AreGreyedWhileThereIsNothingToPlayOrStop) {
  const EnabledCase cases[] = {
      {"new", false, false, false, false, false, false, false},
      {"coefficients only", true, false, false, false, false, false, false},
      {"signal only", false, true, false, true, false, false, true},
      {"both", true, true, false, true, true, false, true},
      {"playing", true, true, true, true, true, true, true},
  };
  for (const EnabledCase& c : cases) {
    SCOPED_TRACE(c.state);
    // Each row gets its own host and view instead of the fixture's, so that nothing loaded or
    // started by one row reaches the next.
    fw::scripted::ScriptedHost h{res::HostResourceTable()};
    CTapwrightView v{h};
    if (c.coefficients) {
      h.AnswerFile(kExamples + "coeff0.txt");
      v.OnFirLoad();
    }
    if (c.signal) {
      h.AnswerFile(kExamples + "tones16s.wav");
      v.OnWaveRead();
    }
    // Needs a signal, so a row with `playing` set must also set `signal`.
    if (c.playing) v.OnWavePlayInput();
    EXPECT_EQ(Enabled(v, ID_WAVE_PLAY_INPUT), c.input);
    EXPECT_EQ(Enabled(v, ID_WAVE_PLAY_OUTPUT), c.output);
    EXPECT_EQ(Enabled(v, ID_WAVE_PLAY_STOP), c.stop);
    EXPECT_EQ(Enabled(v, ID_WAVE_PLAY_TOGGLE), c.toggle);
    EXPECT_TRUE(Enabled(v, ID_WAVE_WRITE));
    // Greyed commands that still arrive (a key) do nothing.
    if (!c.input) v.OnWavePlayInput();
    if (!c.output) v.OnWavePlayOutput();
    // Only the playing row may have started the output, and just once: all its commands are
    // enabled, so neither call above runs for it. In the other rows a start would come from a
    // greyed command.
    EXPECT_EQ(h.audio.starts.size(), c.playing ? 1u : 0u);
  }
}

TEST_F(PlayCommands, TheOutputPlayedIsWhatWaveWriteWritesFromTheWindowStart) {
  LoadCoefficients("coeff0.txt");
  ReadWave("tones16s.wav");
  // No paint has filtered yet: the command brings the output up to date.
  view.OnWavePlayOutput();
  ASSERT_TRUE(audio.Active());
  ASSERT_EQ(audio.starts.size(), 1u);
  EXPECT_EQ(audio.Format(), (fw::AudioFormat{22050, 2, 16}));
  EXPECT_EQ(host.statusTexts.back(), "再生中 出力 0:00.000 / 0:00.500");
  // 1 << 20 is 1048576 bytes, far above the 44100 bytes of 11025 frames, so this pull drains the
  // playback to its end and returns only what there was.
  const Bytes played = audio.Pull(1 << 20);
  EXPECT_EQ(played, WrittenSamples());
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(PlayCommands, TheInputPlaysWithoutCoefficients) {
  ReadWave("tones16s.wav");
  view.OnWavePlayInput();
  ASSERT_TRUE(audio.Active());
  EXPECT_EQ(host.statusTexts.back(), "再生中 入力 0:00.000 / 0:00.500");
  EXPECT_EQ(audio.Pull(1 << 20), InputSamples());
}

TEST_F(PlayCommands, PlayingStartsAtTheDrawnWindowAndItsLineFollowsIt) {
  LoadCoefficients("coeff0.txt");
  ReadWave("tones16s.wav");
  view.m_displayMode = 2;
  // Sample 3000 at 22050 Hz lies at 0.13605 s, which is the 0:00.136 expected in the status text.
  view.SetWaveStart(3000);
  view.OnWavePlayInput();
  EXPECT_EQ(host.statusTexts.back(), "再生中 入力 0:00.136 / 0:00.500");
  EXPECT_EQ(audio.Pull(400 * kFrameBytes),
            Slice(InputSamples(), 3000 * kFrameBytes, 3400 * kFrameBytes));
  // 400 frames have been handed to the device but only 250 are heard. The line must follow what is
  // heard: sample 3250, drawn 250 pixels right of the plot's left edge at x = 80, one pixel per
  // sample.
  audio.Play(250);
  fw::scripted::RecordingSurface surface;
  view.OnDraw(surface);
  int lines = 0;
  for (const auto& segment : surface.Segments()) {
    if (segment.pen.color != 255) continue;
    ++lines;
    EXPECT_EQ(segment.x1, 80 + 250);
  }
  // One line in each of the two plots. The count also keeps the loop above from passing when no
  // line is drawn at all.
  EXPECT_EQ(lines, 2);
}

TEST_F(PlayCommands, TheOtherSideGoesOnAtTheSameSample) {
  LoadCoefficients("coeff0.txt");
  ReadWave("tones16s.wav");
  view.OnWavePlayInput();
  // Each pull moves the playback on, so the sides are switched at frame 1000 and again at frame
  // 1500. The slices below take up each side exactly where the one before it ended.
  const Bytes first = audio.Pull(1000 * kFrameBytes);
  view.OnWavePlayOutput();
  EXPECT_EQ(audio.starts.size(), 1u);  // the same playback goes on
  // The length is in UTF-8 bytes: three characters of 3 bytes, a space and two more of 3 bytes
  // make 16. The time after them is left out of the comparison.
  EXPECT_EQ(host.statusTexts.back().substr(0, 16), "再生中 出力");
  const Bytes second = audio.Pull(500 * kFrameBytes);
  view.OnWavePlayInput();
  const Bytes third = audio.Pull(1 << 20);

  const Bytes input = InputSamples();
  // Written after the pulls, which is sound because the coefficients have not changed since the
  // playback began.
  const Bytes output = WrittenSamples();
  EXPECT_EQ(first, Slice(input, 0, 1000 * kFrameBytes));
  EXPECT_EQ(second, Slice(output, 1000 * kFrameBytes, 1500 * kFrameBytes));
  EXPECT_EQ(third, Slice(input, 1500 * kFrameBytes, input.size()));
}

// coeff0 kept as the reference under highpass: Ctrl+3 plays what
// Wave書き込み writes with coeff0 current.
class ReferencePlay : public PlayCommands {
 protected:
  // The order is essential: coeff0's samples are written while it is still the current filter,
  // then it is kept as the reference, and only then is highpass loaded. Tests start with highpass
  // current and coeff0 as reference.
  void SetUp() override {
    LoadCoefficients("coeff0.txt");
    ReadWave("tones16s.wav");
    coeff0 = WrittenSamples();
    view.OnFirKeepReference();
    LoadCoefficients("highpass.txt");
    highpass = WrittenSamples();
    // If both filters gave the same bytes, the tests could not tell the reference from the output.
    // A failure here also keeps the test body from running.
    ASSERT_NE(coeff0, highpass);
  }
  Bytes coeff0, highpass;
};

TEST_F(ReferencePlay, PlaysTheOutputOfTheReferenceFilter) {
  EXPECT_TRUE(Enabled(view, ID_WAVE_PLAY_REFERENCE));
  // Sent by its command ID rather than by calling the handler, so the routing from the ID to the
  // handler is tested as well.
  view.OnCmdMsg(ID_WAVE_PLAY_REFERENCE);
  ASSERT_TRUE(audio.Active());
  EXPECT_EQ(host.statusTexts.back(), "再生中 参照 0:00.000 / 0:00.500");
  EXPECT_EQ(audio.Pull(1 << 20), coeff0);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ReferencePlay, TheThreeSidesGoOnAtTheSameSample) {
  view.OnWavePlayInput();
  // The switches fall at frames 1000, 1500 and 2200. Returning to the reference must continue at
  // 2200, not at 1500 where that side was left.
  const Bytes first = audio.Pull(1000 * kFrameBytes);
  view.OnWavePlayReference();
  const Bytes second = audio.Pull(500 * kFrameBytes);
  view.OnWavePlayOutput();
  const Bytes third = audio.Pull(700 * kFrameBytes);
  view.OnWavePlayReference();
  const Bytes fourth = audio.Pull(1 << 20);
  EXPECT_EQ(audio.starts.size(), 1u);
  EXPECT_EQ(first, Slice(InputSamples(), 0, 1000 * kFrameBytes));
  EXPECT_EQ(second, Slice(coeff0, 1000 * kFrameBytes, 1500 * kFrameBytes));
  EXPECT_EQ(third, Slice(highpass, 1500 * kFrameBytes, 2200 * kFrameBytes));
  EXPECT_EQ(fourth, Slice(coeff0, 2200 * kFrameBytes, coeff0.size()));
}

TEST_F(ReferencePlay, SpacePlaysTheReferenceAgainAfterIt) {
  view.OnWavePlayReference();
  // The first toggle stops the playback, the second starts it with the side that was playing.
  view.OnWavePlayToggle();
  EXPECT_FALSE(audio.Active());
  view.OnWavePlayToggle();
  ASSERT_TRUE(audio.Active());
  EXPECT_EQ(view.GetPlayback().Side(), io::PlaybackSide::Reference);
}

TEST_F(ReferencePlay, ANewReferenceIsHeardFromTheNextBufferAndDroppingItStops) {
  view.OnWavePlayReference();
  const Bytes before = audio.Pull(2000 * kFrameBytes);
  // highpass becomes the reference, coeff0 the current filter.
  view.OnFirSwapReference();
  // The side is still the reference, but the filter behind it is now highpass, so the expected
  // bytes change filter at frame 2000 without a gap or a repeat.
  const Bytes after = audio.Pull(1000 * kFrameBytes);
  EXPECT_EQ(before, Slice(coeff0, 0, 2000 * kFrameBytes));
  EXPECT_EQ(after, Slice(highpass, 2000 * kFrameBytes, 3000 * kFrameBytes));
  // The side being played loses its source, so the playback has to end. The filtered reference
  // samples are released too, as the null pointer below shows.
  view.OnFirDropReference();
  EXPECT_FALSE(view.GetPlayback().Playing());
  EXPECT_FALSE(Enabled(view, ID_WAVE_PLAY_REFERENCE));
  EXPECT_EQ(view.m_refOutput.left, nullptr);
}

TEST_F(PlayCommands, WithoutAReferenceTheReferenceItemIsHiddenAndDoesNothing) {
  LoadCoefficients("coeff0.txt");
  ReadWave("tones16s.wav");
  fw::CmdUi ui;
  // The view must still answer for the command, although the answer is to hide it.
  ASSERT_TRUE(view.OnUpdateCmdUi(ID_WAVE_PLAY_REFERENCE, ui));
  EXPECT_EQ(ui.visible, false);
  EXPECT_FALSE(ui.enabled);
  view.OnCmdMsg(ID_WAVE_PLAY_REFERENCE);
  EXPECT_TRUE(audio.starts.empty());
  // Nothing is filtered for a reference that is not there.
  view.OnWavePlayOutput();
  EXPECT_EQ(view.m_refOutput.left, nullptr);
}

TEST_F(PlayCommands, SpaceStopsAndPlaysAgainTheSidePlayedLast) {
  LoadCoefficients("coeff0.txt");
  ReadWave("tones16s.wav");
  // Before anything was played, Space plays the input.
  view.OnWavePlayToggle();
  ASSERT_TRUE(audio.Active());
  EXPECT_EQ(view.GetPlayback().Side(), io::PlaybackSide::Input);
  // Switches the side of the running playback, which makes the output the side that the later
  // toggle has to remember.
  view.OnWavePlayOutput();
  view.OnWavePlayToggle();
  EXPECT_FALSE(audio.Active());
  EXPECT_FALSE(view.GetPlayback().Playing());
  EXPECT_EQ(host.statusTexts.back(), "");
  view.OnWavePlayToggle();
  ASSERT_TRUE(audio.Active());
  EXPECT_EQ(view.GetPlayback().Side(), io::PlaybackSide::Output);
  // From the start again, not from where it stopped.
  EXPECT_EQ(audio.Pull(8), Slice(WrittenSamples(), 0, 8));
}

TEST_F(PlayCommands, NewCoefficientsAreHeardFromTheNextBuffer) {
  LoadCoefficients("coeff0.txt");
  ReadWave("tones16s.wav");
  view.OnWavePlayOutput();
  const Bytes before = audio.Pull(2000 * kFrameBytes);
  // Taken before the next load, since the write command uses whatever coefficients are current.
  const Bytes lowpass = WrittenSamples();
  // No paint between the load and the next buffer.
  LoadCoefficients("highpass.txt");
  const Bytes after = audio.Pull(1 << 20);
  EXPECT_TRUE(view.GetPlayback().Playing());
  const Bytes highpass = WrittenSamples();
  ASSERT_NE(lowpass, highpass);
  EXPECT_EQ(before, Slice(lowpass, 0, 2000 * kFrameBytes));
  EXPECT_EQ(after, Slice(highpass, 2000 * kFrameBytes, highpass.size()));
}

// A design's OK commits its taps as a load does: the output that plays
// follows them from the next buffer, with no paint between.
TEST_F(PlayCommands, DesignedCoefficientsAreHeardFromTheNextBuffer) {
  LoadCoefficients("coeff0.txt");
  ReadWave("tones16s.wav");
  view.OnWavePlayOutput();
  const Bytes before = audio.Pull(2000 * kFrameBytes);
  const Bytes lowpass = WrittenSamples();
  // A single tap of 1.0 passes the signal through unchanged, so the designed output can be checked
  // against the input file itself and not only against what the writer produces.
  const std::vector<double> identity = {1.0};
  view.TakeCoefficients(identity, "design");
  const Bytes after = audio.Pull(1 << 20);
  EXPECT_TRUE(view.GetPlayback().Playing());
  const Bytes designed = WrittenSamples();
  ASSERT_NE(lowpass, designed);
  EXPECT_EQ(Slice(designed, 0, kFrames * kFrameBytes), InputSamples());
  EXPECT_EQ(before, Slice(lowpass, 0, 2000 * kFrameBytes));
  EXPECT_EQ(after, Slice(designed, 2000 * kFrameBytes, designed.size()));
}

// The design panel while the output plays: each pause in its changes is
// heard from the next buffer, with no paint between.
TEST_F(PlayCommands, ThePanelsDesignsAreHeardFromTheNextBuffer) {
  LoadCoefficients("coeff0.txt");
  ReadWave("tones16s.wav");
  view.OnWavePlayOutput();
  // The panel opens and the call returns, so the test can go on pulling sound while the panel is
  // up.
  view.OnFirDesign();
  const Bytes before = audio.Pull(2000 * kFrameBytes);
  host.UserSelectRadio(IDC_RADIO_LOWPASS, 1);
  host.UserSetText(IDC_EDIT_TAPS, "41");
  host.UserSetText(IDC_EDIT_EDGES, "3000");
  // The host's time has not moved since the edits, so the pause has not ended and these 1000
  // frames must still come from the old filter.
  const Bytes inPause = audio.Pull(1000 * kFrameBytes);
  // Moves the scripted clock by the length of the pause, without any real waiting, which lets the
  // panel commit its design.
  host.AdvanceTime(CDlgDesign::kPauseMs);
  const Bytes after = audio.Pull(1 << 20);
  EXPECT_TRUE(view.GetPlayback().Playing());
  ASSERT_EQ(view.m_tapCount, 41);
  const Bytes highpass = WrittenSamples();
  // One undo must bring coeff0 back, which also shows that the three edits in the panel were
  // committed as a single step. The designed samples are written before it, while they are still
  // the current output.
  view.OnEditUndo();
  const Bytes lowpass = WrittenSamples();
  ASSERT_NE(lowpass, highpass);
  EXPECT_EQ(before, Slice(lowpass, 0, 2000 * kFrameBytes));
  EXPECT_EQ(inPause, Slice(lowpass, 2000 * kFrameBytes, 3000 * kFrameBytes))
      << "nothing changes before the pause ends";
  EXPECT_EQ(after, Slice(highpass, 3000 * kFrameBytes, highpass.size()));
}

TEST_F(PlayCommands, StopAndANewReadStopThePlayback) {
  LoadCoefficients("coeff0.txt");
  ReadWave("tones16s.wav");
  view.OnWavePlayOutput();
  // Only an increase is required below, not an exact count: after a stop the frame has to ask
  // again which commands are enabled.
  const int updates = host.commandUiUpdates;
  view.OnWavePlayStop();
  EXPECT_FALSE(audio.Active());
  EXPECT_EQ(host.statusTexts.back(), "");
  EXPECT_GT(host.commandUiUpdates, updates);
  EXPECT_FALSE(Enabled(view, ID_WAVE_PLAY_STOP));

  view.OnWavePlayInput();
  ASSERT_TRUE(audio.Active());
  // Replaces the signal that is being played, so the playback must end before its samples go away.
  ReadWave("chirp16.wav");
  EXPECT_FALSE(audio.Active());
  EXPECT_FALSE(view.GetPlayback().Playing());
  // One stop from the command and one from the new read.
  EXPECT_EQ(audio.stops, 2);
  // A read that the user cancels changes nothing, and stops nothing.
  view.OnWavePlayInput();
  host.CancelFile();
  view.OnWaveRead();
  EXPECT_TRUE(audio.Active());
}

TEST_F(PlayCommands, TheEndOfTheSignalStopsAndBringsTheIdleTextBack) {
  ReadWave("tones16s.wav");
  view.OnWavePlayInput();
  // 100 frames at 22050 Hz last 4.535 ms, and the expected text shows 0:00.004: the milliseconds
  // are cut off, not rounded.
  audio.Play(100);
  EXPECT_EQ(host.statusTexts.back(), "再生中 入力 0:00.004 / 0:00.500");
  // The device reaches the end by itself, with no stop command, and the view has to leave its
  // playing state just the same.
  audio.Finish();
  EXPECT_FALSE(view.GetPlayback().Playing());
  EXPECT_EQ(host.statusTexts.back(), "");
  EXPECT_FALSE(Enabled(view, ID_WAVE_PLAY_STOP));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(PlayCommands, NoDeviceOrARefusedFormatIsOneMessageAndChangesNothingElse) {
  LoadCoefficients("coeff0.txt");
  ReadWave("tones16s.wav");
  // Painted before the snapshot, so that filtering done for the first time is not counted as a
  // change made by the play command.
  Paint();
  const std::string before = wavtest::Describe(view);
  audio.refusal = "音声出力装置がこの形式を再生できません。";
  view.OnWavePlayOutput();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "音声出力装置がこの形式を再生できません。");
  EXPECT_EQ(host.messages[0].type, fw::MB_ICONEXCLAMATION);

  // The first half has a device that refuses the format; from here there is no device at all. Each
  // failed attempt adds exactly one message.
  host.hasAudio = false;
  view.OnWavePlayInput();
  ASSERT_EQ(host.messages.size(), 2u);
  // Only a part of the text is looked for, so the message may say more than this sentence.
  EXPECT_NE(host.messages[1].text.find("音声出力装置が見つかりません。"), std::string::npos);

  EXPECT_FALSE(view.GetPlayback().Playing());
  // A playback that never started must not have shown a position, not even briefly.
  EXPECT_TRUE(host.statusTexts.empty());
  EXPECT_EQ(wavtest::Describe(view), before);
}

TEST_F(PlayCommands, ADeviceThatFailsStopsThePlaybackWithOneMessage) {
  ReadWave("tones16s.wav");
  view.OnWavePlayInput();
  // Unlike a refusal, this comes after a successful start, so the view has a running playback to
  // clear as well as a message to show.
  audio.Fail("再生中に音声出力装置が止まりました。");
  EXPECT_FALSE(view.GetPlayback().Playing());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "再生中に音声出力装置が止まりました。");
  EXPECT_EQ(host.statusTexts.back(), "");
}

// The segments drawn with the play line's pen.
std::vector<fw::scripted::Segment> PlayLines(const fw::scripted::RecordingSurface& surface) {
  std::vector<fw::scripted::Segment> lines;
  for (const auto& s : surface.Segments()) {
    if (s.pen.color == 255) lines.push_back(s);
  }
  return lines;
}

TEST_F(PlayCommands, TheWaveScreenMarksThePositionHeardWhileItIsInTheWindow) {
  LoadCoefficients("coeff0.txt");
  ReadWave("tones16s.wav");
  view.m_displayMode = 2;
  // Drawn before anything plays. Its log is the baseline for the plots during playback and for the
  // screen after the end.
  const fw::scripted::RecordingSurface still = Paint();
  EXPECT_TRUE(PlayLines(still).empty());

  view.OnWavePlayOutput();
  // All of the signal is handed over before any of it is heard, so a line placed by the buffered
  // position instead of the heard one would miss x = 203.
  audio.Pull(1 << 20);
  audio.Play(123);
  const fw::scripted::RecordingSurface playing = Paint();
  const auto lines = PlayLines(playing);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].x1, 80 + 123);
  EXPECT_EQ(lines[0].x2, 80 + 123);
  EXPECT_EQ(lines[0].y1, 20);
  EXPECT_EQ(lines[0].y2, 220);
  EXPECT_EQ(lines[1].x1, 80 + 123);
  EXPECT_EQ(lines[1].y1, 270);
  EXPECT_EQ(lines[1].y2, 470);
  EXPECT_TRUE(playing.Faults().empty());
  // The pen made for the line must be released again by the end of the paint.
  EXPECT_EQ(playing.LivePens(), 0);
  // The plots come first, drawn as before; the lines follow them.
  EXPECT_EQ(std::vector<std::string>(
                playing.Log().begin(),
                playing.Log().begin() + static_cast<std::ptrdiff_t>(still.Log().size())),
            still.Log());

  // Moving on inside the window repaints; past its right edge the window
  // pages on to the position heard, whose line then stands at its left
  // edge, and follows it from there.
  std::size_t repaints = host.invalidations.size();
  audio.Play(1);
  EXPECT_EQ(host.invalidations.size(), repaints + 1);
  Paint();
  audio.Play(1000);
  // 123 + 1 + 1000 = 1124 samples heard. That is the window's new start, so the line stands at x =
  // 80, and ten samples later at x = 90.
  EXPECT_EQ(view.m_study.waveStart, 1124);
  EXPECT_GT(host.invalidations.size(), repaints + 1);
  auto paged = PlayLines(Paint());
  ASSERT_EQ(paged.size(), 2u);
  EXPECT_EQ(paged[0].x1, 80);
  audio.Play(10);
  paged = PlayLines(Paint());
  ASSERT_EQ(paged.size(), 2u);
  EXPECT_EQ(paged[0].x1, 90);

  // After the end the window stays where the sound took it, without a line.
  audio.Finish();
  const fw::scripted::RecordingSurface after = Paint();
  EXPECT_TRUE(PlayLines(after).empty());
  // Brings the window back to where the baseline was drawn. Without this the logs would differ
  // because of the paging alone.
  view.SetWaveStart(0);
  EXPECT_EQ(Paint().Log(), still.Log());
}

TEST_F(PlayCommands, OtherScreensAndPrintedPagesAreDrawnAsWhenNothingPlays) {
  LoadCoefficients("coeff0.txt");
  ReadWave("tones16s.wav");
  // Returns the whole drawing log, so any extra or changed operation shows up and not just a play
  // line. It leaves the view in the mode it was given.
  const auto draw = [&](int mode, bool printing) {
    view.m_displayMode = mode;
    fw::scripted::RecordingSurface surface;
    surface.SetPrinting(printing);
    view.OnDraw(surface);
    return surface.Log();
  };
  // The third drawing is the wave screen in print: the mode that shows a line on the screen must
  // not put one on paper.
  const std::vector<std::string> screens[] = {draw(0, false), draw(1, false), draw(2, true)};
  view.OnWavePlayInput();
  audio.Play(10);  // inside the window
  EXPECT_EQ(draw(0, false), screens[0]);
  EXPECT_EQ(draw(1, false), screens[1]);
  EXPECT_EQ(draw(2, true), screens[2]);
  // The progress of a playback off the wave screen repaints nothing.
  draw(0, false);
  // Counted after the draw in mode 0, because the comparisons above left the view in the wave
  // screen's mode, where progress does repaint.
  const std::size_t repaints = host.invalidations.size();
  audio.Play(5);
  EXPECT_EQ(host.invalidations.size(), repaints);
}

// Files of 24-bit PCM and 64-bit float play as the same sound in codings
// that sound servers take: 32-bit integers (the written sample above a zero
// byte) and the nearest 32-bit floats of the written values.
struct WideCase {
  const char* name;
  std::uint16_t tag;
  std::uint16_t bits;
  double scale;  // of the test signal, in the file's units
  // The format the output must be opened with, which differs from the file's own coding.
  fw::AudioFormat device;
};

// The written samples as the device gets them, converted here on their own.
Bytes AsDevice(const WideCase& c, const Bytes& written) {
  Bytes device;
  // A zero put below the three little-endian bytes multiplies the sample by 256: 01 02 03, which
  // is 0x030201, becomes 00 01 02 03, which is 0x03020100. The loop bound leaves out an incomplete
  // sample at the end.
  if (c.bits == 24) {
    for (std::size_t i = 0; i + 3 <= written.size(); i += 3) {
      device.insert(device.end(), {0, written[i], written[i + 1], written[i + 2]});
    }
    return device;
  }
  for (std::size_t i = 0; i + 8 <= written.size(); i += 8) {
    double value = 0;
    // Copied bytewise, since the data in the byte vector need not be aligned for a double.
    std::memcpy(&value, written.data() + i, 8);
    const float nearest = static_cast<float>(value);  // inside the floats' range
    std::uint8_t four[4];
    std::memcpy(four, &nearest, 4);
    device.insert(device.end(), four, four + 4);
  }
  return device;
}

class PlayWideCodings : public PlayCommands, public testing::WithParamInterface<WideCase> {};

TEST_P(PlayWideCodings, PlayTheWritersSamplesWidenedOrNarrowedOnBothSides) {
  const WideCase& c = GetParam();
  constexpr std::size_t kLength = 3000;
  std::vector<double> left(kLength), right(kLength);
  for (std::size_t i = 0; i < kLength; ++i) {
    const double t = static_cast<double>(i);
    // The peak stays below 0.9 * 4.0e6 = 3.6e6, inside the 24-bit limit of 8388607, so the writer
    // has nothing to clip. Left and right differ, so swapped channels would be noticed.
    left[i] = c.scale * (0.6 * std::sin(t * 0.05) + 0.3 * std::sin(t * 1.3));
    right[i] = c.scale * 0.7 * std::cos(t * 0.11);
  }
  io::WavSignal file;
  file.format.formatTag = c.tag;
  file.format.subFormat = c.tag;
  file.format.channels = 2;
  file.format.sampleRate = 22050;
  file.format.bitsPerSample = c.bits;
  // Two channels of 24 bits give 6 bytes a frame, two of 64 bits give 16.
  file.format.blockAlign = static_cast<std::uint16_t>(2 * c.bits / 8);
  file.format.byteRate = 22050u * file.format.blockAlign;
  file.frameCount = kLength;
  // The signal only points into the two vectors, so they must stay alive and unresized until the
  // file is written.
  file.left = left.data();
  file.right = right.data();
  const std::string in = dir / "wide.wav";
  ASSERT_TRUE(io::WriteWavFile(in, file).Ok());
  const std::size_t header = io::WavHeaderBytes(file.format);
  // Two channels of 4 bytes, the same for both codings because each is played in 32 bits.
  const std::size_t deviceFrame = 8;

  LoadCoefficients("coeff0.txt");
  host.AnswerFile(in);
  view.OnWaveRead();
  view.OnWavePlayInput();
  ASSERT_TRUE(audio.Active());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(audio.Format(), c.device);
  // 8003 bytes end 3 bytes into frame 1000, so the side is switched in the middle of a frame and
  // even of a sample.
  const Bytes first = audio.Pull(1000 * deviceFrame + 3);  // cuts a frame
  view.OnWavePlayOutput();
  const Bytes rest = audio.Pull(1 << 20);

  // A frame takes 2 * bits / 8 = bits / 4 bytes, so 3000 frames are 18000 bytes at 24 bits and
  // 48000 at 64 bits. Either way the device gets 24000.
  const Bytes input = AsDevice(c, Slice(ReadAllBytes(in), header, header + kLength * c.bits / 4));
  const std::string outPath = dir / "written.wav";
  host.AnswerFile(outPath);
  view.OnWaveWrite();
  const Bytes outFile = ReadAllBytes(outPath);
  const Bytes output = AsDevice(c, Slice(outFile, header, outFile.size()));
  ASSERT_EQ(input.size(), kLength * deviceFrame);
  ASSERT_EQ(output.size(), kLength * deviceFrame);
  ASSERT_NE(input, output);
  // The frame begun goes on from the input; the output from the next one.
  EXPECT_EQ(first, Slice(input, 0, 1000 * deviceFrame + 3));
  // The remaining 5 bytes of frame 1000 still come from the input. Switching at once would join
  // two halves of different samples into one wrong value.
  EXPECT_EQ(rest, Cat2(Slice(input, 1000 * deviceFrame + 3, 1001 * deviceFrame),
                       Slice(output, 1001 * deviceFrame, output.size())));
}

INSTANTIATE_TEST_SUITE_P(Codings, PlayWideCodings,
                         testing::Values(WideCase{"Pcm24", 1, 24, 4.0e6, {22050, 2, 32}},
                                         WideCase{"Float64", 3, 64, 0.5, {22050, 2, 32, true}}),
                         [](const testing::TestParamInfo<WideCase>& info) {
                           // Names each case in the test's name, so a failure shows the coding and
                           // not just an index.
                           return std::string(info.param.name);
                         });

}  // namespace
