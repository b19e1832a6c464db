// Printing through the real print path: fwqt::PrintView on a QPrinter that
// writes a PDF file, then the page rendered back to pixels with pdftoppm
// (poppler-utils) to see where the page scaling put the picture. Set
// TAPWRIGHT_SAVE_PICTURES to a folder to keep the PDF files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include <vector>

#include "fw/scripted/ScriptedHost.h"
#include "qt/QtHost.h"
#include "qt/QtPrinting.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

// Device pixels per logical unit of the page mapping.
constexpr double kScaleX = 5.5;
constexpr double kScaleY = 7.0;
constexpr int kRenderDpi = 100;

// A greyscale picture read from a binary PGM file.
struct Gray {
  int width = 0, height = 0;
  QByteArray pixels;
  bool Dark(int x, int y) const { return static_cast<unsigned char>(pixels[y * width + x]) < 128; }
};

std::optional<Gray> ReadPgm(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = file.readAll();
  // "P5 <width> <height> <maxval>" and one whitespace byte, then the pixels.
  static const QRegularExpression header(QStringLiteral("^P5\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s"));
  const auto match = header.match(QString::fromLatin1(data.left(64)));
  if (!match.hasMatch()) return std::nullopt;
  Gray g;
  g.width = match.captured(1).toInt();
  g.height = match.captured(2).toInt();
  g.pixels = data.mid(match.capturedLength());
  if (g.pixels.size() < static_cast<qsizetype>(g.width) * g.height) return std::nullopt;
  return g;
}

class Printing : public ::testing::Test {
 protected:
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
  QTemporaryDir folder;
  QString pdfPath;
  QPrinter printer{QPrinter::HighResolution};

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    pdfPath = folder.filePath(QStringLiteral("page.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
  }
  void LoadUnitFilter() {
    view.m_coeff[0] = 1.0;
    view.m_tapCount = 1;
    view.m_coeffLoaded = 1;
    view.m_gainDb.fill(0.0);
    view.m_phase.fill(0.0);
  }
  void Print(const char* name) {
    fw::PrintInfo info;
    ASSERT_TRUE(fwqt::PrintView(view, info, printer));
    if (const char* keep = std::getenv("TAPWRIGHT_SAVE_PICTURES")) {
      QFile::copy(pdfPath, QString::fromLocal8Bit(keep) + "/" + name + ".pdf");
    }
  }
  int PageObjects() const {
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    auto it = page.globalMatch(QString::fromLatin1(file.readAll()));
    while (it.hasNext()) {
      it.next();
      ++count;
    }
    return count;
  }
  // The drawing operators of the PDF file: its compressed streams that hold
  // text, inflated, in file order.
  QByteArray PageContent() const {
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray pdf = file.readAll();
    QByteArray content;
    for (qsizetype at = 0;;) {
      const qsizetype start = pdf.indexOf("stream", at);
      if (start < 0) break;
      const qsizetype body = pdf.indexOf('\n', start) + 1;
      const qsizetype end = pdf.indexOf("endstream", body);
      if (body <= 0 || end < 0) break;
      at = end + 9;
      // qUncompress wants the expected size in front; it grows from there.
      const QByteArray inflated =
          qUncompress(QByteArray("\0\0\x10\0", 4) + pdf.mid(body, end - body));
      if (inflated.contains("BT")) content += inflated;
    }
    return content;
  }
  // The page rendered at kRenderDpi without antialiasing, or nothing when
  // poppler's renderer is not installed.
  std::optional<Gray> Render(int dpi = kRenderDpi) const {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) return std::nullopt;
    const QString base = folder.filePath(QStringLiteral("render"));
    QProcess process;
    process.start(pdftoppm,
                  {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi),
                   QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"),
                   QStringLiteral("no"), QStringLiteral("-singlefile"), pdfPath, base});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
    return ReadPgm(base + QStringLiteral(".pgm"));
  }
  // Where a logical point lands on the rendered page [render pixels].
  double PageX(double logicalX, int dpi = kRenderDpi) const {
    const QRect paint = printer.pageLayout().paintRectPixels(fwqt::kPrintResolution);
    return (paint.left() + kScaleX * logicalX) * dpi / fwqt::kPrintResolution;
  }
  double PageY(double logicalY, int dpi = kRenderDpi) const {
    const QRect paint = printer.pageLayout().paintRectPixels(fwqt::kPrintResolution);
    return (paint.top() + kScaleY * logicalY) * dpi / fwqt::kPrintResolution;
  }
};

