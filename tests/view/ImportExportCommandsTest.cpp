// 係数のインポート and 係数のエクスポート driven through the scripted host:
// the import commits the taps as a load does and says what it read, a
// refused file changes nothing, and every export form reads back through the
// import to the same taps, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "TempFolder.h"
#include "fw/scripted/ScriptedHost.h"
#include "view/TapwrightView.h"

namespace {

using viewtest::TempFolder;

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal, so a lost sign in an
// export shows up.
std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// Binary mode keeps the bytes as stored. A file that can't be opened gives an empty string rather
// than an error, so callers that need the file to exist check for that themselves.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ImportCommand, CommitsTheTapsAsALoadDoesAndSaysWhatItRead) {
  TempFolder folder("import");
  const std::string path = folder.Write("h.csv", "n,h\r\n0,0.1\r\n1,0.2\r\n2,0.3\r\n");
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  // Stale taps from an imaginary earlier load: 400 entries of 7.0. The import brings 3, so the
  // zeros expected at 3 and 399 show that the old tail is cleared and not just hidden by the
  // smaller count.
  v.m_coeff.fill(7.0);
  v.m_tapCount = 400;
  host.AnswerFile(path);
  v.OnFirImport();
  ASSERT_EQ(host.fileRequests.size(), 1u);
  EXPECT_TRUE(host.fileRequests[0].open);
  ASSERT_EQ(v.m_tapCount, 3);
  // Imported taps are rounded to float and then widened. 0.1 becomes about 0.10000000149, so a
  // comparison with the double 0.1 would fail.
  EXPECT_EQ(v.m_coeff[0], static_cast<double>(0.1f));
  EXPECT_EQ(v.m_coeff[2], static_cast<double>(0.3f));
  EXPECT_EQ(v.m_coeff[3], 0.0);
  EXPECT_EQ(v.m_coeff[399], 0.0);
  EXPECT_EQ(v.m_coeffLoaded, 1);
  EXPECT_EQ(v.m_filtered, 0);
  EXPECT_EQ(v.m_coeffFacts.sourceName, path);
  EXPECT_EQ(v.LoadedFilesText(), "h.csv（3 タップ）");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].type, fw::MB_ICONINFORMATION);
  EXPECT_NE(host.messages[0].text.find("「h.csv」"), std::string::npos);
  EXPECT_NE(host.messages[0].text.find("番号と係数の 2 列"), std::string::npos)
      << host.messages[0].text;
  EXPECT_NE(host.messages[0].text.find("見出しの行"), std::string::npos);
  EXPECT_FALSE(host.invalidations.empty());
}

TEST(ImportCommand, ARefusedFileChangesNothing) {
  TempFolder folder("import");
  // The first column runs 0, 0.5, 1. Since 0.5 is not a whole number, the column can't be tap
  // numbers, and the two columns aren't taken as number and coefficient the way 0, 1, 2 in h.csv
  // are.
  const std::string path = folder.Write("resp.txt", "0 0\n0.5 -3\n1 -6\n");
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  // Snapshots taken before the command, so the test compares against the view's own starting state
  // without assuming what it is.
  const auto coeff = v.m_coeff;
  const int taps = v.m_tapCount;
  host.AnswerFile(path);
  v.OnFirImport();
  EXPECT_EQ(v.m_coeffLoaded, 0);
  EXPECT_EQ(v.m_tapCount, taps);
  EXPECT_EQ(v.m_coeff, coeff);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].type, fw::MB_ICONEXCLAMATION);
  EXPECT_NE(host.messages[0].text.find("係数は変更していません"), std::string::npos);
  EXPECT_NE(host.messages[0].text.find("番号ではありません"), std::string::npos);
  EXPECT_TRUE(host.invalidations.empty());

  // Nor does a cancelled chooser.
  v.OnFirImport();
  // The one queued answer was used up above, so this chooser returns no file. The message count
  // staying at 1 shows that cancelling is silent.
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST(ExportCommand, EveryFormReadsBackBitForBit) {
  TempFolder folder("export");
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  // Taps that need all nine digits, -0, a subnormal, the largest float and
  // an infinity from a number beyond the float range.
  const double taps[] = {0.1,  -1.0 / 3.0, 1.0,     -0.0, 1e-40, 3.4028234663852886e38,
                         1e-7, 12345.678,  -2.5e-12};
  v.m_tapCount = 0;
  // Each value is narrowed to float first, because the import does the same. An unrounded double
  // such as -1/3 could not come back with equal bits.
  for (const double t : taps)
    v.m_coeff[static_cast<std::size_t>(v.m_tapCount++)] = static_cast<float>(t);
  v.m_coeff[static_cast<std::size_t>(v.m_tapCount++)] = std::numeric_limits<double>::infinity();
  v.m_coeffLoaded = 1;
  // The whole array is kept, not just the 10 taps set here. The loop below runs over its full
  // size, so the entries past the count must match after the import too.
  const auto expected = v.m_coeff;
  const int count = v.m_tapCount;
  // The extension picks the form, and H.JSON checks that its case doesn't matter.
  for (const char* name : {"h.csv", "h.h", "h.m", "h.py", "h.json", "H.JSON"}) {
    SCOPED_TRACE(name);
    const std::string path = folder.Path(name);
    host.AnswerFile(path);
    v.OnFirExport();
    // The streamed text is evaluated only when the assertion fails, which means a message exists,
    // so index 0 is valid there.
    ASSERT_TRUE(host.messages.empty()) << host.messages[0].text;
    ASSERT_FALSE(ReadText(path).empty());

    // A fresh host and view for each form, so the taps compared can't be left over from the
    // exporter or from the previous form.
    fw::scripted::ScriptedHost other;
    CTapwrightView back(other);
    other.AnswerFile(path);
    back.OnFirImport();
    ASSERT_EQ(back.m_tapCount, count) << ReadText(path);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(Bits(back.m_coeff[i]), Bits(expected[i])) << i << "\n" << ReadText(path);
    }
  }
}

