// render: the client area into a PNG, or the printed page into a PDF,
// painted by the Qt backend exactly as the window paints.
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "cli/Commands.h"
#include "io/ByteSink.h"
#include "qt/Fonts.h"
#include "qt/QtMessages.h"
#include "qt/QtPrinting.h"
#include "qt/QtSurface.h"

namespace cli {

namespace {

// Qt needs a platform even to paint into an image; without a display the
// offscreen one serves.
void ChoosePlatform() {
  const auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
  };
  if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
}

// Saves the bytes the way the window saves a WAV file: through a temporary
// file renamed over the target, a device or pipe written in place.
bool SaveOutput(const std::string& path, const QByteArray& bytes) {
  const io::SaveResult saved = io::SaveFile(path, [&](io::ByteSink& sink) {
    return sink.Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size())));
  });
  if (saved.status == io::SaveStatus::Ok) return true;
  PrintError(path, saved.reason);
  return false;
}

// The client area as the window shows it: white, no antialiasing, the
// view's font.
QImage PaintClientArea(CTapwrightView& view, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  fwqt::QtSurface surface(painter, fwqt::ScreenFont());
  view.OnDraw(surface);
  painter.end();
  return image;
}

int RenderPng(Workspace& ws, const Options& options) {
  ws.host.ClearProblems();
  const QImage image = PaintClientArea(ws.view, options.width, options.height);
  if (!ws.host.Problems().empty()) {
    PrintError(PaintSubject(options), ws.host.Problems().front().text);
    return kExitFailed;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    PrintError(options.output, "the picture could not be encoded as PNG");
    return kExitFailed;
  }
  return SaveOutput(options.output, bytes) ? kExitOk : kExitFailed;
}

int RenderPdf(Workspace& ws, const Options& options) {
  // The printer writes to a file of its own choosing; the page is saved to
  // the target from there.
  QTemporaryFile page;
  if (!page.open()) {
    PrintError(options.output, "no temporary file for the page could be made");
    return kExitFailed;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setResolution(fwqt::kPrintResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(page.fileName());
  bool painted = false;
  ws.host.SetPrinter(
      [&](fw::View& view, fw::PrintInfo& info) { painted = fwqt::PrintView(view, info, printer); });
  // The window's print command, with the print dialog answered "print".
  ws.host.ClearProblems();
  ws.view.OnFilePrint();
  if (!ws.host.Problems().empty()) {
    PrintError(PaintSubject(options), ws.host.Problems().front().text);
    return kExitFailed;
  }
  if (!painted) {
    PrintError(options.output, "the page could not be printed to PDF");
    return kExitFailed;
  }
  page.seek(0);
  return SaveOutput(options.output, page.readAll()) ? kExitOk : kExitFailed;
}

}  // namespace

int RunRender(const Options& options, int argc, char** argv) {
  if (auto problem = CheckSettings(options.settings)) return UsageFailure(*problem);
  Workspace ws;
  if (options.coeff && !LoadCoefficients(ws, *options.coeff)) return kExitFailed;
  if (options.wave && !ReadWave(ws, *options.wave)) return kExitFailed;
  if (auto problem = ApplySettings(ws, options.settings)) return UsageFailure(*problem);
  if (auto problem = ApplyWaveView(ws, options.waveView)) return UsageFailure(*problem);

  ChoosePlatform();
  // Qt's routine notes (a missing runtime folder) stay off stderr, which
  // keeps its one error line; Qt's real warnings still show, marked as Qt's.
  fwqt::InstallQtMessageFilter(QStringLiteral("tapwright-cli: Qt: "));
  // Qt reads options such as -platform from its arguments: give it only the
  // program's name, the command line is the command's.
  int qtArgc = 1;
  char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  QApplication app(qtArgc, qtArgv);
  // Qt's start-up takes the user's locale for everything; the labels need
  // the C library's decimal point, and the messages stay in one language.
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_MESSAGES, "C");
  fwqt::InstallFontSubstitutions();

  return options.print ? RenderPdf(ws, options) : RenderPng(ws, options);
}

}  // namespace cli
