// A batch run through the real result windows on the offscreen platform, as a user waits on it, each
// run in a process of its own (this program started again with --results-window-child), so that its
// heap and its peak memory are its own: the power-data window with six columns, the solar-panel window
// with its "Puissance" curves and the attitude results window with six torque columns, over a year at
// 60 s, for the start-up state (external panels), the external panels, the cylinder, the square prism
// and the hexagonal prism opened from an energy project as a user does. Counters: wall time of "Calculer" (run, bounds and chart), rows, the model
// alone over the same dates (the power step, or the torques) timed just before in the same process,
// which a busy machine slows alike, and the ratio of the two; the event loop's pass right after the
// run (layout and paint), the redraw of the chart alone, the model alone timed again after the run
// (model_drift: that time over the first, the drift of the machine's speed over a run; the ratio to
// the model stays that to the first), the peak resident memory and its growth per row during the
// run, the longest pause (the largest gap between ticks of a 10-ms timer from the click until the
// chart is drawn and shown, and when it ended) and the cost of a row late in the run against early
// in it.
//
// The power-data window over ten years at 10 s (31.5 million rows), in the grid view and in the chart
// view, runs only when VESKAN_LONG_BENCH is set (a few minutes each):
//   VESKAN_LONG_BENCH=1 build/bench/veskan_bench --benchmark_filter=BM_long_

#include "attitude/att_exp_data_window.h"
#include "attitude/att_torques_now.h"
#include "common/sim_control.h"
#include "common/vector_state.h"
#include "model/model_defaults.h"
#include "power/power.h"
#include "power/power_exp_data_window.h"
#include "power/power_exp_pan_window.h"
#include "results/results_mechanics_gui.h"
#include "bench_clock.h"
#include "support/pow_project_layout.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------- the child: one run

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

struct run_spec {
    std::string window;  // "data", "pan" or "att"
    // "startup" (the start-up state, external panels), or opened from a project: "external" (panels),
    // "cylinder", "prism" (square) or "hexprism" (hexagonal prism)
    std::string layout;
    double days = 365.0;
    int32_t step = 60;   // [s]
    bool chart = false;  // chart view, else grid view
};

// The start-up state with the layout's energy project opened, over `days` at `step`.
void set_span(const run_spec& s)
{
    set_model_defaults();
    // The program folder's data, wherever the benchmark is started from (a cached build may compile this
    // file by a relative name).
    app_base_path = QStringLiteral(VESKAN_TEST_DATA "/../../resources/data");
    if (s.layout != "startup") {
        const bool external = s.layout == "external";
        const int shape = s.layout == "cylinder" ? 2 : s.layout == "hexprism" ? 1 : 0;
        if (!open_pow_project_with_layout(external, shape)) {
            std::fprintf(stderr, "layout project not opened\n");
            std::exit(2);
        }
    }
    g_sim_control.sim_step = s.step;
    g_sim_control.sim_date_end = g_sim_control.sim_date_start + s.days;
}

// [s] processor time of this thread.
double cpu_now() { return clock_s(CLOCK_THREAD_CPUTIME_ID); }

// [s] the model alone over the rows of the span: `step` at each row's date, from a clean vector state
// as the results loop gives each step; its processor time in cpu_s.
double model_alone(const run_spec& s, const std::function<void()>& init, const std::function<void()>& step,
                   double& cpu_s)
{
    set_span(s);
    init();
    sim_control_rec& clk = g_sim_control;
    const double start = clk.sim_date_start;
    clean_vector_state();
    const double c0 = cpu_now();
    const auto t0 = std::chrono::steady_clock::now();
    for (int64_t k = 0; start + static_cast<double>(k * s.step) / 86400.0 <= clk.sim_date_end + 0.1 / 86400.0; ++k) {
        clk.sim_date_current = start + static_cast<double>(k * s.step) / 86400.0;
        step();
    }
    cpu_s = cpu_now() - c0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Puts list item k into column i, as a click on the column header does.
template <class W>
void assign(W& w, int k, int i)
{
    w.template findChild<QComboBox*>(QStringLiteral("list_var"))->setCurrentIndex(k);
    w.lab_col_Click(i);
}

// The window of the run asked for, with its columns chosen.
results_window* open_window(const run_spec& s)
{
    if (s.window == "data") {
        auto* w = new power_exp_data;
        w->show();
        QApplication::processEvents();
        // Battery and array power, state of charge, battery voltage, and the first and last items of
        // the layout's own list (panel quantities, temperatures).
        const int last = w->findChild<QComboBox*>(QStringLiteral("list_var"))->count() - 1;
        const int chosen[6] = {11, 12, 2, 3, 16, last};
        for (int i = 0; i < 6; ++i) {
            assign(*w, chosen[i], i);
        }
        return w;
    }
    if (s.window == "pan") {
        auto* w = new power_exp_pan;
        w->show();
        QApplication::processEvents();
        w->cmd_puissance_Click();
        return w;
    }
    auto* w = new att_exp_data;
    w->show();
    QApplication::processEvents();
    // The five torques' magnitudes and the total's X component.
    for (int i = 0; i < 5; ++i) {
        assign(*w, i + 1, i);
    }
    w->findChild<QScrollBar*>(QStringLiteral("scroll_axe"))->setValue(1);
    assign(*w, 5, 5);
    return w;
}

// [s per row] cost of the rows between the fractions a and b of `rows`, from (time, rows) samples.
double row_cost(const std::vector<std::pair<double, int32_t>>& samples, int32_t rows, double a, double b)
{
    auto at = [&](double f) {
        const auto target = static_cast<int32_t>(f * rows);
        auto it = std::lower_bound(samples.begin(), samples.end(), target,
                                   [](const std::pair<double, int32_t>& p, int32_t r) { return p.second < r; });
        return it == samples.end() ? samples.back() : *it;
    };
    const auto p = at(a);
    const auto q = at(b);
    return q.second > p.second ? (q.first - p.first) / (q.second - p.second) : 0.0;
}

}  // namespace

