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

namespace {

constexpr int kFrames = 180 * 44100;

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

CTapwrightView& Workspace() {
  static fw::scripted::ScriptedHost host;
  static CTapwrightView* view = [] {
    auto* v = new CTapwrightView(host);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> tap(-0.1, 0.1);
    for (int n = 0; n < CTapwrightView::kMaxTaps; ++n) v->m_coeff[n] = tap(random);
    v->m_tapCount = CTapwrightView::kMaxTaps;
    v->m_coeffLoaded = 1;
    v->m_frameCount = kFrames;
    v->m_bitsPerSample = 16;
    v->m_channels = 2;
    v->m_ampFullScale = 10000;
    v->m_fs = 44100.0;
    v->m_nyquist = v->m_fs / 2.0;
    if (!v->AllocInputBuffers()) std::abort();
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (int j = 0; j < kFrames; ++j) {
      v->m_inL[j] = sample(random);
      v->m_inR[j] = sample(random);
    }
    v->m_waveLoaded = 1;
    v->FilterWave();
    if (!v->m_filtered) std::abort();
    return v;
  }();
  return *view;
}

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
