// The Qt host, offscreen: choosers, message boxes, modal runs, repaints,
// print preparation and the wait cursor. Modal windows are answered from
// their own event loops.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "fw/Dialog.h"
#include "fw/View.h"
#include "qt/QtHost.h"
#include "qt/ViewWidget.h"
#include "res/Resources.h"

namespace {

// Runs `answer` on the modal window that the next modal run opens; records
// nothing when no modal window comes up before the run ends.
class ModalAnswer {
 public:
  // Must be created just before the modal run it answers: the zero timer fires in the first event
  // loop that runs. Objects that the answer captures by reference have to be declared earlier, so
  // that they outlive this one.
  explicit ModalAnswer(std::function<void(QWidget*)> answer) : m_answer(std::move(answer)) {
    // The timer works on its own copies of the shared pointers and of the answer, not on this
    // object, because it may fire after the object is gone.
    auto armed = m_armed;
    auto seen = m_seen;
    auto step = m_answer;
    QTimer::singleShot(0, [armed, seen, step]() {
      // Set to false by the destructor. A late timer then does nothing, where it would otherwise
      // run an answer whose captured locals no longer exist.
      if (!*armed) return;
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      *seen = modal->metaObject()->className();
      // The class name is recorded before the answer runs, since the answer normally closes the
      // window.
      step(modal);
    });
  }
  ~ModalAnswer() { *m_armed = false; }
  // The class of the modal window answered, or empty.
  QString Seen() const { return *m_seen; }

