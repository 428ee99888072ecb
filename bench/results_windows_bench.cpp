// A batch run through the real result windows on the offscreen platform, as a user waits on it: the
// power-data window with six columns, the solar-panel window with its "Puissance" curve and the
// attitude results window with six torque columns, over a span of `days` at 60 s steps. Counters:
// wall time of "Calculer" (run, bounds and chart), rows, rows per second, the event loop's pass right
// after the run (layout and paint of the grid), the redraw of the chart alone, the peak resident
// memory of the process and its growth per row during the run, and the ratio of the wall time to the
// model alone over the same dates (the power step, or the torques), timed just before in the same
// process, which a busy machine slows alike.

#include "attitude/att_exp_data_window.h"
#include "attitude/att_torques_now.h"
#include "common/sim_control.h"
#include "common/vector_state.h"
#include "model/model_defaults.h"
#include "power/power.h"
#include "power/power_exp_data_window.h"
#include "power/power_exp_pan_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScrollBar>

#include <chrono>
#include <functional>

namespace {

void ensure_application()
{
    static int argc = 1;
    static char arg0[] = "veskan_bench";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = nullptr;
    if (app == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
}

// [kB] a field of /proc/self/status.
double status_kb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) {
        return 0.0;
    }
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble();
        }
    }
    return 0.0;
}

// Sets the peak resident size back to the current one.
void reset_peak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write("5");
    }
}

void set_span(double days)
{
    set_model_defaults();
    app_base_path = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../resources/data");
    g_sim_control.sim_step = 60;
    g_sim_control.sim_date_end = g_sim_control.sim_date_start + days;
}

// [s] the model alone over the rows of the span: `step` at each row's date, from a clean vector state
// as the results loop gives each step (the window code run before leaves it dirty).
double model_alone(double days, const std::function<void()>& init, const std::function<void()>& step)
{
    set_span(days);
    init();
    sim_control_rec& clk = g_sim_control;
    const double start = clk.sim_date_start;
    clean_vector_state();
    const auto t0 = std::chrono::steady_clock::now();
    for (int64_t k = 0; start + k * 60 / 86400.0 <= clk.sim_date_end + 0.1 / 86400.0; ++k) {
        clk.sim_date_current = start + static_cast<double>(k * 60) / 86400.0;
        step();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double power_alone(double days)
{
    orb_frame_keeper frame;
    return model_alone(days, [] { init_pow_state(); }, [&frame] { run_pow_step(frame); });
}

double torques_alone(double days)
{
    orb_frame_keeper frame;
    return model_alone(days, [] {}, [&frame] { eval_att_torques_now(frame); });
}

template <class W>
void run_window(benchmark::State& state, const std::function<void(W&)>& choose,
                const std::function<int32_t(const W&)>& rows_of, const std::function<double(double)>& alone)
{
    ensure_application();
    using clock = std::chrono::steady_clock;
    const double days = static_cast<double>(state.range(0));
    double wall = 0.0;
    double chart = 0.0;
    double after = 0.0;
    double peak_kb = 0.0;
    double grown_kb = 0.0;
    int32_t rows = 0;
    double model_s = 0.0;
    for (auto _ : state) {
        model_s = alone(days);
        set_span(days);
        auto* w = new W;
        w->show();
        QApplication::processEvents();
        choose(*w);
        QApplication::processEvents();
        reset_peak();
        const double rss0 = status_kb("VmRSS");
        const auto t0 = clock::now();
        w->cmd_saisir_Click();
        const auto t1 = clock::now();
        QApplication::processEvents();  // what the window does once the run has returned (layout, paint)
        const auto t1b = clock::now();
        w->trace_graph();
        const auto t2 = clock::now();
        peak_kb = status_kb("VmHWM");
        grown_kb = peak_kb - rss0;
        wall = std::chrono::duration<double>(t1 - t0).count();
        chart = std::chrono::duration<double>(t2 - t1b).count();
        after = std::chrono::duration<double>(t1b - t1).count();
        rows = rows_of(*w);
        delete w;
        QApplication::processEvents();
    }
    state.counters["rows"] = rows;
    state.counters["wall_s"] = wall;
    state.counters["rows_per_s"] = wall > 0.0 ? rows / wall : 0.0;
    state.counters["chart_s"] = chart;
    state.counters["after_run_s"] = after;
    state.counters["peak_MB"] = peak_kb / 1024.0;
    state.counters["bytes_per_row"] = rows > 0 ? grown_kb * 1024.0 / rows : 0.0;
    state.counters["model_s"] = model_s;
    state.counters["ratio_to_model"] = model_s > 0.0 ? wall / model_s : 0.0;
}

// Puts list item k (on axis a, attitude only) into column i, as a click on the column header does.
template <class W>
void assign(W& w, int k, int i)
{
    w.template findChild<QComboBox*>(QStringLiteral("list_var"))->setCurrentIndex(k);
    w.lab_col_Click(i);
}

void BM_window_power_data(benchmark::State& state)
{
    run_window<power_exp_data>(
        state,
        [](power_exp_data& w) {
            const int chosen[6] = {11, 12, 2, 3, 16, 36};  // default external panels
            for (int i = 0; i < 6; ++i) {
                assign(w, chosen[i], i);
            }
        },
        [](const power_exp_data& w) { return w.exp_row_count; }, power_alone);
}
BENCHMARK(BM_window_power_data)->Arg(1)->Arg(30)->Arg(365)->ArgName("days")->Iterations(1)->Unit(benchmark::kSecond);

void BM_window_solar_panels(benchmark::State& state)
{
    run_window<power_exp_pan>(
        state, [](power_exp_pan& w) { w.cmd_puissance_Click(); },
        [](const power_exp_pan& w) { return w.row_count(); }, power_alone);
}
BENCHMARK(BM_window_solar_panels)->Arg(1)->Arg(30)->Arg(365)->ArgName("days")->Iterations(1)->Unit(benchmark::kSecond);

void BM_window_attitude(benchmark::State& state)
{
    run_window<att_exp_data>(
        state,
        [](att_exp_data& w) {
            // The five torques' magnitudes and the total's X component.
            for (int i = 0; i < 5; ++i) {
                assign(w, i + 1, i);
            }
            w.findChild<QScrollBar*>(QStringLiteral("scroll_axe"))->setValue(1);
            assign(w, 5, 5);
        },
        [](const att_exp_data& w) { return w.nb_rows; }, torques_alone);
}
BENCHMARK(BM_window_attitude)->Arg(1)->Arg(30)->Arg(365)->ArgName("days")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
