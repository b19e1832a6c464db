// The folders and files used last, kept in the user's settings: each
// chooser opens in the folder last used for its kind, and the FIRフィルタ
// and Waveファイル menus list the last four files opened of theirs. With no
// settings (a first start) the choosers and menus are as they always were.
#include <algorithm>
#include <string>
#include <vector>

#include "fw/Format.h"
#include "io/FileKind.h"
#include "io/PathName.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

const char* FolderKey(view::ChooserKind kind) {
  switch (kind) {
    case view::ChooserKind::Coefficients:
      return "Folders/coefficients";
    case view::ChooserKind::Wave:
      return "Folders/wave";
    case view::ChooserKind::Picture:
      return "Folders/pictures";
    case view::ChooserKind::Values:
      return "Folders/values";
  }
  return "Folders/other";
}

const char* RecentKey(view::ChooserKind kind) {
  return kind == view::ChooserKind::Wave ? "RecentFiles/wave" : "RecentFiles/coefficients";
}

// The folder part of a full path: "/a/b.txt" -> "/a", "/b.txt" -> "/".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> CTapwrightView::ChooseFile(view::ChooserKind kind,
                                                      fw::FileDialogRequest request) {
  const std::vector<std::string> folder = GetHost().SettingTexts(FolderKey(kind));
  if (!folder.empty() && !folder.front().empty()) request.initialFolder = folder.front();
  std::optional<std::string> path = GetHost().RunFileDialog(request);
  if (path) {
    const std::string chosen = FolderOf(*path);
    if (!chosen.empty()) GetHost().SetSettingTexts(FolderKey(kind), {chosen});
  }
  return path;
}

std::vector<std::string> CTapwrightView::RecentFiles(view::ChooserKind kind) const {
  std::vector<std::string> files = GetHost().SettingTexts(RecentKey(kind));
  files.erase(std::remove(files.begin(), files.end(), std::string()), files.end());
  if (files.size() > kRecentFiles) files.resize(kRecentFiles);
  return files;
}

void CTapwrightView::RememberOpened(view::ChooserKind kind, const std::string& path) {
  std::vector<std::string> files = RecentFiles(kind);
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
  files.insert(files.begin(), path);
  if (files.size() > kRecentFiles) files.resize(kRecentFiles);
  GetHost().SetSettingTexts(RecentKey(kind), files);
}

void CTapwrightView::OpenRecentFile(view::ChooserKind kind, std::size_t index) {
  const std::vector<std::string> files = RecentFiles(kind);
  if (index >= files.size()) return;
  const std::string path = files[index];
  // A file that has gone since is told, as one named from outside is.
  if (const std::optional<std::string> reason = io::WhyCannotOpen(path)) {
    GetHost().MessageBox("「" + io::NameOf(path) + "」を読み込めませんでした。\n" + *reason,
                         fw::MB_ICONEXCLAMATION);
    return;
  }
  if (kind == view::ChooserKind::Wave) {
    StartWaveRead(path);
    Invalidate(true);
  } else {
    LoadGivenCoefficientFile(path);
  }
}

bool CTapwrightView::RecentItemUi(int id, fw::CmdUi& ui) const {
  const auto listed = [&](view::ChooserKind kind, int separator, int first) {
    const std::vector<std::string> files = RecentFiles(kind);
    if (id == separator) {
      ui.visible = !files.empty();
      return true;
    }
    if (id < first || id >= first + static_cast<int>(kRecentFiles)) return false;
    const auto index = static_cast<std::size_t>(id - first);
    ui.visible = index < files.size();
    // The number is the item's mnemonic, as recent-file lists have it.
    ui.text = index < files.size()
                  ? fw::Format("&%d ", static_cast<int>(index) + 1) + io::NameOf(files[index])
                  : fw::Format("&%d", static_cast<int>(index) + 1);
    return true;
  };
  return listed(view::ChooserKind::Coefficients, ID_FIR_RECENT_SEPARATOR, ID_FIR_RECENT_FIRST) ||
         listed(view::ChooserKind::Wave, ID_WAVE_RECENT_SEPARATOR, ID_WAVE_RECENT_FIRST);
}
