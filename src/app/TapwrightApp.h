// The application: starts Tapwright and owns its one document, its view and
// its main window.
//
// InitInstance runs the start-up in order: settings under the key "Local
// AppWizard-Generated Applications" (organisation) and "Tapwright"
// (application), with the framework's recent-file list of 4 entries, read
// here and written back by ExitInstance although no menu shows it; the
// command line; then the new document with its view and main window, which
// is shown at once; then the files the command line names, loaded in order
// by their content as the menu commands load them. When the main window cannot be created,
// InitInstance returns false and no window ever shows.
//
// The application's command table takes About (57664), new document (57600)
// and printer setup (57606). A new document reuses the one that exists: it
// holds nothing, so the workspace stays as it is.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/CmdTarget.h"
#include "fw/Command.h"
#include "qt/QtHost.h"

class CMainFrame;
class CTapwrightDoc;
class CTapwrightView;

namespace fw {
class View;
}

class CTapwrightApp : public CCmdTarget {
 public:
  static constexpr int kMaxRecentFiles = 4;

  // arguments: the process's command line without Qt's own options.
  explicit CTapwrightApp(QStringList arguments);
  ~CTapwrightApp() override;
  CTapwrightApp(const CTapwrightApp&) = delete;
  CTapwrightApp& operator=(const CTapwrightApp&) = delete;

  // True when the main window is up and the event loop may run.
  bool InitInstance();
  // Writes the settings back; the process's exit code.
  int ExitInstance();

  bool OnCmdMsg(int id) override;
  static std::span<const fw::CommandEntry<CTapwrightApp>> CommandTable();

  void OnAppAbout();
  void OnFileNew();
  void OnFilePrintSetup();

  fwqt::QtHost& Host() { return m_host; }
  CMainFrame* MainFrame() const { return m_mainFrame.get(); }
  CTapwrightView* View() const { return m_view.get(); }
  CTapwrightDoc* Document() const { return m_document.get(); }
  const QStringList& RecentFiles() const { return m_recentFiles; }

 protected:
  // Makes the main window of the document template around `view`.
  virtual std::unique_ptr<CMainFrame> CreateMainFrame(fw::View& view);

 private:
  void SetRegistryKey(const QString& key);
  void LoadStdProfileSettings(int maxRecentFiles);
  void SaveStdProfileSettings() const;
  void ParseCommandLine();
  bool ProcessShellCommand();
  // Makes the document, its view and the main window; false when the
  // window cannot be created, which leaves none of them behind.
  bool CreateDocumentAndFrame();

  QStringList m_arguments;
  std::vector<std::string> m_filesToLoad;  // from the command line, full paths
  QStringList m_recentFiles;
  int m_maxRecentFiles = 0;
  fwqt::QtHost m_host;
  std::unique_ptr<CTapwrightDoc> m_document;
  std::unique_ptr<CTapwrightView> m_view;
  std::unique_ptr<CMainFrame> m_mainFrame;
};
