// Painting speed on the Qt surface: a whole paint (OnDraw) of each screen
// into a 640 x 520 image, as the window paints it, with 400 taps and a
// three-minute stereo signal at 44100 Hz already filtered.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <random>

#include "fw/scripted/ScriptedHost.h"
#include "qt/Fonts.h"
#include "qt/QtSurface.h"
#include "view/TapwrightView.h"
#include "PaintWorkspace.h"

namespace {

void EnsureApplication() {
  static QGuiApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_paint_qt";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

CTapwrightView& Workspace() { return bench::PaintWorkspace(); }

void BM_OnDrawQt(benchmark::State& state) {
  EnsureApplication();
  CTapwrightView& view = Workspace();
  view.m_displayMode = static_cast<int>(state.range(0));
  QImage image(640, 520, QImage::Format_RGB32);
  const QFont font = fwqt::ScreenFont();
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    fwqt::QtSurface surface(painter, font);
    view.OnDraw(surface);
  }
  state.SetLabel(view.m_displayMode == 0   ? "response"
                 : view.m_displayMode == 1 ? "coefficients"
                                           : "waves");
}
BENCHMARK(BM_OnDrawQt)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
