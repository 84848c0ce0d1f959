// The main dialog running headless (Qt's offscreen platform) over a 4000 x 3000 RGB 8-bit image,
// with the engine as host, timed from real mouse events to the picture on the face:
//   SliderRelease   a press and release on the sun's radius slider: the fetch of the reduced
//                   source, the render, the compositing, displayPixels and the repaint
//   PanStep         one mouse move of a pan drag: the refetch and the redraw, no render
// at fit zoom (500 x 375 preview pixels) and at 100 % (520 x 375 full-resolution pixels), with
// the default settings, the body at the dialog's maxima and the heaviest a user can pick. Each
// benchmark opens the dialog once and times its operation inside the modal loop.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "dialog/DialogSession.h"
#include "golden/PluginRun.h"
#include "host/CallContext.h"
#include "host/RunState.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/qt/QtAccess.h"
#include "settings/SettingsDefaults.h"

namespace corvantix::dialog {
namespace {

constexpr int32_t kZoomToHundred = 34;
constexpr QPoint kOnRadiusSlider{180, 25};
// Near the top of the smear slider, so that the worst body and the heaviest keep their radius
// and their smear.
constexpr QPoint kNearSmearTop{246, 113};
constexpr QPoint kPaneMiddle{681, 187};

QWindow* windowOf(ui::Dialog& dialog) { return ui::qt::dialogWidget(dialog)->window()->windowHandle(); }

// What the window layer has posted (the paint among it) is done before the clock stops.
void settle() { QCoreApplication::processEvents(); }

SettingsRecord defaults() {
  SettingsRecord s{};
  prepareSettings(s);
  return s;
}

// The body at the dialog's maxima: the longest smear walks, the most centres each reaching
// furthest, the finest noise, over the largest disc.
SettingsRecord worstBody() {
  SettingsRecord s = defaults();
  s.sunSmear = s.sunSwirlSize = s.sunSwirlCount = s.sunDetail = 100;
  s.vortices = s.monopoles = 1;
  s.sunRadius = 80;
  return s;
}

// The heaviest whole picture a user can pick: the worst body with every other feature at its
// dialog maximum.
SettingsRecord heaviest() {
  SettingsRecord s = worstBody();
  s.spikeCount = 100;  // 255 spikes
  s.flareCount = 100;
  s.flareDetail = 100;
  return s;
}

// Opens the dialog over the image and runs `inside` in its modal loop, then presses Cancel.
void withDialog(benchmark::State& state, const SettingsRecord& settings, bool hundredPercent,
                const std::function<void(ui::Dialog&)>& inside) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("CORVANTIX_PLUGIN", CORVANTIX_PLUGIN_FILE, 0);
  hosts::InProcessPlugin plugin;
  std::string error;
  if (!plugin.open(error) || !ui::windowSystemAvailable()) {
    state.SkipWithError(error.empty() ? "no window system" : error.c_str());
    return;
  }
  plugin.engine->controls.playInfo = kPiPlayDisplay;
  plugin.engine->document = hosts::rampDocument(4000, 3000, kPiModeRgb);
  hosts::setEngineDescriptor(*plugin.engine, hosts::scriptingDescriptor(settings));
  bool ran = false;
  // Polls until the dialog shows, then runs once inside its modal loop.
  QTimer poller;
  poller.setInterval(0);
  QObject::connect(&poller, &QTimer::timeout, [&] {
    RunState* run = callContext.runState;
    ui::Dialog* dialog = run ? run->dialog.window : nullptr;
    if (!dialog || !ui::qt::dialogWidget(*dialog)->isVisible()) return;
    poller.stop();
    if (hundredPercent) QTest::mouseClick(ui::qt::controlWidget(*dialog, kZoomToHundred), Qt::LeftButton);
    settle();
    inside(*dialog);
    ran = true;
    QTest::mouseClick(ui::qt::controlWidget(*dialog, kCancelId), Qt::LeftButton);
  });
  poller.start();
  hosts::engineRun(*plugin.engine, true);
  if (!ran) state.SkipWithError("the dialog did not open");
}

// Releases alternate between `on` and `step` pixels beside it, so that each changes the picture.
void sliderRelease(benchmark::State& state, const SettingsRecord& settings, bool hundredPercent,
                   QPoint on = kOnRadiusSlider, int step = 20) {
  withDialog(state, settings, hundredPercent, [&](ui::Dialog& dialog) {
    int32_t released = 0;
    for (auto _ : state) {
      const QPoint at{on.x() + (released++ % 2) * step, on.y()};
      QTest::mouseMove(windowOf(dialog), at);
      QTest::mousePress(windowOf(dialog), Qt::LeftButton, Qt::NoModifier, at);
      settle();
      QTest::mouseRelease(windowOf(dialog), Qt::LeftButton, Qt::NoModifier, at);
      settle();
    }
    const DialogSession& session = SessionOf(dialog);
    state.counters["preview_px"] = double(session.run.render->proxyWidth * session.run.render->proxyHeight);
    state.counters["flares"] = session.run.settings->flareCount;
    state.counters["sun_detail"] = session.run.settings->sunDetail;
    state.counters["sun_radius"] = session.run.settings->sunRadius;
    state.counters["sun_smear"] = session.run.settings->sunSmear;
  });
}

void panStep(benchmark::State& state, bool hundredPercent) {
  withDialog(state, defaults(), hundredPercent, [&](ui::Dialog& dialog) {
    QTest::mouseMove(windowOf(dialog), kPaneMiddle);
    QTest::mousePress(windowOf(dialog), Qt::LeftButton, Qt::NoModifier, kPaneMiddle);
    settle();
    int32_t step = 0;
    for (auto _ : state) {
      QTest::mouseMove(windowOf(dialog), {kPaneMiddle.x() + (step++ % 2) * 3, kPaneMiddle.y()});
      settle();
    }
    QTest::mouseRelease(windowOf(dialog), Qt::LeftButton, Qt::NoModifier, kPaneMiddle);
    settle();
  });
}

void BM_SliderReleaseFitZoom(benchmark::State& state) { sliderRelease(state, defaults(), false); }
void BM_SliderRelease100Percent(benchmark::State& state) { sliderRelease(state, defaults(), true); }
void BM_SliderReleaseHeaviestFitZoom(benchmark::State& state) {
  sliderRelease(state, heaviest(), false, kNearSmearTop, -6);
}
void BM_SliderReleaseHeaviest100Percent(benchmark::State& state) {
  sliderRelease(state, heaviest(), true, kNearSmearTop, -6);
}
void BM_SliderReleaseWorstBodyFitZoom(benchmark::State& state) {
  sliderRelease(state, worstBody(), false, kNearSmearTop, -6);
}
void BM_SliderReleaseWorstBody100Percent(benchmark::State& state) {
  sliderRelease(state, worstBody(), true, kNearSmearTop, -6);
}
void BM_PanStep100Percent(benchmark::State& state) { panStep(state, true); }

BENCHMARK(BM_SliderReleaseFitZoom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SliderRelease100Percent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SliderReleaseHeaviestFitZoom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SliderReleaseHeaviest100Percent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SliderReleaseWorstBodyFitZoom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SliderReleaseWorstBody100Percent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PanStep100Percent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace corvantix::dialog
