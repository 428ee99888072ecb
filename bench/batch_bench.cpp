// Cost of a batch results run without its windows: a year of 60 s steps (525,601 rows), each one
// power step, the numbers of the six shown quantities and the row appended to flat storage as the
// results grid keeps it (date, eclipse mark, per value its pattern and its number: a plain pattern's
// value as it is, read when asked, the others' reading), and the chart bounds from the readings of
// each column's least and greatest numbers, against the power step alone over the same dates in the
// same process (cpu_ratio_to_model, processor time of the thread).

#include "common/format.h"
#include "common/sim_control.h"
#include "common/vector_state.h"
#include "model/model_defaults.h"
#include "power/power.h"
#include "power/power_records.h"
#include "power/power_results_catalogue.h"
#include "results/results_batch_loop.h"
#include "results/results_chart_bounds.h"

#include "bench_clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

namespace {

// Room for n cells of T taken, its pages untouched until make_ready or a write.
template <class T>
std::unique_ptr<T[]> room(size_t n)
{
    return std::unique_ptr<T[]>(new T[n]);
}

// Makes the pages of n cells ready in one call, as the results grid makes its blocks ready, rather
// than taking a fault at the first write of each page (data left as it is).
template <class T>
void make_ready(const std::unique_ptr<T[]>& cells, size_t n)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<uintptr_t>(cells.get()) & ~(page - 1);
    const auto end = reinterpret_cast<uintptr_t>(cells.get() + n);
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)cells;
    (void)n;
#endif
}

// [s] processor time of this thread.
double thread_cpu_s() { return clock_s(CLOCK_THREAD_CPUTIME_ID); }

// [s] processor time of the power step alone at each row date of a year at 60 s from the start-up
// state, from a clean vector state.
double power_step_alone_cpu_s()
{
    set_model_defaults();
    g_sim_control.sim_step = 60;
    g_sim_control.sim_date_end = g_sim_control.sim_date_start + 365.0;
    init_pow_state();
    const results_span span = results_clock_span();
    const int64_t rows = results_expected_rows(span.start, span.end, span.step);
    orb_frame_keeper frame;
    pow_run_keeper run;
    clean_vector_state();
    const double c0 = thread_cpu_s();
    for (int64_t k = 0; k < rows; ++k) {
        g_sim_control.sim_date_current = results_clock_date(span.start, static_cast<int32_t>(k), span.step);
        run_pow_step(frame, run);
    }
    benchmark::DoNotOptimize(g_pow_state.bat_soc);
    return thread_cpu_s() - c0;
}