// One run, its counters written on the standard output as "RESULT name=value ...".
// Arguments: window layout days step view.
int results_window_child(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: --results-window-child data|pan|att startup|external|cylinder|prism|hexprism days step grid|chart\n");
        return 2;
    }
    run_spec s;
    s.window = argv[0];
    s.layout = argv[1];
    s.days = std::atof(argv[2]);
    s.step = std::atoi(argv[3]);
    s.chart = std::strcmp(argv[4], "chart") == 0;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qargc = 1;
    static char arg0[] = "veskan_bench";
    static char* qargv[] = {arg0, nullptr};
    QApplication app(qargc, qargv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));

    double model_cpu_s = 0.0;
    orb_frame_keeper frame;  // kept by the step's driver, as a run keeps it
    pow_run_keeper run;
    const double model_s =
        s.window == "att" ? model_alone(s, [] {}, [&frame] { eval_att_torques_now(frame); }, model_cpu_s)
                          : model_alone(s, [] { init_pow_state(); }, [&frame, &run] { run_pow_step(frame, run); },
                                        model_cpu_s);
    set_span(s);
    results_window* w = open_window(s);
    if (s.chart) {
        w->findChild<QRadioButton*>(QStringLiteral("opt_view_1"))->setChecked(true);
    }
    QApplication::processEvents();

    // The 10-ms timer whose ticks show the event loop's pauses, and the rows written at each tick.
    QElapsedTimer clock;
    double last_tick = 0.0;
    double longest = 0.0;
    double longest_end = 0.0;  // [s] when the longest pause ended
    std::vector<std::pair<double, int32_t>> samples;
    samples.reserve(1 << 16);
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e9;
        if (now - last_tick > longest) {
            longest = now - last_tick;
            longest_end = now;
        }
        last_tick = now;
        samples.emplace_back(now, w->grid_model()->written_rows());
    });

    reset_peak();
    const double rss0 = status_kb("VmRSS");
    const double c0 = cpu_now();
    clock.start();
    ticks.start();
    w->cmd_saisir_Click();
    const double run_end = clock.nsecsElapsed() / 1e9;
    const double cpu_s = cpu_now() - c0;
    QApplication::processEvents();  // what the window does once the run has returned (layout, paint)
    const double shown = clock.nsecsElapsed() / 1e9;
    if (shown - last_tick > longest) {
        longest = shown - last_tick;
        longest_end = shown;
    }
    ticks.stop();
    const double peak_kb = status_kb("VmHWM");
    const int32_t rows = w->grid_model()->written_rows();
    samples.emplace_back(run_end, rows);

    const double t_chart = clock.nsecsElapsed() / 1e9;
    w->trace_graph();
    const double chart_s = clock.nsecsElapsed() / 1e9 - t_chart;

    // The model alone once more, after the window's run: how much the machine's speed moved between
    // the two timings of the same work (the ratio stays that to the timing before the run).
    double model_again_cpu_s = 0.0;
    if (s.window == "att") {
        model_alone(s, [] {}, [&frame] { eval_att_torques_now(frame); }, model_again_cpu_s);
    } else {
        model_alone(s, [] { init_pow_state(); }, [&frame, &run] { run_pow_step(frame, run); }, model_again_cpu_s);
    }

    // The first tenth holds the run's start, the last its end.
    const double early = row_cost(samples, rows, 0.1, 0.2);
    const double late = row_cost(samples, rows, 0.8, 0.9);
    std::printf("RESULT rows=%d wall_s=%.6f model_s=%.6f cpu_s=%.6f model_cpu_s=%.6f after_run_s=%.6f "
                "chart_s=%.6f peak_MB=%.3f bytes_per_row=%.3f longest_pause_s=%.6f longest_pause_end_s=%.6f "
                "us_per_row_early=%.6f us_per_row_late=%.6f model_again_cpu_s=%.6f\n",
                rows, run_end, model_s, cpu_s, model_cpu_s, shown - run_end, chart_s, peak_kb / 1024.0,
                rows > 0 ? (peak_kb - rss0) * 1024.0 / rows : 0.0, longest, longest_end, early * 1e6, late * 1e6,
                model_again_cpu_s);
    std::fflush(stdout);
    delete w;
    return 0;
}

