// The current screen saved as a picture: 画像として保存.
#include <cstdint>
#include <span>

#include "io/PathName.h"
#include "io/SaveFile.h"
#include "view/TapwrightView.h"

namespace {

// Saves the screen as PNG, SVG or PDF: the chooser gives a path, the path's extension alone picks
// the format, the host paints the view into bytes in memory, and only then is the file written.
// The kind picked in the dialog's list is not consulted here. A cancelled chooser ends the command
// silently; the later failures each show a message, and a picture that could not be painted leaves
// the file unopened by this code.
constexpr const char* kPictureFilter =
    "PNG 画像 (*.png)|*.png|SVG 画像 (*.svg)|*.svg|PDF (*.pdf)|*.pdf||";
constexpr const char* kUnknownPictureKind =
    "ファイル名の拡張子から画像の形式が決まりません。\n"
    "拡張子を .png、.svg、.pdf のどれかにしてください。";
constexpr const char* kNoPicture = "画面を画像にできませんでした。";

// The format of the file name's extension, in any letter case.
std::optional<fw::PictureFormat> PictureFormatOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: "/a.b/c" has no extension, while "/a/c.PNG"
  // goes on with "PNG". A name ending in a dot leaves an empty text, which matches no format
  // below.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (ext == "png") return fw::PictureFormat::Png;
  if (ext == "svg") return fw::PictureFormat::Svg;
  if (ext == "pdf") return fw::PictureFormat::Pdf;
  return std::nullopt;
}

}  // namespace

void CTapwrightView::OnFileSavePicture() {
  fw::FileDialogRequest request;
  request.open = false;
  request.defaultExt = "png";
  request.initialName = "tapwright.png";
  request.flags = fw::OFN_HIDEREADONLY | fw::OFN_OVERWRITEPROMPT;
  request.filter = kPictureFilter;
  const std::optional<std::string> path = ChooseFile(view::ChooserKind::Picture, request);
  if (!path) return;
  const std::optional<fw::PictureFormat> format = PictureFormatOf(*path);
  if (!format) {
    GetHost().MessageBox(kUnknownPictureKind, fw::MB_ICONEXCLAMATION);
    return;
  }
  fw::WaitCursor wait(GetHost());
  // The paint brings the derived data up to date, as the screen's does.
  const std::optional<std::string> bytes = GetHost().PaintPicture(*this, *format);
  if (!bytes) {
    GetHost().MessageBox(kNoPicture, fw::MB_ICONEXCLAMATION);
    return;
  }
  const io::Outcome saved = io::SaveFile(*path, [&](io::ByteSink& sink) {
    return sink.Write(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  });
  if (!saved.Ok()) {
    GetHost().MessageBox("「" + io::NameOf(*path) + "」に保存できませんでした。\n" + saved.reason,
                         fw::MB_ICONEXCLAMATION);
  }
}
