// The folders and files used last, through the view's commands and the
// scripted backend's settings: with none kept the choosers and menus are as
// they always were; once files are opened, each chooser starts in its
// kind's folder and the menus list the last four files of their kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fw/scripted/ScriptedHost.h"
#include "res/resource.h"
#include "view/TapwrightDoc.h"
#include "view/TapwrightView.h"

namespace {

namespace fs = std::filesystem;

std::string Wav8(int frames) {
  std::string b;
  const auto le = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b += "RIFF";
  le(36 + static_cast<std::uint32_t>(frames), 4);
  b += "WAVEfmt ";
  le(16, 4);
  le(1, 2);
  le(1, 2);
  le(8000, 4);
  le(8000, 4);
  le(1, 2);
  le(8, 2);
  b += "data";
  le(static_cast<std::uint32_t>(frames), 4);
  b += std::string(static_cast<std::size_t>(frames), '\x80');
  return b;
}

class RecentFiles : public ::testing::Test {
 protected:
  RecentFiles() {
    char pattern[] = "/tmp/tapwright-recent-XXXXXX";
    dir_ = mkdtemp(pattern);
    fs::create_directories(dir_ / "coeffs");
    fs::create_directories(dir_ / "waves");
    view.SetDocument(&document);
  }
  ~RecentFiles() override { fs::remove_all(dir_); }
  std::string Make(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  fw::CmdUi Ui(int id) {
    fw::CmdUi ui;
    EXPECT_TRUE(view.OnUpdateCmdUi(id, ui)) << id;
    return ui;
  }

  fs::path dir_;
  fw::scripted::ScriptedHost host;
  CTapwrightDoc document;
  CTapwrightView view{host};
};

TEST_F(RecentFiles, WithNoneKeptTheChoosersAndMenusAreAsAlways) {
  host.CancelFile();
  view.OnCmdMsg(ID_FIR_LOAD);
  host.CancelFile();
  view.OnCmdMsg(ID_WAVE_READ);
  ASSERT_EQ(host.fileRequests.size(), 2u);
  EXPECT_FALSE(host.fileRequests[0].initialFolder);
  EXPECT_FALSE(host.fileRequests[1].initialFolder);
  // A cancelled chooser keeps nothing.
  EXPECT_TRUE(host.settings.empty());
  for (int id : {ID_FIR_RECENT_SEPARATOR, ID_FIR_RECENT_FIRST, ID_FIR_RECENT_FIRST + 3,
                 ID_WAVE_RECENT_SEPARATOR, ID_WAVE_RECENT_FIRST}) {
    EXPECT_EQ(Ui(id).visible, false) << id;
  }
}

TEST_F(RecentFiles, EachChooserOpensInTheFolderLastUsedForItsKind) {
  const std::string coeff = Make("coeffs/c.txt", "0.5 0.5\n");
  const std::string wave = Make("waves/w.wav", Wav8(100));
  host.AnswerFile(coeff);
  view.OnCmdMsg(ID_FIR_LOAD);
  host.AnswerFile(wave);
  view.OnCmdMsg(ID_WAVE_READ);
  host.CancelFile();
  view.OnCmdMsg(ID_FIR_IMPORT);
  host.CancelFile();
  view.OnCmdMsg(ID_WAVE_WRITE);
  host.CancelFile();
  view.OnCmdMsg(ID_FILE_SAVE_PICTURE);
  ASSERT_EQ(host.fileRequests.size(), 5u);
  EXPECT_EQ(host.fileRequests[2].initialFolder, (dir_ / "coeffs").string());
  EXPECT_EQ(host.fileRequests[3].initialFolder, (dir_ / "waves").string());
  // No picture was saved yet: its chooser is as it always was.
  EXPECT_FALSE(host.fileRequests[4].initialFolder);
  EXPECT_EQ(host.settings["Folders/coefficients"],
            (std::vector<std::string>{(dir_ / "coeffs").string()}));
}

TEST_F(RecentFiles, TheMenusListTheLastFourOfEachKindNewestFirst) {
  std::vector<std::string> files;
  for (int i = 0; i < 5; ++i) files.push_back(Make("c" + std::to_string(i) + ".txt", "1\n"));
  for (const std::string& f : files) view.LoadFiles({f});
  view.LoadFiles({files[2]});  // opened again: first, and only once
  const std::vector<std::string> expected = {files[2], files[4], files[3], files[1]};
  EXPECT_EQ(view.RecentFiles(view::ChooserKind::Coefficients), expected);
  EXPECT_EQ(Ui(ID_FIR_RECENT_SEPARATOR).visible, true);
  EXPECT_EQ(Ui(ID_FIR_RECENT_FIRST).text, "&1 c2.txt");
  EXPECT_EQ(Ui(ID_FIR_RECENT_FIRST + 3).text, "&4 c1.txt");
  EXPECT_EQ(Ui(ID_WAVE_RECENT_SEPARATOR).visible, false);

  // Choosing an entry loads that file.
  EXPECT_TRUE(view.OnCmdMsg(ID_FIR_RECENT_FIRST + 2));
  EXPECT_EQ(view.m_coeffFacts.sourceName, files[3]);
  EXPECT_EQ(view.RecentFiles(view::ChooserKind::Coefficients).front(), files[3]);
}

TEST_F(RecentFiles, AWaveEntryReadsTheFileAndAGoneOneIsTold) {
  const std::string wave = Make("w.wav", Wav8(50));
  view.LoadFiles({wave});
  EXPECT_EQ(Ui(ID_WAVE_RECENT_FIRST).text, "&1 w.wav");
  EXPECT_EQ(Ui(ID_WAVE_RECENT_FIRST + 1).visible, false);
  view.m_waveLoaded = 0;
  EXPECT_TRUE(view.OnCmdMsg(ID_WAVE_RECENT_FIRST));
  EXPECT_EQ(view.m_waveLoaded, 1);
  EXPECT_EQ(view.m_frameCount, 50);

  fs::remove(wave);
  EXPECT_TRUE(view.OnCmdMsg(ID_WAVE_RECENT_FIRST));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text.rfind("「w.wav」を読み込めませんでした。", 0), 0u);
}

// A refused file is not opened, so it is not listed.
TEST_F(RecentFiles, ARefusedFileIsNotListed) {
  view.LoadFiles({Make("bad.wav", "RIFF....WAVEjunk")});
  EXPECT_TRUE(view.RecentFiles(view::ChooserKind::Wave).empty());
}

}  // namespace