 private:
  std::shared_ptr<bool> m_armed = std::make_shared<bool>(true);
  std::shared_ptr<QString> m_seen = std::make_shared<QString>();
  std::function<void(QWidget*)> m_answer;
};

// Works in a fresh folder and goes back afterwards.
class InTemporaryFolder {
 public:
  // m_dir is declared before m_previous, so the folder exists and the old path has been read by
  // the time the current folder changes.
  InTemporaryFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
  // This body runs before m_dir is destroyed, so the process has left the folder when
  // QTemporaryDir removes it.
  ~InTemporaryFolder() { QDir::setCurrent(m_previous); }
  QString Path(const QString& name) const { return QDir(m_dir.path()).absoluteFilePath(name); }
  // Leaves an empty file of that name. A failed ASSERT here returns from Touch and marks the test
  // as failed, but the calling test goes on.
  void Touch(const QString& name) const {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

 private:
  QTemporaryDir m_dir;
  QString m_previous;
};

QString FileNameText(QFileDialog* dialog) {
  // fileNameEdit is the object name of the name field in Qt's own file dialog. If the field is not
  // found, the placeholder text makes the comparison fail instead of using a null pointer.
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  return edit == nullptr ? QStringLiteral("<no edit>") : edit->text();
}

struct FilterCase {
  const char* filter;
  QStringList expected;
};

class NameFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NameFilters, BecomeQtFiltersWhoseParenthesesHoldThePatternsThatApply) {
  EXPECT_EQ(fwqt::ToNameFilters(GetParam().filter), GetParam().expected);
}

// The text is a list of label|patterns pairs, and the closing bars may be missing. Semicolons
// become spaces, and *.* becomes * because Qt would otherwise ask for a dot in the name. Patterns
// in a label's own parentheses give way to the real ones: "Sound (*.snd)|*.wav" yields "Sound
// (*.wav)". With an empty label the pattern stands alone.
INSTANTIATE_TEST_SUITE_P(
    Table, NameFilters,
    ::testing::Values(FilterCase{"WAV (*.wav)|*.wav|All (*.*)|*.*||", {"WAV (*.wav)", "All (*)"}},
                      FilterCase{"Text|*.txt;*.dat||", {"Text (*.txt *.dat)"}},
                      FilterCase{"Sound (*.snd)|*.wav||", {"Sound (*.wav)"}},
                      FilterCase{"|*.wav||", {"*.wav"}}, FilterCase{"Only|*.wav", {"Only (*.wav)"}},
                      FilterCase{"", {}}));

TEST(QtHostChooser, AnInitialNamePreselectsThatFileInTheCurrentFolderAndOkReturnsItsPath) {
  InTemporaryFolder folder;
  folder.Touch(QStringLiteral("coeff0.txt"));
  fwqt::QtHost host{res::HostResourceTable()};
  fw::FileDialogRequest request;
  request.initialName = "coeff0.txt";
  request.flags = fw::OFN_HIDEREADONLY | fw::OFN_OVERWRITEPROMPT;
  QString shownName;
  QString shownFolder;
  ModalAnswer answer([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    // Copied out while the chooser is open, because the checks run after RunFileDialog has
    // returned.
    shownName = FileNameText(dialog);
    shownFolder = dialog->directory().absolutePath();
    // QFileDialog declares accept() protected, while it is public in QDialog, hence the cast. The
    // call is virtual, so the file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
  });
  const std::optional<std::string> path = host.RunFileDialog(request);
  EXPECT_EQ(answer.Seen(), QStringLiteral("QFileDialog"));
  EXPECT_EQ(shownName, QStringLiteral("coeff0.txt"));
  // Path(".") ends in "/."; passing it through QDir::absolutePath removes that, so that both sides
  // are in the same form.
  EXPECT_EQ(shownFolder, QDir(folder.Path(".")).absolutePath());
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(QString::fromStdString(*path), folder.Path("coeff0.txt"));
}

// Qt's file dialog keeps its history in the user's settings; the tests
// must leave the real user's settings alone and write into their own home.
TEST(QtHostChooser, TheChoosersHistoryGoesIntoTheTestsOwnHome) {
  InTemporaryFolder folder;
  folder.Touch(QStringLiteral("seen.txt"));
  fwqt::QtHost host{res::HostResourceTable()};
  fw::FileDialogRequest request;
  request.initialName = "seen.txt";
  ModalAnswer answer([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
  // A chooser has to be accepted first, because the checks below look for the folder it visited.
  ASSERT_TRUE(host.RunFileDialog(request).has_value());

  const QString home = qEnvironmentVariable("HOME");
  // The account's home comes from the user database and not from HOME, so it stays the real one
  // even when the test program has changed the variable.
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  // Canonical paths resolve symbolic links, so two spellings of one folder would not pass as
  // different.
  ASSERT_NE(QDir(home).canonicalPath(), QDir(QString::fromLocal8Bit(user->pw_dir)).canonicalPath());
  // All homes of this test program share one parent folder; Qt keeps the
  // settings file it chose first for the whole program.
  const QString homes = QFileInfo(home).absolutePath() + QLatin1Char('/');
  // The prefix ends in a slash, so a folder whose name merely begins the same way does not count
  // as inside it.
  ASSERT_TRUE(homes.startsWith(QStringLiteral("/tmp/"))) << homes.toStdString();
  const QString settings = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
  EXPECT_TRUE(settings.startsWith(homes)) << settings.toStdString();
  QFile file(settings);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << settings.toStdString();
  // The folder is searched for in the raw bytes of the file, so the test does not depend on the
  // key Qt stores it under.
  EXPECT_TRUE(file.readAll().contains(QDir(folder.Path(".")).absolutePath().toUtf8()));
}

TEST(QtHostChooser, APatternBecomesTheNameFilterAndPreselectsNothing) {
  InTemporaryFolder folder;
  fwqt::QtHost host{res::HostResourceTable()};
  fw::FileDialogRequest request;
  // A name with a wildcard is a pattern: it should filter the list and leave the name field empty.
  request.initialName = "*.wav";
  QStringList filters;
  QString shownName;
  ModalAnswer answer([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    shownName = FileNameText(dialog);
    dialog->reject();
  });
  EXPECT_EQ(host.RunFileDialog(request), std::nullopt);
  EXPECT_EQ(filters, QStringList{QStringLiteral("*.wav")});
  EXPECT_EQ(shownName, QString());
}

TEST(QtHostChooser, SaveAppendsTheDefaultExtensionToATypedNameWithout) {
  InTemporaryFolder folder;
  fwqt::QtHost host{res::HostResourceTable()};
  fw::FileDialogRequest request;
  request.open = false;
  request.defaultExt = "wav";
  request.initialName = "test1.wav";
  request.flags = fw::OFN_HIDEREADONLY | fw::OFN_OVERWRITEPROMPT;
  ModalAnswer answer([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(FileNameText(dialog), QStringLiteral("test1.wav"));
    // The typed name replaces the suggested test1.wav and has no extension, so "out" must come
    // back as out.wav. The folder is fresh and holds no such file, so no question about
    // overwriting opens a second modal window.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("out"));
    static_cast<QDialog*>(dialog)->accept();
  });
  const std::optional<std::string> path = host.RunFileDialog(request);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(QString::fromStdString(*path), folder.Path("out.wav"));
}

// The folder kept for a chooser's kind: the chooser opens there, with its
// name in it; a folder that has gone leaves the current one, as always.
TEST(QtHostChooser, OpensInTheFolderKeptForItsKind) {
  InTemporaryFolder folder;
  ASSERT_TRUE(QDir(folder.Path(QString())).mkdir(QStringLiteral("kept")));
  fwqt::QtHost host{res::HostResourceTable()};
  fw::FileDialogRequest request;
  request.open = false;
  request.initialName = "values.csv";
  request.initialFolder = folder.Path(QStringLiteral("kept")).toStdString();
  QString shown;
  ModalAnswer answer([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    shown = dialog->directory().absolutePath();
    dialog->reject();
  });
  EXPECT_EQ(host.RunFileDialog(request), std::nullopt);
  EXPECT_EQ(shown, folder.Path(QStringLiteral("kept")));

  // The missing folder is tried on a chooser that is configured but not run, as the starting
  // folder is already set by then.
  QFileDialog gone;
  request.initialFolder = folder.Path(QStringLiteral("gone")).toStdString();
  fwqt::ConfigureFileDialog(gone, request);
  EXPECT_EQ(gone.directory().absolutePath(), QDir::current().absolutePath());
}

TEST(QtHostSettings, KeepTextsUnderAKeyInTheApplicationsSettings) {
  fwqt::QtHost host{res::HostResourceTable()};
  // Expects the key to be unused, which is why the test removes it again at its end.
  EXPECT_TRUE(host.SettingTexts("RecentFiles/test").empty());
  host.SetSettingTexts("RecentFiles/test", {"/a/b.txt", "/c/日本.txt"});
  EXPECT_EQ(host.SettingTexts("RecentFiles/test"),
            (std::vector<std::string>{"/a/b.txt", "/c/日本.txt"}));
  // Read back through a default QSettings, which shows that the texts went into the application's
  // own settings and were stored as a list of two.
  EXPECT_EQ(QSettings().value(QStringLiteral("RecentFiles/test")).toStringList().size(), 2);
  QSettings().remove(QStringLiteral("RecentFiles/test"));
}

struct OverwriteCase {
  bool open;
  unsigned flags;
  bool asksBeforeReplacing;
};

class ChooserOverwrite : public ::testing::TestWithParam<OverwriteCase> {};

TEST_P(ChooserOverwrite, SaveAsksBeforeReplacingOnlyWithTheFlag) {
  QFileDialog dialog;
  fw::FileDialogRequest request;
  request.open = GetParam().open;
  request.flags = GetParam().flags;
  fwqt::ConfigureFileDialog(dialog, request);
  // Qt's option is worded the other way round: having it set means that the chooser does not ask.
  EXPECT_EQ(!dialog.testOption(QFileDialog::DontConfirmOverwrite), GetParam().asksBeforeReplacing);
  EXPECT_EQ(dialog.fileMode(), GetParam().open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
}

// The flags 6 and 4 differ only in the bit worth 2: with it a save chooser asks, without it the
// chooser does not. The open case checks that the option stays unset and that the file must exist.
INSTANTIATE_TEST_SUITE_P(Flags, ChooserOverwrite,
                         ::testing::Values(OverwriteCase{false, 6, true},
                                           OverwriteCase{false, 4, false},
                                           OverwriteCase{true, 6, true}));

struct MessageCase {
  unsigned type;
  QMessageBox::Icon icon;
};

class QtHostMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(QtHostMessage, ShowsTheTextUnderTheCaptionTapwrightWithOneOkButton) {
  fwqt::QtHost host{res::HostResourceTable()};
  QString title;
  QString text;
  // The starting icon and the button count of 0 match no expected value, so the checks cannot pass
  // unless the answer has run.
  QMessageBox::Icon icon = QMessageBox::Critical;
  int buttons = 0;
  ModalAnswer answer([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = int(box->buttons().size());
    box->button(QMessageBox::Ok)->click();
  });
  // Blocks until the answer clicks OK, so the captured values are filled in when it returns.
  EXPECT_EQ(host.MessageBox("Waveファイルが読み込まれていません。", GetParam().type, 0), fw::IDOK);
  EXPECT_EQ(title, QStringLiteral("Tapwright"));
  EXPECT_EQ(text, QStringLiteral("Waveファイルが読み込まれていません。"));
  EXPECT_EQ(icon, GetParam().icon);
  EXPECT_EQ(buttons, 1);
}

INSTANTIATE_TEST_SUITE_P(Types, QtHostMessage,
                         ::testing::Values(MessageCase{fw::MB_ICONEXCLAMATION,
                                                       QMessageBox::Warning},
                                           MessageCase{fw::MB_OK, QMessageBox::NoIcon}));

TEST(QtHostModal, ADialogWithoutTemplateIsCancelledWithoutAWindow) {
  fwqt::QtHost host{res::HostResourceTable()};
  fw::Dialog dialog(4242);
  // If a window did come up, this would close it, and the test would fail on Seen() instead of
  // hanging.
  ModalAnswer answer([](QWidget* modal) { modal->close(); });
  EXPECT_EQ(host.RunModal(dialog), fw::IDCANCEL);
  EXPECT_EQ(answer.Seen(), QString());
}

// A view that counts its paints and draws one black line.
class LineView : public fw::View {
 public:
  explicit LineView(fw::Host& host) : fw::View(host) {}
  int paints = 0;
  fw::LogFont font;
  // Starts as true, so a false afterwards can only come from OnDraw having asked the surface.
  bool printing = true;
  void OnDraw(fw::Surface& surface) override {
    ++paints;
    font = surface.GetCurrentFont();
    printing = surface.IsPrinting();
    // The line runs along row 20 from x = 10 towards x = 60; the pixel checks further down rely on
    // these numbers.
    surface.MoveTo(10, 20);
    surface.LineTo(60, 20);
  }
};

TEST(QtHostRepaint, InvalidateViewRepaintsTheViewWidgetLater) {
  fwqt::QtHost host{res::HostResourceTable()};
  LineView view(host);
  fwqt::ViewWidget widget(view);
  // The host repaints through the widget it is given here, so this comes before InvalidateView.
  host.SetViewWidget(&widget);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  // The first show causes paints of its own. They are let through before the count is taken, so
  // that they are not mistaken for the requested one.
  QCoreApplication::processEvents();
  const int before = view.paints;
  host.InvalidateView(true);
  // No paint may happen inside the call itself; the repaint waits for the event loop, which
  // qWaitFor then runs.
  EXPECT_EQ(view.paints, before);
  EXPECT_TRUE(QTest::qWaitFor([&]() { return view.paints > before; }));
}

TEST(ViewWidget, PaintsTheViewOnWhiteInTheScreenFontWithoutAntialiasing) {
  fwqt::QtHost host{res::HostResourceTable()};
  LineView view(host);
  fwqt::ViewWidget widget(view);
  widget.resize(200, 100);
  // grab() paints the widget into a picture without showing it, so exactly one OnDraw is expected.
  const QImage image = widget.grab().toImage();
  EXPECT_EQ(view.paints, 1);
  EXPECT_FALSE(view.printing);
  EXPECT_EQ(view.font.height, 16);
  // (150, 80) lies far from the line and shows the background, while (30, 20) lies on the line.
  EXPECT_EQ(image.pixelColor(150, 80), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::black));
  // Without antialiasing the line is one pixel high.
  EXPECT_EQ(image.pixelColor(30, 19), QColor(Qt::white));
  // An antialiased line would spread grey into row 19 or 21, so both neighbours have to be pure
  // white.
  EXPECT_EQ(image.pixelColor(30, 21), QColor(Qt::white));
  EXPECT_EQ(widget.sizeHint(), QSize(640, 520));
}

struct PrintCase {
  bool preview;
  bool direct;
  const char* dialogShown;  // empty: none
};

class QtHostPrintDialog : public ::testing::TestWithParam<PrintCase> {};

TEST_P(QtHostPrintDialog, ShowsThePrintDialogOnlyForAnOrdinaryPrint) {
  fwqt::QtHost host{res::HostResourceTable()};
  fw::PrintInfo info;
  info.preview = GetParam().preview;
  info.direct = GetParam().direct;
  ModalAnswer answer([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  const bool goOn = host.DoPreparePrinting(info);
  EXPECT_EQ(answer.Seen(), QString::fromLatin1(GetParam().dialogShown));
  // Cancelling the print dialog abandons the job.
  EXPECT_EQ(goOn, answer.Seen().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, QtHostPrintDialog,
                         ::testing::Values(PrintCase{false, false, "QPrintDialog"},
                                           PrintCase{true, false, ""}, PrintCase{false, true, ""}));

TEST(QtHostPrint, PrinterRunsAt600DpiAndPrintSetupWorksOnTheSamePrinter) {
  fwqt::QtHost host{res::HostResourceTable()};
  EXPECT_EQ(host.Printer().resolution(), 600);
  QPrinter* shownFor = nullptr;
  ModalAnswer answer([&](QWidget* modal) {
    auto* setup = qobject_cast<QPageSetupDialog*>(modal);
    ASSERT_NE(setup, nullptr);
    // The address is kept, not the settings, because the check is that setup changes the very
    // printer object the host prints with.
    shownFor = setup->printer();
    setup->reject();
  });
  host.RunPrintSetup();
  EXPECT_EQ(shownFor, &host.Printer());
}

TEST(QtHostWaitCursor, NestsAndRestoresTheCursor) {
  fwqt::QtHost host{res::HostResourceTable()};
  host.BeginWaitCursor();
  // Each begin needs its own end. After two begins the first end must leave the wait cursor in
  // place, and the second clears the override.
  host.BeginWaitCursor();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  host.EndWaitCursor();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  host.EndWaitCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