namespace {

// ---------------------------------------------------------------- the parent: one child per run

// The counters of one run in a child process; empty when it failed.
std::map<std::string, double> run_child(const run_spec& s)
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) {
        return {};
    }
    const std::string command = std::string("'") + self + "' --results-window-child " + s.window + " " + s.layout +
                                " " + std::to_string(s.days) + " " + std::to_string(s.step) + " " +
                                (s.chart ? "chart" : "grid");
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return {};
    }
    std::map<std::string, double> counters;
    char line[1024];
    while (std::fgets(line, sizeof(line), p) != nullptr) {
        if (std::strncmp(line, "RESULT ", 7) != 0) {
            continue;
        }
        for (char* tok = std::strtok(line + 7, " \n"); tok != nullptr; tok = std::strtok(nullptr, " \n")) {
            if (char* eq = std::strchr(tok, '=')) {
                *eq = '\0';
                counters[tok] = std::atof(eq + 1);
            }
        }
    }
    const int status = pclose(p);
    if (status != 0) {
        return {};
    }
    return counters;
}

void run_window(benchmark::State& state, const run_spec& s)
{
    std::map<std::string, double> c;
    for (auto _ : state) {
        c = run_child(s);
        if (c.empty()) {
            state.SkipWithError("the child run failed");
            return;
        }
        state.SetIterationTime(c["wall_s"]);
    }
    for (const auto& [name, value] : c) {
        state.counters[name] = value;
    }
    state.counters["rows_per_s"] = c["wall_s"] > 0.0 ? c["rows"] / c["wall_s"] : 0.0;
    state.counters["ratio_to_model"] = c["model_s"] > 0.0 ? c["wall_s"] / c["model_s"] : 0.0;
    state.counters["cpu_ratio_to_model"] = c["model_cpu_s"] > 0.0 ? c["cpu_s"] / c["model_cpu_s"] : 0.0;
    // The model alone timed after the run against before it: the machine's own drift over one run.
    state.counters["model_drift"] = c["model_cpu_s"] > 0.0 ? c["model_again_cpu_s"] / c["model_cpu_s"] : 0.0;
    state.counters["late_cost_ratio"] = c["us_per_row_early"] > 0.0 ? c["us_per_row_late"] / c["us_per_row_early"] : 0.0;
}

// Five runs of each, reported with their median: two timings of the same work on a shared machine
// differ by a tenth or more, and a single run's ratio by as much.
void register_year(const char* name, const char* window, const char* layout)
{
    const run_spec s{window, layout, 365.0, 60, false};
    benchmark::RegisterBenchmark(name, [s](benchmark::State& st) { run_window(st, s); })
        ->Iterations(1)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
}

// Three runs of each, reported with their median.
void register_ten_years(const char* name, bool chart)
{
    const run_spec s{"data", "startup", 3652.0, 10, chart};
    benchmark::RegisterBenchmark(name, [s](benchmark::State& st) { run_window(st, s); })
        ->Iterations(1)
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
}

const bool registered = [] {
    const char* const layouts[] = {"startup", "external", "cylinder", "prism", "hexprism"};
    const std::pair<const char*, const char*> windows[] = {
        {"BM_window_power_data/", "data"}, {"BM_window_solar_panels/", "pan"}, {"BM_window_attitude/", "att"}};
    for (const auto& [prefix, window] : windows) {
        for (const char* layout : layouts) {
            register_year((std::string(prefix) + layout).c_str(), window, layout);
        }
    }
    if (std::getenv("VESKAN_LONG_BENCH") != nullptr) {
        register_ten_years("BM_long_power_data_10y_10s/grid", false);
        register_ten_years("BM_long_power_data_10y_10s/chart", true);
    }
    return true;
}();

}  // namespace