TEST_F(Printing, StartScreenIsOnePageScaledInThePrintFont) {
  Print("start");
  EXPECT_EQ(PageObjects(), 1);
  EXPECT_EQ(printer.resolution(), 600);

  const std::optional<Gray> page = Render();
  if (!page) GTEST_SKIP() << "pdftoppm is not installed";
  int left = page->width, right = -1, top = page->height, bottom = -1;
  for (int y = 0; y < page->height; ++y) {
    for (int x = 0; x < page->width; ++x) {
      if (!page->Dark(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Four lines of 12-unit cells at x = 50, y = 50 to 140: ink from just right
  // of 50 * 5.5 device pixels, from just below 50 * 7 down to at most the
  // last cell's bottom at 152 * 7.
  EXPECT_GE(left, PageX(50) - 1);
  EXPECT_LE(left, PageX(52));
  EXPECT_GE(top, PageY(50) - 1);
  EXPECT_LE(top, PageY(54));
  EXPECT_GE(bottom, PageY(148));
  EXPECT_LE(bottom, PageY(152) + 1);
  // The longest line has 33 half-width units' worth of glyphs or more; it
  // ends far right of what an unscaled 16-pixel font would reach.
  EXPECT_GE(right, PageX(50 + 6 * 33));
}

TEST_F(Printing, ResponseFrameLandsWhereThePageScalingPutsIt) {
  LoadUnitFilter();
  Print("response");
  EXPECT_EQ(PageObjects(), 1);

  const std::optional<Gray> page = Render();
  if (!page) GTEST_SKIP() << "pdftoppm is not installed";
  // Row y = 150: nothing left of the frame's left edge at x = 100 and
  // nothing right of its right edge at x = 460 but the phase labels, which
  // stand higher and lower.
  const int row = static_cast<int>(PageY(150));
  int first = -1, last = -1;
  for (int x = 0; x < page->width; ++x) {
    if (page->Dark(x, row)) {
      if (first < 0) first = x;
      last = x;
    }
  }
  EXPECT_NEAR(first, PageX(100), 1.5);
  EXPECT_NEAR(last, PageX(460), 1.5);
  // Column x = 118, inside the first grid cell: the top edge at y = 60 and
  // the bottom edge at y = 300 are the outermost ink.
  const int column = static_cast<int>(PageX(118));
  int highest = -1, lowest = -1;
  for (int y = 0; y < page->height; ++y) {
    if (page->Dark(column, y)) {
      if (highest < 0) highest = y;
      lowest = y;
    }
  }
  EXPECT_NEAR(highest, PageY(60), 1.5);
  EXPECT_NEAR(lowest, PageY(300), 1.5);
  // The picture is about six inches each way: 360 units across is 3.3
  // inches, 240 down is 2.8.
  EXPECT_NEAR((last - first) / static_cast<double>(kRenderDpi), 360 * kScaleX / 600, 0.03);
  EXPECT_NEAR((lowest - highest) / static_cast<double>(kRenderDpi), 240 * kScaleY / 600, 0.03);
}

// Dark runs along a row or a column of the page: their lengths, and the
// lengths of the light gaps between them [render pixels].
struct Runs {
  std::vector<int> dark, light;
};
Runs RunsAlong(const Gray& page, int fromX, int fromY, int toX, int toY) {
  Runs runs;
  const bool across = fromY == toY;
  int length = 0;
  bool inDark = false;
  const int steps = across ? toX - fromX : toY - fromY;
  for (int i = 0; i <= steps; ++i) {
    const bool dark = across ? page.Dark(fromX + i, fromY) : page.Dark(fromX, fromY + i);
    if (i > 0 && dark != inDark) {
      (inDark ? runs.dark : runs.light).push_back(length);
      length = 0;
    }
    inDark = dark;
    ++length;
  }
  (inDark ? runs.dark : runs.light).push_back(length);
  return runs;
}

constexpr int kPaperDpi = 300;

// A window's line is one pixel; on the page it is one logical unit, 5.5
// device pixels across and 7 down at 600 dpi, as heavy against the page as
// the screen's line is against the window (and not a 0.04 mm hair).
TEST_F(Printing, LinesWeighOnThePageWhatTheyWeighInTheWindow) {
  LoadUnitFilter();
  Print("weight");
  const std::optional<Gray> page = Render(kPaperDpi);
  if (!page) GTEST_SKIP() << "pdftoppm is not installed";
  // The frame's top edge (y = 60), crossed at x = 118 inside the first cell.
  const int column = static_cast<int>(PageX(118, kPaperDpi));
  const Runs down = RunsAlong(*page, column, static_cast<int>(PageY(55, kPaperDpi)), column,
                              static_cast<int>(PageY(65, kPaperDpi)));
  ASSERT_EQ(down.dark.size(), 1u);
  EXPECT_NEAR(down.dark[0], kScaleY * kPaperDpi / fwqt::kPrintResolution, 1.0);
  // The frame's left edge (x = 100), crossed at y = 70 inside the first cell.
  const int row = static_cast<int>(PageY(70, kPaperDpi));
  const Runs across = RunsAlong(*page, static_cast<int>(PageX(95, kPaperDpi)), row,
                                static_cast<int>(PageX(105, kPaperDpi)), row);
  ASSERT_EQ(across.dark.size(), 1u);
  EXPECT_NEAR(across.dark[0], kScaleX * kPaperDpi / fwqt::kPrintResolution, 1.0);
}

// The window's grid is dotted one pixel on, one off; on paper a dot and a
// gap are one logical unit each, so the grid reads dotted, not solid.
TEST_F(Printing, TheDottedGridReadsDottedOnPaper) {
  LoadUnitFilter();
  Print("dots");
  const std::optional<Gray> page = Render(kPaperDpi);
  if (!page) GTEST_SKIP() << "pdftoppm is not installed";
  // The grid line at y = 80 between the vertical grid lines at x = 100 and
  // 136: 34 units, so 17 dots of 2.75 render pixels.
  const int row = static_cast<int>(PageY(80, kPaperDpi));
  const Runs along = RunsAlong(*page, static_cast<int>(PageX(102, kPaperDpi)), row,
                               static_cast<int>(PageX(134, kPaperDpi)), row);
  EXPECT_NEAR(double(along.dark.size()), 16.0, 2.0);
  const double unit = kScaleX * kPaperDpi / fwqt::kPrintResolution;
  for (int dot : along.dark) EXPECT_LE(dot, unit + 1.5);
  // The gaps inside the stretch (not its two ends) are a unit long too.
  for (std::size_t i = 1; i + 1 < along.light.size(); ++i) {
    EXPECT_GE(along.light[i], unit - 1.5);
  }
}

// The fill colour set last before each text object of the page's content.
std::vector<QByteArray> TextColours(const QByteArray& content) {
  std::vector<QByteArray> colours;
  QByteArray current = "(none)";
  for (const QByteArray& line : content.split('\n')) {
    if (line.endsWith(" scn")) current = line.mid(line.lastIndexOf("cs ") + 3);
    if (line == "BT") colours.push_back(current);
  }
  return colours;
}

TEST_F(Printing, EveryPrintOfTheSessionStartsWithBlackText) {
  // The session keeps one printer: the second job must not take up the
  // pen the first one ended with (a red one).
  LoadUnitFilter();
  fwqt::QtHost session(res::HostResourceTable());
  session.Printer().setOutputFormat(QPrinter::PdfFormat);
  session.Printer().setOutputFileName(pdfPath);
  std::vector<QByteArray> contents;
  std::vector<std::optional<Gray>> pages;
  for (int job = 0; job < 3; ++job) {
    fw::PrintInfo info;
    session.RunPrintJob(view, info);
    contents.push_back(PageContent());
    pages.push_back(Render());
    ASSERT_TRUE(QFile::remove(pdfPath));
  }
  for (std::size_t job = 0; job < contents.size(); ++job) {
    SCOPED_TRACE(testing::Message() << "print " << job + 1);
    const std::vector<QByteArray> colours = TextColours(contents[job]);
    ASSERT_EQ(colours.size(), 17u);
    for (const QByteArray& colour : colours) EXPECT_EQ(colour.toStdString(), "0 0 0 scn");
    if (pages[job] && pages[0]) {
      EXPECT_TRUE(pages[job]->pixels == pages[0]->pixels) << "the page looks otherwise";
    }
  }
  // A job of its own on a fresh printer is the page as it always was.
  Print("alone");
  EXPECT_TRUE(PageContent() == contents[0]);
}

TEST_F(Printing, JobRunsTheViewsStepsOncePerPage) {
  struct StepView : CTapwrightView {
    using CTapwrightView::CTapwrightView;
    std::vector<std::string> steps;
    void OnBeginPrinting(fw::Surface& s, fw::PrintInfo& i) override {
      steps.push_back("begin");
      CTapwrightView::OnBeginPrinting(s, i);
    }
    void OnPrint(fw::Surface& s, fw::PrintInfo& i) override {
      steps.push_back("page " + std::to_string(i.currentPage) +
                      (s.IsPrinting() ? " printing" : ""));
      CTapwrightView::OnPrint(s, i);
    }
    void OnEndPrinting(fw::Surface& s, fw::PrintInfo& i) override {
      steps.push_back("end");
      CTapwrightView::OnEndPrinting(s, i);
    }
  };
  StepView steps(host);
  fw::PrintInfo info;
  ASSERT_TRUE(fwqt::PrintView(steps, info, printer));
  EXPECT_EQ(steps.steps, (std::vector<std::string>{"begin", "page 1 printing", "end"}));
  EXPECT_EQ(PageObjects(), 1);
}

TEST_F(Printing, UnwritablePrinterReportsFailure) {
  printer.setOutputFileName(folder.filePath(QStringLiteral("no/such/folder/page.pdf")));
  fw::PrintInfo info;
  EXPECT_FALSE(fwqt::PrintView(view, info, printer));
}

TEST_F(Printing, PreviewPaintsTheSamePageThroughTheViewsSteps) {
  struct CountingView : CTapwrightView {
    using CTapwrightView::CTapwrightView;
    int pages = 0;
    bool preview = false;
    void OnPrint(fw::Surface& s, fw::PrintInfo& i) override {
      ++pages;
      preview = i.preview;
      CTapwrightView::OnPrint(s, i);
    }
  };
  CountingView counting(host);
  counting.m_coeff[0] = 1.0;
  counting.m_tapCount = 1;
  counting.m_coeffLoaded = 1;
  QPrinter previewPrinter(QPrinter::HighResolution);
  auto dialog = fwqt::MakePrintPreviewDialog(counting, fw::PrintInfo{}, previewPrinter, nullptr);
  dialog->show();
  QApplication::processEvents();
  EXPECT_GE(counting.pages, 1);
  EXPECT_TRUE(counting.preview);
  const auto* widget = dialog->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->pageCount(), 1);
  EXPECT_EQ(previewPrinter.resolution(), 600);
  if (const char* keep = std::getenv("TAPWRIGHT_SAVE_PICTURES")) {
    dialog->resize(800, 900);
    QApplication::processEvents();
    dialog->grab().save(QString::fromLocal8Bit(keep) + "/preview.png");
  }
  dialog->close();
}

}  // namespace
