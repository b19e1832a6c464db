// Reads off the window's thread, on the scripted backend: a host with a
// window thread runs the read and load commands on threads of their own,
// and their results arrive through its task queue, which the test runs as
// the window's thread would. A FIFO that the test writes into is the slow
// source: while it sends, the window's thread answers (paints, commands,
// the status line tells how far the read has come), Esc cancels and
// nothing changes, and a newer read cancels the one before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "io/WavBuilder.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"
#include "view/WavWorkspace.h"

namespace {

using wavtest::Bytes;

// 16-bit mono at 8000 Hz, first, first + 1, ... (mod 1000): 2 bytes a frame.
Bytes Wave(int first, int frames = 1000) {
  std::vector<int> values(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) values[i] = first + i % 1000;
  return wavtest::Canonical(1, 8000, 16, wavtest::Samples16(values));
}

// The writing end of a FIFO. It is opened for writing on a thread of its
// own, an open that returns once the reader has opened the FIFO: the bytes
// sent then reach that reader, and it sees the end once this is closed.
// (A writer that closed before the reader opened would leave it a FIFO
// that never had a writer, which it waits for.)
class Fifo {
 public:
  explicit Fifo(std::string path) : m_path(std::move(path)) {
    if (::mkfifo(m_path.c_str(), 0600) != 0) return;
    m_made = true;
    m_opening = std::async(std::launch::async,
                           [path = m_path] { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC); });
  }
  ~Fifo() { Close(); }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  bool Ok() const { return m_made; }
  const std::string& Path() const { return m_path; }
  // Waits for the reader to open the FIFO, then writes.
  bool Send(const Bytes& bytes, std::size_t from, std::size_t to) {
    const int fd = Fd();
    return fd >= 0 &&
           ::write(fd, bytes.data() + from, to - from) == static_cast<ssize_t>(to - from);
  }
  // Closes the writing end. A FIFO whose reader has not opened it, or
  // opened and closed it before the writer's open began (a read cancelled
  // while it waited): a reader of its own ends the writer's wait.
  void Close() {
    if (m_opening.valid() &&
        m_opening.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      const int reader = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (Fd() >= 0) ::close(m_fd);
      m_fd = -1;
      if (reader >= 0) ::close(reader);
      return;
    }
    if (Fd() >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int Fd() {
    if (m_opening.valid()) m_fd = m_opening.get();
    return m_fd;
  }

  std::string m_path;
  bool m_made = false;
  std::future<int> m_opening;
  int m_fd = -1;
};

bool Enabled(CTapwrightView& view, int id) {
  fw::CmdUi ui;
  view.OnUpdateCmdUi(id, ui);
  return ui.enabled;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Also notes what the status bar said when each message box came up.
class StatusAtMessageHost : public fw::scripted::ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  std::vector<std::string> statusAtMessage;
  int MessageBox(std::string_view text, unsigned type, unsigned helpId) override {
    statusAtMessage.push_back(statusTexts.empty() ? std::string() : statusTexts.back());
    return ScriptedHost::MessageBox(text, type, helpId);
  }
};

class BackgroundRead : public ::testing::Test {
 protected:
  void SetUp() override { host.windowThread = true; }
  // Runs what the readers post until `job` has delivered its result.
  void RunUntilDelivered(const std::shared_ptr<const view::ReadJob>& job) {
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(host.tasks->RunUntil([&] { return job->Delivered(); }));
  }
  std::string LastStatus() const {
    return host.statusTexts.empty() ? std::string("(none)") : host.statusTexts.back();
  }

  wavtest::TempDir dir;
  StatusAtMessageHost host{res::HostResourceTable()};
  CTapwrightView view{host};
};

TEST_F(BackgroundRead, ASlowPipeKeepsTheWindowAnsweringAndEscCancelsWithNothingChanged) {
  Fifo fifo(dir / "slow.wav");
  ASSERT_TRUE(fifo.Ok());
  // 80000 bytes of samples: a stream's header is read from its first 64 KiB.
  const Bytes wave = Wave(100, 40000);
  const std::string before = wavtest::Describe(view);

  host.AnswerFile(fifo.Path());
  view.OnWaveRead();
  // The command has returned with nothing sent yet: the read runs on.
  ASSERT_TRUE(view.ReadsRunning());
  const std::shared_ptr<const view::ReadJob> job = view.Reads().wave.Job();
  EXPECT_EQ(LastStatus(), "読み込み中 slow.wav（Esc で中止）");
  EXPECT_TRUE(Enabled(view, ID_WAVE_PLAY_STOP));

  // The header and a part of the samples: the status line tells how far.
  ASSERT_TRUE(fifo.Send(wave, 0, 44 + 70000));
  ASSERT_TRUE(host.tasks->RunUntil(
      [&] { return EndsWith(LastStatus(), " バイト / 80000 バイト（Esc で中止）"); }));
  EXPECT_EQ(LastStatus().rfind("読み込み中 slow.wav ", 0), 0u) << LastStatus();

  // Meanwhile the window's thread paints and takes commands, and the
  // workspace is what it was.
  fw::scripted::RecordingSurface surface;
  view.OnDraw(surface);
  EXPECT_FALSE(surface.Log().empty());
  EXPECT_TRUE(Enabled(view, ID_WAVE_READ));
  EXPECT_EQ(wavtest::Describe(view), before);

  // Esc: the read is dropped, the status line and the stop command go back.
  const std::size_t invalidations = host.invalidations.size();
  EXPECT_TRUE(view.OnCmdMsg(ID_WAVE_PLAY_STOP));
  EXPECT_FALSE(view.ReadsRunning());
  EXPECT_EQ(LastStatus(), "");
  EXPECT_FALSE(Enabled(view, ID_WAVE_PLAY_STOP));

  // The rest arrives: the reader ends, and what it read is not taken.
  ASSERT_TRUE(fifo.Send(wave, 44 + 70000, wave.size()));
  fifo.Close();
  RunUntilDelivered(job);
  EXPECT_EQ(wavtest::Describe(view), before);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.invalidations.size(), invalidations);
  EXPECT_EQ(LastStatus(), "");
}

// The temporary folder (TMPDIR) while it lives.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& path) : m_path(path) {
    ::mkdir(path.c_str(), 0700);
    if (const char* old = std::getenv("TMPDIR")) m_old = old;
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~ScratchFolder() {
    if (m_old) {
      ::setenv("TMPDIR", m_old->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  std::vector<std::string> Listing() const { return wavtest::Listing(m_path); }

 private:
  std::string m_path;
  std::optional<std::string> m_old;
};

// A long signal from a slow pipe (the bound for holding a signal whole set
// to 0 here) is copied to a scratch file as it comes, off the window's
// thread: the window answers meanwhile, and Esc cancels with nothing
// changed and nothing left in the temporary folder. Read to its end, the
// signal is read from the copy where it is shown, and the copy has no name.
TEST_F(BackgroundRead, ALongSlowPipeIsCopiedWhileTheWindowAnswersAndEscCancelsIt) {
  const ScratchFolder scratch(dir / "scratch");
  view.m_signal.wholeSignalBytes = 0;
  const Bytes wave = Wave(100, 40000);
  const std::string before = wavtest::Describe(view);
  {
    Fifo fifo(dir / "slow.wav");
    ASSERT_TRUE(fifo.Ok());
    host.AnswerFile(fifo.Path());
    view.OnWaveRead();
    ASSERT_TRUE(view.ReadsRunning());
    const std::shared_ptr<const view::ReadJob> job = view.Reads().wave.Job();
    ASSERT_TRUE(fifo.Send(wave, 0, 44 + 70000));
    ASSERT_TRUE(host.tasks->RunUntil(
        [&] { return EndsWith(LastStatus(), " バイト / 80000 バイト（Esc で中止）"); }));
    fw::scripted::RecordingSurface surface;
    view.OnDraw(surface);
    EXPECT_FALSE(surface.Log().empty());
    EXPECT_TRUE(Enabled(view, ID_WAVE_READ));
    EXPECT_EQ(wavtest::Describe(view), before);
    EXPECT_TRUE(scratch.Listing().empty());

    EXPECT_TRUE(view.OnCmdMsg(ID_WAVE_PLAY_STOP));
    EXPECT_FALSE(view.ReadsRunning());
    EXPECT_EQ(LastStatus(), "");
    ASSERT_TRUE(fifo.Send(wave, 44 + 70000, wave.size()));
    fifo.Close();
    RunUntilDelivered(job);
    EXPECT_EQ(wavtest::Describe(view), before);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(scratch.Listing().empty());
  }

  Fifo fifo(dir / "again.wav");
  ASSERT_TRUE(fifo.Ok());
  host.AnswerFile(fifo.Path());
  view.OnWaveRead();
  const std::shared_ptr<const view::ReadJob> job = view.Reads().wave.Job();
  ASSERT_TRUE(fifo.Send(wave, 0, wave.size()));
  fifo.Close();
  RunUntilDelivered(job);
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(view.m_waveLoaded, 1);
  ASSERT_NE(view.m_signal.reader, nullptr);
  EXPECT_EQ(view.m_frameCount, 40000);
  EXPECT_EQ(view.m_signal.first, 0);
  ASSERT_GT(view.m_signal.held, 0);
  EXPECT_LE(view.m_signal.held, 3 * view.m_waveSpan + 1);
  for (long long k = 0; k < view.m_signal.held; ++k) {
    ASSERT_EQ(view.m_inL[k], 100.0 + static_cast<double>(k % 1000)) << k;
  }
  view.SetWaveStart(39000);
  for (long long k = 0; k < view.m_signal.held; ++k) {
    const long long frame = view.m_signal.first + k;
    ASSERT_EQ(view.m_inL[k], frame < 40000 ? 100.0 + static_cast<double>(frame % 1000) : 0.0)
        << frame;
  }
  EXPECT_TRUE(scratch.Listing().empty());
}

TEST_F(BackgroundRead, WhatWasReadIsCommittedAllAtOnceOnTheWindowsThread) {
  const std::string path = dir / "whole.wav";
  wavtest::WriteBytes(path, Wave(7));
  host.AnswerFile(path);
  view.OnWaveRead();
  const std::shared_ptr<const view::ReadJob> job = view.Reads().wave.Job();
  ASSERT_NE(job, nullptr);
  // Nothing reaches the workspace before the window's thread takes it.
  EXPECT_EQ(view.m_waveLoaded, 0);
  EXPECT_EQ(view.m_inL.get(), nullptr);
  RunUntilDelivered(job);
  EXPECT_FALSE(view.ReadsRunning());
  EXPECT_EQ(view.m_waveLoaded, 1);
  EXPECT_EQ(view.m_frameCount, 1000);
  EXPECT_EQ(view.m_sampleRate, 8000);
  EXPECT_EQ(view.m_inL[0], 7.0);
  EXPECT_EQ(view.m_inL[999], 1006.0);
  EXPECT_EQ(view.m_waveFacts.sourceName, path);
  EXPECT_EQ(LastStatus(), "");
  ASSERT_FALSE(host.invalidations.empty());
  EXPECT_GE(host.commandUiUpdates, 2);
}

TEST_F(BackgroundRead, ARefusedFileIsToldWhenItsReadArrivesAndChangesNothing) {
  const std::string good = dir / "good.wav";
  const std::string bad = dir / "bad.wav";
  wavtest::WriteBytes(good, Wave(1));
  wavtest::WriteBytes(bad, wavtest::Riff(wavtest::Chunk("data", Bytes(8))));
  host.AnswerFile(good);
  view.OnWaveRead();
  RunUntilDelivered(view.Reads().wave.Job());
  const std::string before = wavtest::Describe(view);
  host.AnswerFile(bad);
  view.OnWaveRead();
  RunUntilDelivered(view.Reads().wave.Job());
  EXPECT_EQ(wavtest::Describe(view), before);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text.rfind("「bad.wav」を読み込めませんでした。\n", 0), 0u)
      << host.messages[0].text;
  // The read is over in the status bar before its message box comes up.
  EXPECT_EQ(host.statusAtMessage, std::vector<std::string>{""});
}

TEST_F(BackgroundRead, ANewerReadCancelsTheOneBefore) {
  Fifo fifo(dir / "old.wav");
  ASSERT_TRUE(fifo.Ok());
  host.AnswerFile(fifo.Path());
  view.OnWaveRead();
  const std::shared_ptr<const view::ReadJob> older = view.Reads().wave.Job();
  ASSERT_NE(older, nullptr);

  const std::string path = dir / "new.wav";
  wavtest::WriteBytes(path, Wave(500));
  host.AnswerFile(path);
  view.OnWaveRead();
  const std::shared_ptr<const view::ReadJob> newer = view.Reads().wave.Job();
  ASSERT_NE(newer, older);
  EXPECT_TRUE(older->Cancelled());
  RunUntilDelivered(newer);
  EXPECT_EQ(view.m_inL[0], 500.0);

  // The older one, cancelled while it waits for its header, ends by itself
  // without a byte sent (it waits no longer for the patience); it is not
  // taken.
  RunUntilDelivered(older);
  EXPECT_EQ(view.m_inL[0], 500.0);
  EXPECT_EQ(view.m_waveFacts.sourceName, path);
}

TEST_F(BackgroundRead, EscCancelsAReadWhileTheSignalPlaysOnAndThenStopsIt) {
  const std::string path = dir / "playing.wav";
  wavtest::WriteBytes(path, Wave(3));
  host.AnswerFile(path);
  view.OnWaveRead();
  RunUntilDelivered(view.Reads().wave.Job());
  view.OnWavePlayInput();
  ASSERT_TRUE(view.GetPlayback().Playing());

  Fifo fifo(dir / "next.wav");
  ASSERT_TRUE(fifo.Ok());
  host.AnswerFile(fifo.Path());
  view.OnWaveRead();
  const std::shared_ptr<const view::ReadJob> job = view.Reads().wave.Job();
  // The read tells itself in the status line while the signal plays.
  EXPECT_EQ(LastStatus(), "読み込み中 next.wav（Esc で中止）");
  host.audio.Play(100);
  EXPECT_EQ(LastStatus(), "読み込み中 next.wav（Esc で中止）");

  EXPECT_TRUE(view.OnCmdMsg(ID_WAVE_PLAY_STOP));
  EXPECT_FALSE(view.ReadsRunning());
  EXPECT_TRUE(view.GetPlayback().Playing());
  EXPECT_EQ(LastStatus().rfind("再生中 入力 ", 0), 0u) << LastStatus();
  EXPECT_TRUE(view.OnCmdMsg(ID_WAVE_PLAY_STOP));
  EXPECT_FALSE(view.GetPlayback().Playing());

  fifo.Close();
  RunUntilDelivered(job);
  EXPECT_EQ(view.m_inL[0], 3.0);
}

TEST_F(BackgroundRead, ACoefficientLoadRunsOffTheWindowsThreadAndEscCancelsIt) {
  Fifo fifo(dir / "taps.txt");
  ASSERT_TRUE(fifo.Ok());
  const std::string before = wavtest::Describe(view);
  host.AnswerFile(fifo.Path());
  view.OnFirLoad();
  ASSERT_TRUE(view.ReadsRunning());
  const std::shared_ptr<const view::ReadJob> cancelled = view.Reads().coeff.Job();
  EXPECT_EQ(LastStatus(), "読み込み中 taps.txt（Esc で中止）");
  EXPECT_TRUE(view.OnCmdMsg(ID_WAVE_PLAY_STOP));
  const Bytes text{'0', '.', '5', ' ', '0', '.', '5', '\n'};
  ASSERT_TRUE(fifo.Send(text, 0, text.size()));
  fifo.Close();
  RunUntilDelivered(cancelled);
  EXPECT_EQ(wavtest::Describe(view), before);

  const std::string path = dir / "taps2.txt";
  wavtest::WriteBytes(path, Bytes{'0', '.', '2', '5', ' ', '0', '.', '7', '5', '\n'});
  host.AnswerFile(path);
  view.OnFirLoad();
  EXPECT_EQ(view.m_coeffLoaded, 0);
  RunUntilDelivered(view.Reads().coeff.Job());
  EXPECT_EQ(view.m_coeffLoaded, 1);
  EXPECT_EQ(view.m_tapCount, 2);
  EXPECT_EQ(view.m_coeff[1], 0.75);
  EXPECT_EQ(view.m_coeffFileName, path);
}

TEST_F(BackgroundRead, AReadThatArrivesAfterTheViewHasGoneIsDropped) {
  Fifo fifo(dir / "late.wav");
  ASSERT_TRUE(fifo.Ok());
  std::shared_ptr<const view::ReadJob> job;
  {
    CTapwrightView gone{host};
    host.AnswerFile(fifo.Path());
    gone.OnWaveRead();
    job = gone.Reads().wave.Job();
    ASSERT_NE(job, nullptr);
  }
  EXPECT_TRUE(job->Cancelled());
  // Cancelled, it stops waiting for its header and ends by itself.
  RunUntilDelivered(job);
  EXPECT_TRUE(host.messages.empty());
}

TEST(BackgroundReadWithoutWindowThread, ReadsAtOnceAsTheCommandLineDoes) {
  wavtest::TempDir dir;
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
  const std::string path = dir / "now.wav";
  wavtest::WriteBytes(path, Wave(9));
  host.AnswerFile(path);
  view.OnWaveRead();
  EXPECT_FALSE(view.ReadsRunning());
  EXPECT_EQ(view.m_inL[0], 9.0);
  EXPECT_EQ(host.tasks->Posted(), 0u);
}

}  // namespace
