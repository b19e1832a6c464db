// A file the window refuses is refused by the readers of the streamed pass
// with the window's reason.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fw/scripted/ScriptedHost.h"
#include "io/ByteSource.h"
#include "io/PipeFeeder.h"
#include "io/WavBuilder.h"
#include "io/WavOpen.h"
#include "view/TapwrightView.h"

namespace {

using wavtest::Bytes;
using wavtest::PipeFeeder;

// A file the window refuses is refused with the window's reason, from a
// file and from a pipe alike (the pipe read until its end, or until its
// first bytes cannot begin a WAV file).
TEST(StreamRefusal, TheReasonOfTheWindowsMessage) {
  using wavtest::Cat;
  using wavtest::Chunk;
  using wavtest::Fmt;
  using wavtest::Riff;
  const Bytes data = wavtest::Samples16({1, 2, 3, 4});
  const std::vector<Bytes> refused = {
      {},
      Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W'},
      Bytes(70000, 'x'),
      Riff(Cat({Chunk("fmt ", Fmt(3, 8000, 16)), Chunk("data", data)})),
      Riff(Cat({Chunk("fmt ", Fmt(1, 44100, 16)), Chunk("LIST", Bytes{'I', 'N', 'F', 'O'})})),
      Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("LIST", Bytes(8, 0), 0xFFFFFFF0u),
                Chunk("data", data)})),
      Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("data", data, 0x7FFFFFFFu)})),
  };
  for (const Bytes& file : refused) {
    SCOPED_TRACE(testing::Message() << file.size() << " bytes");
    wavtest::TempDir dir;
    wavtest::WriteBytes(dir / "in.wav", file);
    fw::scripted::ScriptedHost host;
    CTapwrightView v(host);
    host.AnswerFile(dir / "in.wav");
    v.OnWaveRead();
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string& message = host.messages[0].text;

    const io::WavInput fromFile = io::OpenWav(std::make_unique<io::MemorySource>(file));
    ASSERT_FALSE(fromFile.Ok());
    EXPECT_EQ(message, "「in.wav」を読み込めませんでした。\n" + fromFile.reason);
    PipeFeeder feeder(file, 4096);
    const io::WavInput fromPipe = io::OpenWav(feeder.ReadEnd(), true);
    ASSERT_FALSE(fromPipe.Ok());
    EXPECT_EQ(fromPipe.reason, fromFile.reason);
  }
}

}  // namespace
