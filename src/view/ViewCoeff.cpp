// The load-coefficients command.
#include <algorithm>

#include "io/CoeffFile.h"
#include "io/CoeffReport.h"
#include "io/PathName.h"
#include "view/TapwrightView.h"

namespace {

constexpr const char* kReadErrorMessage =
    "係数ファイルを最後まで読めませんでした。係数は変更していません。\n"
    "ファイルが壊れていないか、読み取れる場所にあるかを確かめて、もう一度読み込んでください。";

// A pipe or a device that sends no number for a few seconds.
constexpr const char* kSilentMessage =
    "係数ファイルから数値が届かないため、読み込みをやめました。係数は変更していません。\n"
    "パイプやデバイスから読み込むときは、書き込む側が数値を送っているかを確かめてください。";

}  // namespace

void CTapwrightView::OnFirLoad() {
  fw::FileDialogRequest request;
  request.open = true;
  request.initialName = m_coeffFileName;
  request.flags = fw::OFN_HIDEREADONLY | fw::OFN_OVERWRITEPROMPT;
  const std::optional<std::string> path = ChooseFile(view::ChooserKind::Coefficients, request);
  if (!path) return;
  StartCoefficientLoad(*path);
}

void CTapwrightView::LoadCoefficientFile(const std::string& path) {
  io::CoeffFileResult file;
  {
    fw::WaitCursor wait(GetHost());
    file = io::ReadCoefficientFile(path);
  }
  CommitCoefficientFile(path, std::move(file));
}

void CTapwrightView::StartCoefficientLoad(const std::string& path) {
  std::shared_ptr<fw::WindowTasks> tasks = GetHost().Tasks();
  if (!tasks) {
    LoadCoefficientFile(path);
    return;
  }
  // At most 400 numbers: the reader ends on its own soon after a cancel,
  // when the numbers or the stream's patience end.
  m_reads.coeff.Start<io::CoeffFileResult>(
      std::move(tasks), io::NameOf(path),
      [path](view::ReadJob&) { return io::ReadCoefficientFile(path); },
      [this, path](io::CoeffFileResult file) {
        // The load is over before its message box, if any, comes up.
        ShowStatus();
        GetHost().UpdateCommandUi();
        CommitCoefficientFile(path, std::move(file));
        ShowReadout();
        GetHost().UpdateCommandUi();
      },
      [this]() { ShowStatus(); });
  ShowStatus();
  GetHost().UpdateCommandUi();
}

void CTapwrightView::CommitCoefficientFile(const std::string& path, io::CoeffFileResult&& file) {
  // A file that cannot be opened is passed over without a word, as the user
  // sees at once that nothing changed. Its name is kept even so: the next
  // chooser starts there.
  if (file.status == io::Status::CannotOpen) {
    m_coeffFileName = path;
    return;
  }
  if (file.status == io::Status::ReadError) {
    m_coeffFileName = path;
    GetHost().MessageBox(
        file.coefficients.stop == io::CoeffStop::Silent ? kSilentMessage : kReadErrorMessage,
        fw::MB_ICONEXCLAMATION);
    return;
  }

  const io::CoeffParseResult& parsed = file.coefficients;
  ChangeFilter("係数読み込み", [&]() {
    m_coeffFileName = path;
    std::copy(parsed.values.begin(), parsed.values.end(), m_coeff.begin());
    m_tapCount = parsed.count;
    m_coeffFacts.stop = {
        parsed.stop,           parsed.line,        parsed.column,          parsed.reason,
        parsed.columnsPerLine, parsed.columnLines, parsed.beyondFloatCount};
    m_coeffFacts.quantized.reset();
    CommitCoefficients(m_coeffFileName);
  });
  RememberOpened(view::ChooserKind::Coefficients, path);
  // The coefficients are those read; the user learns what was left behind.
  if (const std::optional<std::string> report = io::CoeffStopReport(parsed)) {
    GetHost().MessageBox("「" + io::NameOf(m_coeffFileName) + "」\n" + *report,
                         fw::MB_ICONINFORMATION);
  }
  Invalidate(true);
}

void CTapwrightView::CommitCoefficients(const std::string& sourceName) {
  m_coeffLoaded = 1;
  m_filtered = 0;
  m_passFacts.outOfMemoryShown = false;
  m_coeffFacts.sourceName = sourceName;
  // What plays goes on with the new filter at once, not only after the
  // next paint (which a hidden window may not get).
  if (GetPlayback().Playing()) UpdateDerivedData();
}
