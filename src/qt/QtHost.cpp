/*
 * Serves the framework's requests for windows, files, settings, sound and printing with Qt
 * Widgets. Choosers, boxes and dialogs are parented to m_mainWindow, and hooks that are not set
 * are skipped. Modal calls build a Qt window on the stack and return its result; a modeless dialog
 * is tracked in m_modeless under its address from OpenModeless until it closes or CloseModeless
 * removes it. One QPrinter is shared by set-up, printing and preview, so settings made in one call
 * reach the next.
 */
#include "qt/QtHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <QtDebug>
#include <algorithm>
#include <utility>

#include "fw/AudioOutput.h"
#include "fw/Dialog.h"
#include "fw/View.h"
#include "qt/QtAudioOutput.h"
#include "qt/QtDialog.h"
#include "qt/QtPicture.h"
#include "qt/QtPrinting.h"
#include "qt/QtText.h"
#include "qt/QtTimer.h"
#include "qt/QtWindowTasks.h"
#include "qt/ViewWidget.h"

namespace fwqt {

namespace {

bool IsPattern(const QString& name) {
  return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// "*.wav;*.WAV" -> "*.wav *.WAV"; "*.*" matches names without a dot too.
QString ToQtPatterns(const QString& patterns) {
  // Skipping empty parts keeps a trailing ';' from adding an empty pattern.
  QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (QString& pattern : list) {
    pattern = pattern.trimmed();
    if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
  }
  return list.join(QLatin1Char(' '));
}

// A message box that stands centred on its window once its size is known:
// Qt places a dialog before its layout has grown it to the text, and before
// a window manager has told where the window stands, which left the boxes
// of the start above the centre or at the screen's corner.
class CentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  // The box is shifted by the distance between the two centres: with the window's centre at
  // (500,400) and the box's at (450,300), a box at (350,250) moves to (400,350). Without a parent
  // it stays where Qt put it.
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (QWidget* parent = parentWidget()) {
      const QRect window = parent->window()->frameGeometry();
      const QRect own = frameGeometry();
      move(pos() + window.center() - own.center());
    }
  }
};

}  // namespace

