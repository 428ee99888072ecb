// The live power simulation window as the program shows it (its own timers, the 3D view under the
// display's OpenGL): the processor it takes, counted over every thread of the process (Mesa's
// rendering threads included), while stopped, paused and running, over a few seconds of wall time.
// Counters: cores (processor seconds per wall second) and frames (3D view frames drawn per second).
// It needs an X display with OpenGL, e.g.
//   tests/scripts/with_display.sh build/bench/veskan_bench --benchmark_filter=BM_live_window
// and reports an error on the offscreen platform.

#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "power/power_sim_all_window.h"
#include "power/power_view3d_widget.h"

#include "bench_clock.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLocale>
#include <QTimer>

#include <time.h>

namespace {

double process_cpu_s() { return clock_s(CLOCK_PROCESS_CPUTIME_ID); }

double wall_s() { return clock_s(CLOCK_MONOTONIC); }

QApplication* live_application()
{
    static int argc = 1;
    static char arg0[] = "veskan_bench";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        return a;
    }();
    return app;
}

void spin_event_loop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

enum class live_state { stopped, paused, running };

void BM_live_window(benchmark::State& state, live_state wanted)
{
    live_application();
    if (QGuiApplication::platformName() == QStringLiteral("offscreen") || qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X display with OpenGL (tests/scripts/with_display.sh)");
        return;
    }
    set_model_defaults();
    power_sim_all* w = window_instance<power_sim_all>();
    w->show();
    spin_event_loop(500);  // shown, textures loaded
    if (wanted != live_state::stopped) {
        w->cmd_lance_Click();
        spin_event_loop(500);
    }
    if (wanted == live_state::paused) {
        w->cmd_pause_Click();
        spin_event_loop(200);
    }
    double cpu = 0.0;
    double wall = 0.0;
    int frames = 0;
    for (auto _ : state) {
        const int f0 = w->view3d()->frames_drawn();
        const double c0 = process_cpu_s();
        const double t0 = wall_s();
        spin_event_loop(3000);
        cpu += process_cpu_s() - c0;
        wall += wall_s() - t0;
        frames += w->view3d()->frames_drawn() - f0;
    }
    state.counters["cores"] = wall > 0.0 ? cpu / wall : 0.0;
    state.counters["frames_per_s"] = wall > 0.0 ? frames / wall : 0.0;
    unload_window<power_sim_all>();
}

BENCHMARK_CAPTURE(BM_live_window, stopped, live_state::stopped)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_live_window, paused, live_state::paused)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_live_window, running, live_state::running)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
