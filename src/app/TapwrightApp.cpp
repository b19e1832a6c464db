#include "app/TapwrightApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "app/AboutDlg.h"
#include "app/MainFrm.h"
#include "qt/QtText.h"
#include "qt/ViewWidget.h"
#include "res/Resources.h"
#include "res/Version.h"
#include "res/resource.h"
#include "view/TapwrightDoc.h"
#include "view/TapwrightView.h"

using fwqt::FromUtf8;

namespace {

const QString kRecentFileSection = QStringLiteral("Recent File List");

// A window manager places a shown window a moment later, and only then is it
// exposed; the wait ends there, or after a second without one (a display
// that never exposes it).
void WaitUntilExposed(QWidget& window) {
  QWindow* handle = window.windowHandle();
  if (handle == nullptr || handle->isExposed()) return;
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
    if (handle->isExposed()) loop.quit();
  });
  limit.start(1000);
  poll.start(5);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

CTapwrightApp::CTapwrightApp(QStringList arguments)
    : m_arguments(std::move(arguments)), m_host(res::HostResourceTable()) {}

CTapwrightApp::~CTapwrightApp() {
  // The frame goes before the view, which may still stop a playback.
  m_host.SetFrameHooks({}, {});
}

bool CTapwrightApp::InitInstance() {
  // The original start-up first switched on the platform's containment of
  // embedded controls and its three-dimensional dialog look; Qt needs
  // neither, so the start-up begins with the settings.
  SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"));
  LoadStdProfileSettings(kMaxRecentFiles);
  ParseCommandLine();
  if (!ProcessShellCommand()) return false;
  m_mainFrame->show();
  m_mainFrame->update();
  // Files named on the command line load as the menu commands load them,
  // once the window is up to carry their messages: shown and placed, so
  // that a message box stands on it.
  if (!m_filesToLoad.empty()) {
    WaitUntilExposed(*m_mainFrame);
    m_view->LoadFiles(m_filesToLoad);
  }
  return true;
}

int CTapwrightApp::ExitInstance() {
  SaveStdProfileSettings();
  return 0;
}

void CTapwrightApp::SetRegistryKey(const QString& key) {
  QCoreApplication::setOrganizationName(key);
  QCoreApplication::setApplicationName(FromUtf8(res::String(AFX_IDS_APP_TITLE)));
  QCoreApplication::setApplicationVersion(QString::fromStdString(res::VersionDotted()));
  QGuiApplication::setDesktopFileName(QStringLiteral("tapwright"));
  QApplication::setWindowIcon(ResourceIcon(IDR_MAINFRAME));
}

void CTapwrightApp::LoadStdProfileSettings(int maxRecentFiles) {
  m_maxRecentFiles = maxRecentFiles;
  m_recentFiles.clear();
  QSettings settings;
  settings.beginGroup(kRecentFileSection);
  for (int i = 1; i <= maxRecentFiles; ++i) {
    const QString path = settings.value(QStringLiteral("File%1").arg(i)).toString();
    if (!path.isEmpty()) m_recentFiles.append(path);
  }
}

void CTapwrightApp::SaveStdProfileSettings() const {
  if (m_maxRecentFiles == 0) return;
  QSettings settings;
  settings.remove(kRecentFileSection);
  settings.beginGroup(kRecentFileSection);
  for (qsizetype i = 0; i < m_recentFiles.size() && i < m_maxRecentFiles; ++i) {
    settings.setValue(QStringLiteral("File%1").arg(i + 1), m_recentFiles[i]);
  }
}

void CTapwrightApp::ParseCommandLine() {
  // --help and --version answer and end the process, as Qt programs do.
  // File names are coefficient or WAV files to load, each by its content;
  // the document itself holds no data, so every start is a start with a
  // new document.
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Tapwright: FIR filter study tool"));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(
      QStringLiteral("file"),
      QStringLiteral("Coefficient or WAV files to load, in order (a RIFF file is read as WAV)."),
      QStringLiteral("[file...]"));
  m_filesToLoad.clear();
  if (!parser.parse(m_arguments)) {
    std::fprintf(stderr, "tapwright: %s\n", qPrintable(parser.errorText()));
    return;
  }
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
  // The choosers hand the loaders full paths; so does the command line.
  for (const QString& file : parser.positionalArguments()) {
    m_filesToLoad.push_back(QFileInfo(file).absoluteFilePath().toStdString());
  }
}

bool CTapwrightApp::ProcessShellCommand() { return CreateDocumentAndFrame(); }

std::unique_ptr<CMainFrame> CTapwrightApp::CreateMainFrame(fw::View& view) {
  return std::make_unique<CMainFrame>(view, *this);
}

bool CTapwrightApp::CreateDocumentAndFrame() {
  auto document = std::make_unique<CTapwrightDoc>();
  auto view = std::make_unique<CTapwrightView>(m_host);
  view->SetDocument(document.get());
  std::unique_ptr<CMainFrame> frame = CreateMainFrame(*view);
  if (!frame->LoadFrame(IDR_MAINFRAME)) return false;
  if (!document->OnNewDocument()) return false;
  frame->OnUpdateFrameTitle(QString::fromUtf8(kUntitledDocument));
  m_host.SetMainWindow(frame.get());
  m_host.SetViewWidget(frame->ViewWidget());
  // The view's read-outs go to the message pane, and what it loaded to the
  // files pane after every change; so does a playback's status text, and
  // a playback that ends asks for the commands to be greyed again.
  const QPointer<CMainFrame> shell(frame.get());
  m_host.SetMessageSink([shell](const std::optional<std::string>& text) {
    if (shell) {
      shell->SetReadout(text ? std::optional<QString>(QString::fromStdString(*text))
                             : std::nullopt);
    }
  });
  m_host.SetViewChangedHook([shell]() {
    if (shell) shell->UpdateStatusPanes();
  });
  m_host.SetFrameHooks(
      [shell](const QString& text) {
        if (shell) shell->SetViewStatus(text);
      },
      [shell]() {
        if (shell) shell->UpdateCommandUi();
      });
  m_document = std::move(document);
  m_view = std::move(view);
  m_mainFrame = std::move(frame);
  return true;
}

std::span<const fw::CommandEntry<CTapwrightApp>> CTapwrightApp::CommandTable() {
  static const fw::CommandEntry<CTapwrightApp> table[] = {
      {ID_APP_ABOUT, &CTapwrightApp::OnAppAbout},
      {ID_FILE_NEW, &CTapwrightApp::OnFileNew},
      {ID_FILE_PRINT_SETUP, &CTapwrightApp::OnFilePrintSetup},
  };
  return table;
}

bool CTapwrightApp::OnCmdMsg(int id) { return fw::DispatchCommand(*this, CommandTable(), id); }

void CTapwrightApp::OnAppAbout() {
  CAboutDlg aboutDlg;
  aboutDlg.DoModal(m_host);
}

void CTapwrightApp::OnFileNew() {
  if (!m_document) {
    CreateDocumentAndFrame();
    return;
  }
  // The single document is reused; it holds nothing to reset.
  m_document->OnNewDocument();
  m_mainFrame->OnUpdateFrameTitle(QString::fromUtf8(kUntitledDocument));
}

void CTapwrightApp::OnFilePrintSetup() { m_host.RunPrintSetup(); }