TEST(ExportCommand, RefusesWhatItCannotWrite) {
  TempFolder folder("export");
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.OnFirExport();  // nothing loaded: no chooser
  EXPECT_TRUE(host.fileRequests.empty());
  ASSERT_EQ(host.messages.size(), 1u);

  // The least state an export accepts: the loaded flag and one tap. The refusals that follow then
  // come from the file name and the path, not from missing coefficients.
  v.m_coeffLoaded = 1;
  v.m_tapCount = 1;
  v.m_coeff[0] = 0.5;
  host.AnswerFile(folder.Path("h.xyz"));
  v.OnFirExport();
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_NE(host.messages[1].text.find("拡張子"), std::string::npos);
  // The extension is fine here, but the folder doesn't exist, so the failure comes from opening
  // the file and has its own message.
  host.AnswerFile(folder.Path("missing/h.csv"));
  v.OnFirExport();
  ASSERT_EQ(host.messages.size(), 3u);
  EXPECT_NE(host.messages[2].text.find("書き出せませんでした"), std::string::npos);
}

}  // namespace

namespace {

TEST(SavePictureCommand, SavesWhatTheHostPaintsInTheFormOfTheExtension) {
  TempFolder folder("picture");
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  // The length is given because the data holds a zero byte: 1 + 3 + 1 + 5 = 10. Without it the
  // string would end after 4 bytes, and a save that stops at a zero would go unnoticed.
  host.pictureBytes = std::string("\x89PNG\0bytes", 10);
  const struct {
    const char* name;
    fw::PictureFormat format;
  } cases[] = {{"a.png", fw::PictureFormat::Png},
               {"a.SVG", fw::PictureFormat::Svg},
               {"a.pdf", fw::PictureFormat::Pdf}};
  for (const auto& c : cases) {
    host.AnswerFile(folder.Path(c.name));
    v.OnFileSavePicture();
    ASSERT_FALSE(host.pictureRequests.empty());
    EXPECT_EQ(host.pictureRequests.back(), c.format) << c.name;
    // The same bytes are expected under all three names: the view passes the format to the host
    // and writes what it gets back unchanged.
    EXPECT_EQ(ReadText(folder.Path(c.name)), *host.pictureBytes) << c.name;
  }
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(host.fileRequests[0].open);
  EXPECT_EQ(host.fileRequests[0].defaultExt, "png");
}

TEST(SavePictureCommand, SaysWhyNothingWasSaved) {
  TempFolder folder("picture");
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  host.AnswerFile(folder.Path("a.gif"));
  v.OnFileSavePicture();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("拡張子"), std::string::npos);
  // The extension is checked before the host is asked to paint, so an unknown one costs no picture
  // request.
  EXPECT_TRUE(host.pictureRequests.empty());

  host.AnswerFile(folder.Path("missing/a.png"));
  v.OnFileSavePicture();
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_NE(host.messages[1].text.find("保存できませんでした"), std::string::npos);

  // An empty optional stands for a host that can't produce the picture. The path is writable this
  // time, which keeps this case apart from the failed write above.
  host.pictureBytes.reset();
  host.AnswerFile(folder.Path("a.png"));
  v.OnFileSavePicture();
  ASSERT_EQ(host.messages.size(), 3u);
  EXPECT_NE(host.messages[2].text.find("画像にできませんでした"), std::string::npos);
  // No file may be left behind, not even an empty one, when there was no picture to write.
  EXPECT_FALSE(std::ifstream(folder.Path("a.png")).good());

  v.OnFileSavePicture();  // cancelled: nothing
  EXPECT_EQ(host.messages.size(), 3u);
}

}  // namespace

namespace {

// With a window thread the import and the given files' read run off it, and
// their results are committed on it, as the other loads are.
TEST(ImportOffTheWindowThread, CommitsWhenTheReadIsDelivered) {
  TempFolder folder("import");
  fw::scripted::ScriptedHost host;
  host.windowThread = true;
  CTapwrightView v(host);
  host.AnswerFile(folder.Write("b.m", "b = [0.5, 0.25];\n"));
  v.OnFirImport();
  // Holding the job by shared pointer lets the test ask it for its state even after the view has
  // finished with it.
  std::shared_ptr<const view::ReadJob> job = v.Reads().coeff.Job();
  ASSERT_NE(job, nullptr);
  // Running the host's tasks is what delivers the result to the view. The taps and the message are
  // checked only after that, since the command itself doesn't wait for the read.
  ASSERT_TRUE(host.tasks->RunUntil([&] { return job->Delivered(); }));
  EXPECT_EQ(v.m_tapCount, 2);
  EXPECT_EQ(v.m_coeff[1], 0.25);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("MATLAB/Octave"), std::string::npos);

  v.LoadFiles({folder.Write("h.csv", "h\n0.125\n0.5\n0.125\n")});
  // The second read has its own job. Waiting on the first, already delivered, would end at once
  // and check the taps too early.
  job = v.Reads().coeff.Job();
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(host.tasks->RunUntil([&] { return job->Delivered(); }));
  EXPECT_EQ(v.m_tapCount, 3);
  EXPECT_EQ(v.m_coeff[0], 0.125);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_NE(host.messages[1].text.find("係数のインポートで読みました"), std::string::npos);
}

}  // namespace