void BM_batch_year_60s(benchmark::State& state)
{
    const int16_t chosen[6] = {11, 12, 2, 3, 16, 36};  // list indices of the six columns
    exp_value_mask_t wanted{};
    for (int16_t k : chosen) {
        wanted[static_cast<size_t>(k - 1)] |= 1u;
    }
    int32_t rows = 0;
    size_t bytes = 0;
    double model_cpu = 0.0;
    double batch_cpu = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        model_cpu = power_step_alone_cpu_s();
        set_model_defaults();
        g_sim_control.sim_step = 60;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 365.0;
        init_pow_state();
        g_sim_control.sim_date_current = g_sim_control.sim_date_start;
        exp_number_table_t table{};
        std::vector<const QString*> patterns;
        std::vector<shown_number_reader> readers;  // the reading of each pattern's numbers
        // The rows, taken for the rows the run counts, as the grid takes its blocks before a run.
        const auto expected = static_cast<size_t>(
            results_expected_rows(g_sim_control.sim_date_start, g_sim_control.sim_date_end, 60));
        const auto dates = room<double>(expected);
        const auto eclipse = room<uint8_t>(expected);
        const auto values = room<double>(expected * 6);
        const auto cells = room<uint8_t>(expected * 6);
        double vmax = 0.0;
        double vmin = 0.0;
        state.ResumeTiming();

        results_loop_hooks h;
        orb_frame_keeper frame;
        pow_run_keeper run;
        h.sample = [&] {
            const pow_step_surfaces step = run_pow_step(frame, run);
            fill_pow_exp_numbers(table, &wanted, &step);
        };
        // The number conventions of the locale, read once for the run.
        const number_locale_batch same_locale;
        // Each column's pattern as it was last handed in, and the least and greatest numbers the column
        // kept with it, read once the pattern changes or the run ends (the reading of a plain pattern
        // never decreases as the value grows).
        struct column_run {
            const QString* pattern = nullptr;
            size_t id = 0;
            bool plain = false;
            double least = std::numeric_limits<double>::infinity();
            double greatest = -std::numeric_limits<double>::infinity();
        };
        column_run columns[6];
        auto take_bounds = [&](column_run& k) {
            if (k.least <= k.greatest) {
                vmin = std::min(vmin, readers[k.id](k.least));
                vmax = std::max(vmax, readers[k.id](k.greatest));
            }
            k.least = std::numeric_limits<double>::infinity();
            k.greatest = -std::numeric_limits<double>::infinity();
        };
        h.write_row = [&](int32_t r) {
            const auto row = static_cast<size_t>(r);
            dates[row] = results_row_date(g_sim_control.sim_date_start, r, g_sim_control.sim_step);
            eclipse[row] = g_env_state.env_eclipse != 0 ? 1 : 0;
            double* const row_values = values.get() + row * 6;
            uint8_t* const row_cells = cells.get() + row * 6;
            for (size_t c = 0; c < 6; ++c) {
                const shown_number& n = table[static_cast<size_t>(chosen[c] - 1)][0];
                column_run& k = columns[c];
                if (n.pattern != k.pattern) {
                    take_bounds(k);
                    size_t id = 0;
                    while (id < patterns.size() && patterns[id] != n.pattern) {
                        ++id;
                    }
                    if (id == patterns.size()) {
                        patterns.push_back(n.pattern);
                        readers.emplace_back(*n.pattern);
                    }
                    k.pattern = n.pattern;
                    k.id = id;
                    k.plain = readers[id].plain();
                }
                double v = n.value;
                if (k.plain && std::fabs(v) < 1e300) {
                    k.least = v < k.least ? v : k.least;
                    k.greatest = v > k.greatest ? v : k.greatest;
                } else {
                    v = readers[k.id](v);
                    vmax = v > vmax ? v : vmax;
                    vmin = v < vmin ? v : vmin;
                }
                row_values[c] = v;
                row_cells[c] = static_cast<uint8_t>(k.id);
            }
        };
        const double c0 = thread_cpu_s();
        // The room is made ready beside the run, as the grid makes its next block ready on a thread of
        // its own, in the order the rows fill it.
        std::thread ready([&] {
            make_ready(values, expected * 6);
            make_ready(cells, expected * 6);
            make_ready(dates, expected);
            make_ready(eclipse, expected);
        });
        rows = run_results_loop(results_clock_span(), h);
        ready.join();
        for (column_run& k : columns) {
            take_bounds(k);
        }
        round_chart_bounds(vmax, vmin);
        batch_cpu = thread_cpu_s() - c0;
        bytes = static_cast<size_t>(rows) * (sizeof(double) + sizeof(uint8_t) + 6 * (sizeof(double) + sizeof(uint8_t)));
        benchmark::DoNotOptimize(vmax);
    }
    state.counters["rows"] = rows;
    state.counters["bytes_per_row"] = rows > 0 ? double(bytes) / rows : 0.0;
    state.counters["model_cpu_s"] = model_cpu;
    state.counters["cpu_s"] = batch_cpu;
    state.counters["cpu_ratio_to_model"] = model_cpu > 0.0 ? batch_cpu / model_cpu : 0.0;
}
// Five runs, reported by their median and their fastest: one run on a shared machine can take half as
// long again as the next.
BENCHMARK(BM_batch_year_60s)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

// The catalogue's share of a step: sampling the value texts of one power state.
void BM_fill_pow_exp_values(benchmark::State& state)
{
    set_model_defaults();
    init_pow_state();
    run_pow_step();
    exp_value_table_t table;
    for (auto _ : state) {
        fill_pow_exp_values(table);
        benchmark::DoNotOptimize(table[0][0].size());
    }
}
BENCHMARK(BM_fill_pow_exp_values);

// One display pattern and the general conversion, on values of a power state's magnitudes.
void BM_format_number(benchmark::State& state)
{
    const QString pattern = QStringLiteral("0.00");
    const double values[4] = {-1.2345, 28.75, 1367.0, 0.005};
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format_number(values[i++ & 3], pattern));
    }
}
BENCHMARK(BM_format_number);

// The number a shown value's text reads as, as the grid keeps it for each cell: a fixed and an exponent
// pattern over values of a step's magnitudes (powers, torques).
void BM_shown_number_reader(benchmark::State& state)
{
    const bool exponent = state.range(0) != 0;
    const shown_number_reader read(exponent ? QStringLiteral("0.000E+00") : QStringLiteral("0.00"));
    std::vector<double> values(1024);
    for (size_t i = 0; i < values.size(); ++i) {
        const double m = 1.0 + static_cast<double>((i * 7919) % 1000) / 111.0;
        values[i] = (i % 2 == 0 ? m : -m) * (exponent ? std::pow(10.0, -8.0 + static_cast<double>(i % 6)) : 100.0);
    }
    const number_locale_batch same_locale;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(read(values[i++ & 1023]));
    }
}
BENCHMARK(BM_shown_number_reader)->Arg(0)->Arg(1)->ArgName("exponent");

void BM_general_text(benchmark::State& state)
{
    const double values[4] = {-1.2345, 28.75, 1367.0, 1.0 / 3};
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(general_text(values[i++ & 3]));
    }
}
BENCHMARK(BM_general_text);

}  // namespace
