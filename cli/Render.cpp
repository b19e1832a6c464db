// render: the client area into a PNG, or the printed page into a PDF,
// painted by the Qt backend exactly as the window paints.
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "cli/Commands.h"
#include "io/SaveFile.h"
#include "qt/Fonts.h"
#include "qt/QtMessages.h"
#include "qt/QtPicture.h"
#include "qt/QtPrinting.h"
#include "qt/QtSurface.h"

namespace cli {

namespace {

// render paints into an image or a PDF file and never shows a window: Qt's
// offscreen platform serves, whatever display the environment names (one
// that is not there would end the program).
char kProgram[] = "tapwright-cli";
char kPlatformOption[] = "-platform";
char kOffscreen[] = "offscreen";

// Saves the bytes the way the window saves a WAV file: through a temporary
// file renamed over the target, a device or pipe written in place.
bool SaveOutput(const std::string& path, const QByteArray& bytes) {
  const io::Outcome saved = io::SaveFile(path, [&](io::ByteSink& sink) {
    return sink.Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size())));
  });
  if (saved.status == io::Status::Ok) return true;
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

// The same paint as the PNG's, drawn into an SVG drawing of the client
// area's size.
int RenderSvg(Workspace& ws, const Options& options) {
  ws.host.ClearProblems();
  const std::optional<QByteArray> svg =
      fwqt::PaintPicture(ws.view, fw::PictureFormat::Svg, options.width, options.height);
  if (!ws.host.Problems().empty()) {
    PrintError(PaintSubject(options), ws.host.Problems().front().text);
    return kExitFailed;
  }
  if (!svg) {
    PrintError(options.output, "the picture could not be drawn as SVG");
    return kExitFailed;
  }
  return SaveOutput(options.output, *svg) ? kExitOk : kExitFailed;
}

// The tail of a whole PDF file: "startxref", the offset of the
// cross-reference table, "%%EOF". A page whose writing broke off (a full
// disk: Qt's PDF writer does not report its write errors) lacks it, or its
// offset does not point at the table.
bool IsWholePdf(const QByteArray& pdf) {
  if (!pdf.startsWith("%PDF-") || !pdf.right(64).trimmed().endsWith("%%EOF")) return false;
  const qsizetype end = pdf.lastIndexOf("%%EOF");
  const qsizetype mark = pdf.lastIndexOf("startxref", end);
  if (mark < 0) return false;
  const qsizetype number = mark + 9;
  bool ok = false;
  const qlonglong offset = pdf.mid(number, end - number).trimmed().toLongLong(&ok);
  return ok && offset > 0 && offset < mark && pdf.mid(offset, 4) == "xref";
}

int RenderPdf(Workspace& ws, const Options& options) {
  // The printer prints straight into the save's own temporary file beside
  // the target (or, where the save writes in place, a file in memory); the
  // save renames it over the target only once the page is checked whole.
  std::optional<std::string> paintProblem;
  const io::Outcome saved = io::SaveFileFrom(
      options.output, [&](const std::string& scratch) -> std::optional<std::string> {
        bool painted = false;
        {
          QPrinter printer(QPrinter::HighResolution);
          printer.setResolution(fwqt::kPrintResolution);
          printer.setOutputFormat(QPrinter::PdfFormat);
          printer.setOutputFileName(QString::fromLocal8Bit(scratch.c_str()));
          ws.host.SetPrinter([&](fw::View& view, fw::PrintInfo& info) {
            painted = fwqt::PrintView(view, info, printer);
          });
          // The window's print command, with the print dialog answered "print".
          ws.host.ClearProblems();
          ws.view.OnFilePrint();
          ws.host.SetPrinter({});
        }
        if (!ws.host.Problems().empty()) {
          paintProblem = ws.host.Problems().front().text;
          return paintProblem;
        }
        if (!painted) return "the page could not be printed to PDF";
        QFile page(QString::fromLocal8Bit(scratch.c_str()));
        if (!page.open(QIODevice::ReadOnly)) return "the printed page could not be read back";
        const QByteArray pdf = page.readAll();
        if (page.error() != QFileDevice::NoError || !IsWholePdf(pdf)) {
          return "the printed page could not be written whole (is the disk full?)";
        }
        return std::nullopt;
      });
  if (paintProblem) {
    PrintError(PaintSubject(options), *paintProblem);
    return kExitFailed;
  }
  if (saved.status != io::Status::Ok) {
    PrintError(options.output, saved.reason);
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int RunRender(const Options& options, int argc, char** argv) {
  Workspace ws;
  if (auto failed = PrepareWorkspace(ws, options)) return *failed;

  // Qt's routine notes (a missing runtime folder) stay off stderr, which
  // keeps its one error line; Qt's real warnings still show, marked as Qt's.
  fwqt::InstallQtMessageFilter(QStringLiteral("tapwright-cli: Qt: "));
  // Qt reads options such as -platform from its arguments: give it only the
  // program's name and the platform, the command line is the command's.
  int qtArgc = 3;
  char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : kProgram, kPlatformOption, kOffscreen, nullptr};
  QApplication app(qtArgc, qtArgv);
  // Qt's start-up takes the user's locale for everything; the labels need
  // the C library's decimal point, and the messages stay in one language.
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_MESSAGES, "C");
  fwqt::InstallFontSubstitutions();

  // The client area of --size, drawn at its scale as the window draws it.
  ws.view.OnSize(options.width, options.height);
  if (options.print) return RenderPdf(ws, options);
  return options.output.ends_with(".svg") ? RenderSvg(ws, options) : RenderPng(ws, options);
}

}  // namespace cli