void ShowMessage(QWidget* parent, const QString& title, const QString& text, unsigned type) {
  CentredMessageBox box(parent);
  box.setWindowTitle(title);
  // File names and reasons are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  // The whole mask is compared because 0x30 is two bits: a type holding just one of them must not
  // get the warning icon.
  if ((type & fw::MB_ICONEXCLAMATION) == fw::MB_ICONEXCLAMATION) {
    box.setIcon(QMessageBox::Warning);
  } else if ((type & fw::MB_ICONINFORMATION) == fw::MB_ICONINFORMATION) {
    box.setIcon(QMessageBox::Information);
  } else {
    box.setIcon(QMessageBox::NoIcon);
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

// Walks the parts two at a time. "Wave (*.wav)|*.wav;*.WAV||" splits into the label, its patterns
// and two empty parts; the first pair gives "Wave (*.wav *.WAV)" and the empty pair ends the loop.
// A last part without a partner is ignored.
QStringList ToNameFilters(std::string_view filter) {
  const QStringList parts = FromUtf8(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString label = parts[i].trimmed();
    const QString patterns = ToQtPatterns(parts[i + 1]);
    if (label.isEmpty() && patterns.isEmpty()) break;  // the closing "||"
    // A label without patterns is dropped, but the pairs after it are still read.
    if (patterns.isEmpty()) continue;
    // Qt reads the patterns from the parentheses that end the label, so
    // those must be the patterns that apply.
    static const QRegularExpression trailing(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    label.remove(trailing);
    filters << (label.isEmpty() ? patterns
                                : label + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return filters;
}

void ConfigureFileDialog(QFileDialog& dialog, const fw::FileDialogRequest& request) {
  dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Qt's option is the reverse of the request's flag: it is switched on when the flag is absent.
  dialog.setOption(QFileDialog::DontConfirmOverwrite,
                   (request.flags & fw::OFN_OVERWRITEPROMPT) == 0);
  if (request.defaultExt && !request.defaultExt->empty()) {
    dialog.setDefaultSuffix(FromUtf8(*request.defaultExt));
  }

  QStringList filters;
  const QString initial = request.initialName ? FromUtf8(*request.initialName) : QString();
  // The folder last used for the chooser's kind, where one is kept and is
  // still there; else the current folder, as always.
  QDir base = QDir::current();
  if (request.initialFolder) {
    const QDir kept(FromUtf8(*request.initialFolder));
    if (kept.exists()) base = kept;
  }
  const bool pattern = IsPattern(initial);
  // The pattern goes in ahead of the request's own filters because Qt starts with the first one
  // selected.
  if (pattern) filters << initial;
  if (request.filter) filters << ToNameFilters(*request.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);

  if (initial.isEmpty()) {
    dialog.setDirectory(base);
  } else if (pattern) {
    const QFileInfo info(base, initial);
    dialog.setDirectory(info.absolutePath());
  } else {
    // The base folder counts only for a relative name: "sub/a.wav" on base /home/u opens
    // /home/u/sub with a.wav selected, while an absolute path is used as it is.
    const QFileInfo info(base, initial);
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.absoluteFilePath());
  }
}

// Keeps a reference to `resources`, which must therefore outlive the host. The printer is made
// here, so the QApplication has to exist already.
QtHost::QtHost(const fw::HostResources& resources)
    : m_resources(resources), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  m_printer->setResolution(600);
}

QtHost::~QtHost() {
  // Readers that still run post into nothing from now on.
  if (m_tasks) m_tasks->Close();
}

QString QtHost::MessageTitle() const { return FromUtf8(m_resources.AppTitle()); }

std::optional<std::string> QtHost::RunFileDialog(const fw::FileDialogRequest& request) {
  QFileDialog dialog(m_mainWindow);
  ConfigureFileDialog(dialog, request);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  // encodeName gives the bytes that file system calls expect for the name.
  return QFile::encodeName(QFileInfo(files.first()).absoluteFilePath()).toStdString();
}

// A key that was never stored gives an empty list. The default QSettings finds its storage by the
// application's organisation and name, so both must be set before the first call here or in
// SetSettingTexts.
std::vector<std::string> QtHost::SettingTexts(std::string_view key) {
  const QStringList values = QSettings().value(FromUtf8(key)).toStringList();
  std::vector<std::string> texts;
  for (const QString& value : values) texts.push_back(value.toStdString());
  return texts;
}

void QtHost::SetSettingTexts(std::string_view key, const std::vector<std::string>& texts) {
  QStringList values;
  for (const std::string& text : texts) values.append(QString::fromStdString(text));
  QSettings().setValue(FromUtf8(key), values);
}

// The answer is IDOK however the box was closed, as OK is its one button.
int QtHost::MessageBox(std::string_view text, unsigned type, unsigned helpId) {
  (void)helpId;
  ShowMessage(m_mainWindow, MessageTitle(), FromUtf8(text), type);
  return fw::IDOK;
}

// A missing template is logged and answered like a cancelled dialog, so the caller cannot tell the
// two apart.
int QtHost::RunModal(fw::Dialog& dialog) {
  const fw::DialogTemplate* dialogTemplate = m_resources.FindDialogTemplate(dialog.TemplateId());
  if (dialogTemplate == nullptr) {
    qWarning("no dialog template %d", dialog.TemplateId());
    return fw::IDCANCEL;
  }
  QtDialog window(dialog, *dialogTemplate, m_mainWindow);
  window.SetMessageTitle(MessageTitle());
  return window.DoModal();
}

// QRect::right() is the last pixel inside, hence the ones added and taken away. On a screen
// 0..1919 with a 300 wide window: a main window 0..799 gives x = 800; 1000..1799 would end at
// 2099, so x = 700; 100..1899 leaves room on neither side, so x = 1620.
QPoint BesidePosition(const QRect& main, const QSize& size, const QRect& screen) {
  QPoint at(main.right() + 1, main.top());
  if (at.x() + size.width() - 1 > screen.right()) {
    at.setX(main.left() - size.width());
    if (at.x() < screen.left()) at.setX(screen.right() + 1 - size.width());
  }
  at.setX(std::max(at.x(), screen.left()));
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow; a window taller than the screen thus starts at its top.
  at.setY(std::clamp(at.y(), screen.top(),
                     std::max(screen.top(), screen.bottom() + 1 - size.height())));
  return at;
}

// A dialog already open is brought to the front instead of getting a second window. False means
// that no template was found and nothing was shown.
bool QtHost::OpenModeless(fw::Dialog& dialog) {
  if (QtDialog* open = ModelessWindow(dialog)) {
    open->show();
    open->raise();
    open->activateWindow();
    return true;
  }
  const fw::DialogTemplate* dialogTemplate = m_resources.FindDialogTemplate(dialog.TemplateId());
  if (dialogTemplate == nullptr) {
    qWarning("no dialog template %d", dialog.TemplateId());
    return false;
  }
  auto* window = new QtDialog(dialog, *dialogTemplate, m_mainWindow);
  window->SetMessageTitle(MessageTitle());
  // The close callback below deletes the window itself, so Qt must not do it as well.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  m_modeless.emplace_back(&dialog, window);
  if (m_mainWindow) {
    const QScreen* screen = m_mainWindow->screen();
    // Without a screen to ask, a square of 65536 pixels takes its place in the calculation.
    const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    window->move(
        BesidePosition(m_mainWindow->frameGeometry(), window->frameGeometry().size(), free));
  }
  fw::Dialog* shown = &dialog;
  // The callback holds the host and the dialog's address, so both must outlive the open window. It
  // looks the entry up afresh, since other dialogs opened or closed meanwhile may have moved it.
  window->ShowModeless([this, shown]() {
    for (auto it = m_modeless.begin(); it != m_modeless.end(); ++it) {
      if (it->first != shown) continue;
      QPointer<QtDialog> closed = it->second;
      // The entry goes before OnCloseModeless runs, so that the dialog already counts as closed
      // there and may be opened again. The copied QPointer turns null if that call destroys the
      // window; otherwise deleteLater waits for the event loop, as the window may still be running
      // its own close code.
      m_modeless.erase(it);
      shown->OnCloseModeless();
      if (closed) closed->deleteLater();
      return;
    }
  });
  return true;
}

// Does nothing for a dialog that is not open. OnCloseModeless is not called from here, and with
// the entry erased first the close callback would find nothing to do.
void QtHost::CloseModeless(fw::Dialog& dialog) {
  for (auto it = m_modeless.begin(); it != m_modeless.end(); ++it) {
    if (it->first != &dialog) continue;
    QPointer<QtDialog> window = it->second;
    m_modeless.erase(it);
    // Deleted at once: the dialog it shows may go right after this call.
    delete window.data();
    return;
  }
}

// Also null when the entry's window has been destroyed elsewhere, because the QPointer clears
// itself.
QtDialog* QtHost::ModelessWindow(const fw::Dialog& dialog) const {
  for (const auto& [shown, window] : m_modeless) {
    if (shown == &dialog) return window.data();
  }
  return nullptr;
}

std::unique_ptr<fw::Timer> QtHost::CreateTimer(std::function<void()> task) {
  return std::make_unique<QtTimer>(std::move(task));
}

// The host keeps ownership; the pointer is good for the host's lifetime.
fw::AudioOutput* QtHost::Audio() {
  if (!m_audio) m_audio = std::make_unique<QtAudioOutput>();
  return m_audio.get();
}

// Shared, because holders may keep the object longer than the host lives; that is why the
// destructor closes it rather than relying on its deletion.
std::shared_ptr<fw::WindowTasks> QtHost::Tasks() {
  if (!m_tasks) m_tasks = std::make_shared<QtWindowTasks>();
  return m_tasks;
}

void QtHost::SetStatusText(std::string_view text) {
  if (m_statusText) m_statusText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void QtHost::UpdateCommandUi() {
  if (m_updateCommandUi) m_updateCommandUi();
}

void QtHost::InvalidateView(bool erase) {
  // The view widget always paints its whole area on white, so every repaint
  // erases.
  (void)erase;
  // update() only schedules a paint, so several requests in a row merge into one. The scroll bar
  // is synchronised before the hook runs, and the hook runs even without a widget.
  if (m_viewWidget) {
    m_viewWidget->update();
    if (auto* widget = qobject_cast<ViewWidget*>(m_viewWidget.data())) widget->SyncScrollBar();
  }
  if (m_viewChanged) m_viewChanged();
}

void QtHost::SetMessageText(const std::optional<std::string>& text) {
  if (m_messageSink) m_messageSink(text);
}

// A preview or a direct job goes ahead without asking; otherwise false means the user cancelled.
bool QtHost::DoPreparePrinting(fw::PrintInfo& info) {
  if (info.preview || info.direct) return true;
  QPrintDialog dialog(m_printer.get(), m_mainWindow);
  dialog.setMinMax(info.minPage, info.maxPage);
  dialog.setFromTo(info.minPage, info.maxPage);
  return dialog.exec() == QDialog::Accepted;
}

// The exchange hands PrintView the old flag and sets it in one step: the first job passes false,
// each later one true, even if the first failed.
void QtHost::RunPrintJob(fw::View& view, fw::PrintInfo& info) {
  if (info.preview) {
    ShowPrintPreview(view, info, *m_printer, m_mainWindow);
  } else if (!PrintView(view, info, *m_printer, std::exchange(m_printedBefore, true))) {
    ShowMessage(m_mainWindow, MessageTitle(),
                QStringLiteral("印刷を開始できませんでした。プリンタの設定を確かめてください。"),
                fw::MB_ICONEXCLAMATION);
  }
}

void QtHost::RunPrintSetup() {
  QPageSetupDialog dialog(m_printer.get(), m_mainWindow);
  dialog.exec();
}

// Qt keeps override cursors on a stack, so each call needs its own EndWaitCursor; nested pairs
// work.
void QtHost::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtHost::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

std::optional<std::string> QtHost::PaintPicture(fw::View& view, fw::PictureFormat format) {
  // The window's client area as it stands; a host without its widget (a
  // test) paints the default client size.
  const QSize size = m_viewWidget ? m_viewWidget->size() : QSize(640, 520);
  // The namespace is spelled out because the member of the same name hides the free function. A
  // widget with no area yet is raised to 1 by 1, the least that function accepts.
  const std::optional<QByteArray> bytes =
      fwqt::PaintPicture(view, format, std::max(1, size.width()), std::max(1, size.height()));
  if (!bytes) return std::nullopt;
  // The length is passed along because picture data may contain zero bytes, which would end a
  // plain C string early.
  return std::string(bytes->constData(), static_cast<std::size_t>(bytes->size()));
}

}  // namespace fwqt
