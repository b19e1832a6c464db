// Coefficients in and out in other tools' forms: the import and export
// commands, and files from outside that the load would stop in.
#include <algorithm>
#include <memory>

#include "io/CoeffExport.h"
#include "io/CoeffFile.h"
#include "io/CoeffImport.h"
#include "io/FileKind.h"
#include "io/HardwareExport.h"
#include "view/TapwrightView.h"

namespace {

constexpr const char* kImportFilter =
    "係数のファイル (*.txt;*.csv;*.tsv;*.dat;*.m;*.npy;*.h;*.py;*.json)|"
    "*.txt;*.csv;*.tsv;*.dat;*.m;*.npy;*.h;*.py;*.json|すべてのファイル (*)|*||";
constexpr const char* kExportFilter =
    "CSV (*.csv)|*.csv|C ヘッダー (*.h)|*.h|MATLAB/Octave (*.m)|*.m|Python (*.py)|*.py|"
    "JSON (*.json)|*.json||";
constexpr const char* kNothingToExport =
    "係数が読み込まれていません。係数を読み込むか設計してから書き出してください。";
// Names the same five extensions as kExportFilter; the two have to change together.
constexpr const char* kUnknownExportKind =
    "ファイル名の拡張子から書き出す形式が決まりません。\n"
    "拡張子を .csv、.h、.m、.py、.json のどれかにしてください。";

// Quantised taps are offered to hardware first; their C header is the
// integer array.
constexpr const char* kQuantizedExportFilter =
    "C 整数配列 (*.h)|*.h|Xilinx COE (*.coe)|*.coe|$readmemh 用 16 進 (*.hex)|*.hex|"
    "Verilog (*.v)|*.v|VHDL (*.vhd)|*.vhd|CSV (*.csv)|*.csv|MATLAB/Octave (*.m)|*.m|"
    "Python (*.py)|*.py|JSON (*.json)|*.json||";
constexpr const char* kUnknownQuantizedExportKind =
    "ファイル名の拡張子から書き出す形式が決まりません。\n"
    "拡張子を .h、.coe、.hex、.v、.vhd、.csv、.m、.py、.json のどれかにしてください。";

// The hardware form a name's extension asks for: .h, .coe, .hex, .v, .vhd
// (or .vhdl); none for the others.
std::optional<io::HardwareFormat> HardwareFormatOfPath(const std::string& path) {
  // A dot counts when it comes after the last slash. In "/a.b/taps" the dot is at 2 and the slash
  // at 4, so there is no extension; "taps." passes with an empty one and matches nothing below.
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  std::string ext;
  for (const char c : path.substr(dot + 1)) {
    ext += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (ext == "h") return io::HardwareFormat::CInt;
  if (ext == "coe") return io::HardwareFormat::Coe;
  if (ext == "hex") return io::HardwareFormat::Hex;
  if (ext == "v") return io::HardwareFormat::Verilog;
  if (ext == "vhd" || ext == "vhdl") return io::HardwareFormat::Vhdl;
  return std::nullopt;
}

// The part after the last slash, for messages and the read's label; a path without a slash comes
// back whole, and one ending in a slash gives an empty string.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Asks for a file and reads it, on the spot or as a background read; both ways end in
// CommitImport, and the coefficients stay as they are until then.
void CTapwrightView::OnFirImport() {
  fw::FileDialogRequest request;
  request.open = true;
  request.initialName = m_coeffFileName;
  request.flags = fw::OFN_HIDEREADONLY;
  request.filter = kImportFilter;
  const std::optional<std::string> path = ChooseFile(view::ChooserKind::Coefficients, request);
  if (!path) return;
  const std::string name = *path;
  // A pipe or a slow disk is read off the window's thread where there is one.
  std::shared_ptr<fw::WindowTasks> tasks = GetHost().Tasks();
  if (!tasks) {
    io::CoeffImportResult imported;
    {
      // The inner block ends the wait cursor before CommitImport opens its message box.
      fw::WaitCursor wait(GetHost());
      imported = io::ImportCoefficientFile(name);
    }
    CommitImport(name, imported, "");
    return;
  }
  // The reading lambda captures just a copy of the path, so it touches no member of the view while
  // it reads; the view is changed in the completion lambda.
  m_reads.coeff.Start<io::CoeffImportResult>(
      std::move(tasks), BaseName(name),
      [name](view::ReadJob&) { return io::ImportCoefficientFile(name); },
      [this, name](io::CoeffImportResult imported) {
        CommitImport(name, imported, "");
        AfterBackgroundLoad();
      },
      [this]() { ShowStatus(); });
  ShowStatus();
  GetHost().UpdateCommandUi();
}

// Takes over the result of an import from the menu or of a given file. A failed one returns before
// ChangeFilter, so neither the taps nor the undo history change, and the box tells the reason.
void CTapwrightView::CommitImport(const std::string& path, const io::CoeffImportResult& imported,
                                  const std::string& preface) {
  const std::string name = "「" + BaseName(path) + "」\n";
  if (!imported.Ok()) {
    GetHost().MessageBox(name + preface + "係数は変更していません。\n" + imported.reason,
                         fw::MB_ICONEXCLAMATION);
    return;
  }
  // The stop facts are those of a text load; an import has none. Both are
  // one step of the undo history.
  ChangeFilter("係数のインポート", [&]() {
    TakeCoefficients(imported.taps, path);
    // Cleared inside the lambda because ChangeFilter takes the state for redo when it returns;
    // cleared later, a redo could put old stop facts back.
    m_coeffFacts.stop = {};
  });
  RememberOpened(view::ChooserKind::Coefficients, path);
  GetHost().MessageBox(name + preface + imported.report, fw::MB_ICONINFORMATION);
  Invalidate(true);
}

// Reads as OnFirImport does and shares its m_reads.coeff slot, but here the result tells whether
// the file was loaded or imported, and the commit follows that.
void CTapwrightView::LoadGivenCoefficientFile(const std::string& path) {
  std::shared_ptr<fw::WindowTasks> tasks = GetHost().Tasks();
  if (!tasks) {
    io::GivenCoefficientFile given;
    {
      fw::WaitCursor wait(GetHost());
      given = io::ReadGivenCoefficientFile(path);
    }
    CommitGivenCoefficientFile(path, std::move(given));
    return;
  }
  m_reads.coeff.Start<io::GivenCoefficientFile>(
      std::move(tasks), BaseName(path),
      [path](view::ReadJob&) { return io::ReadGivenCoefficientFile(path); },
      [this, path](io::GivenCoefficientFile given) {
        CommitGivenCoefficientFile(path, std::move(given));
        AfterBackgroundLoad();
      },
      [this]() { ShowStatus(); });
  ShowStatus();
  GetHost().UpdateCommandUi();
}

void CTapwrightView::CommitGivenCoefficientFile(const std::string& path,
                                                io::GivenCoefficientFile&& given) {
  // A file the load reads to its end loads as the menu command loads it; a
  // file it would stop in is read by the import, which knows more forms.
  if (!given.imported) {
    CommitCoefficientFile(path, std::move(given.loaded));
    return;
  }
  m_coeffFileName = path;
  CommitImport(path, *given.imported,
               "係数読み込みでは途中で止まるファイルなので、係数のインポートで読みました。\n");
}

// Run after the commit of a background read, also when that commit refused the file, so that the
// status, the readout and the commands are brought up to date either way.
void CTapwrightView::AfterBackgroundLoad() {
  ShowStatus();
  ShowReadout();
  GetHost().UpdateCommandUi();
}

void CTapwrightView::OnFirExport() {
  if (!m_coeffLoaded || m_tapCount == 0) {
    GetHost().MessageBox(kNothingToExport, fw::MB_ICONEXCLAMATION);
    return;
  }
  fw::FileDialogRequest request;
  request.open = false;
  request.defaultExt = "csv";
  request.initialName = "coeff1.csv";
  request.flags = fw::OFN_HIDEREADONLY | fw::OFN_OVERWRITEPROMPT;
  const std::optional<view::QuantizedFacts>& quantized = m_coeffFacts.quantized;
  request.filter = quantized ? kQuantizedExportFilter : kExportFilter;
  const std::optional<std::string> path = ChooseFile(view::ChooserKind::Coefficients, request);
  if (!path) return;
  // Quantised taps try the hardware forms first: .h gives the integer array, while .csv gives none
  // here and falls to the ordinary export. Without quantised taps the hardware forms are not
  // looked up at all.
  const std::optional<io::HardwareFormat> hardware =
      quantized ? HardwareFormatOfPath(*path) : std::nullopt;
  const std::optional<io::ExportFormat> format = io::ExportFormatOfPath(*path);
  if (!hardware && !format) {
    GetHost().MessageBox(quantized ? kUnknownQuantizedExportKind : kUnknownExportKind,
                         fw::MB_ICONEXCLAMATION);
    return;
  }
  io::Outcome written;
  {
    fw::WaitCursor wait(GetHost());
    if (hardware) {
      // hardware can be set only when quantized is, so the dereference holds.
      written = io::WriteHardwareFile(
          *path, *hardware, {quantized->q, quantized->format.bits, quantized->format.frac});
    } else {
      // The check above leaves format set on this branch. The span ends at m_tapCount, so the
      // unused rest of the table is not written.
      written = io::WriteExportFile(
          *path, *format,
          std::span<const double>(m_coeff.data(), static_cast<std::size_t>(m_tapCount)));
    }
  }
  if (!written.Ok()) {
    GetHost().MessageBox("「" + BaseName(*path) + "」に書き出せませんでした。\n" + written.reason,
                         fw::MB_ICONEXCLAMATION);
  }
}
