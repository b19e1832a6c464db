// render: the client area into a PNG, or the printed page into a PDF,
// painted by the Qt backend exactly as the window paints.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cli/Commands.h"
#include "qt/Fonts.h"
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

// A file next to the target, to be renamed over it once complete, so that a
// failed render never leaves a half-written picture under the target's name.
class TempFile {
 public:
  explicit TempFile(const std::string& target) {
    const auto folder = std::filesystem::path(target).parent_path();
    m_path = (folder.empty() ? std::filesystem::path(".") : folder) / ".tapwright-cli-XXXXXX";
    std::string pattern = m_path.string();
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0) {
      m_error = errno;
      return;
    }
    m_path = pattern;
  }
  ~TempFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_committed && m_error == 0) ::unlink(m_path.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int Error() const { return m_error; }
  std::string Path() const { return m_path.string(); }

  bool Write(const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
      const ssize_t n = ::write(m_fd, data, static_cast<size_t>(left));
      if (n < 0) {
        if (errno == EINTR) continue;
        m_error = errno;
        return false;
      }
      data += n;
      left -= n;
    }
    return true;
  }
  // Closes the descriptor (checked) and renames the file over the target.
  bool Commit(const std::string& target) {
    if (m_fd >= 0) {
      const int fd = m_fd;
      m_fd = -1;
      if (::fsync(fd) != 0 || ::close(fd) != 0) {
        m_error = errno;
        return false;
      }
    }
    // mkstemp made the file private; give it the mode a new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(m_path.c_str(), 0666 & ~mask);
    if (std::rename(m_path.c_str(), target.c_str()) != 0) {
      m_error = errno;
      return false;
    }
    m_committed = true;
    return true;
  }

 private:
  std::filesystem::path m_path;
  int m_fd = -1;
  int m_error = 0;
  bool m_committed = false;
};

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
  TempFile file(options.output);
  if (file.Error() != 0 || !file.Write(bytes) || !file.Commit(options.output)) {
    PrintError(options.output, std::strerror(file.Error()));
    return kExitFailed;
  }
  return kExitOk;
}

int RenderPdf(Workspace& ws, const Options& options) {
  TempFile file(options.output);
  if (file.Error() != 0) {
    PrintError(options.output, std::strerror(file.Error()));
    return kExitFailed;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setResolution(fwqt::kPrintResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file.Path()));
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
  if (!file.Commit(options.output)) {
    PrintError(options.output, std::strerror(file.Error()));
    return kExitFailed;
  }
  return kExitOk;
}

// Qt's notes about its environment (a missing runtime folder, fonts) are
// for developers; the command line keeps stderr for its one error line.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  (void)context;
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "tapwright-cli: Qt: %s\n", message.toLocal8Bit().constData());
  }
}

}  // namespace

int RunRender(const Options& options, int argc, char** argv) {
  if (auto problem = CheckSettings(options.settings)) return UsageFailure(*problem);
  Workspace ws;
  if (options.coeff && !LoadCoefficients(ws, *options.coeff)) return kExitFailed;
  if (options.wave && !ReadWave(ws, *options.wave)) return kExitFailed;
  if (auto problem = ApplySettings(ws, options.settings)) return UsageFailure(*problem);

  ChoosePlatform();
  qInstallMessageHandler(QuietQtMessages);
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
