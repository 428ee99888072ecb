// Cost of the power step: one step per panel configuration, and a year of 60 s steps of each
// configuration against a bare loop of the orbit update over the same dates.

#include "common/sim_control.h"
#include "common/vector_state.h"
#include "model/model_defaults.h"
#include "orbit/orb_trajecto.h"
#include "power/power.h"
#include "power/power_records.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int32_t year_steps = 525600;  // 365 days of 60 s

// Defaults with the panel configuration: 0 external panels, 1 cylinder, 2 square prism.
void set_configuration(int config)
{
    set_model_defaults();
    pan_geometry_rec& g = g_pan_geometry;
    g.pan_external = config == 0 ? -1 : 0;
    g.pan_body_shape = config == 1 ? 2 : 0;
    derive_pan_face_tables(g);  // as the shape list derives them
    init_pow_state();
    g_sim_control.sim_date_current = g_sim_control.sim_date_start;
}

void BM_run_pow_step(benchmark::State& state)
{
    set_configuration(static_cast<int>(state.range(0)));
    const double step_days = g_sim_control.sim_step / 86400.0;
    clean_vector_state();
    orb_frame_keeper frame;  // kept by the step's driver, as a run keeps it
    pow_run_keeper run;
    for (auto _ : state) {
        run_pow_step(frame, run);
        g_sim_control.sim_date_current += step_days;
    }
    benchmark::DoNotOptimize(g_pow_state.bat_soc);
}
BENCHMARK(BM_run_pow_step)->Arg(0)->Arg(1)->Arg(2)->ArgName("config_ext0_cyl1_prism2");

// A year at 60 s steps from the start date in the configuration config (as set_configuration);
// per-step time and its ratio to the orbit update alone over the same dates (the date's environment
// from the frame a run keeps, written to the orbit state). Each iteration times both loops; the
// counters take the fastest of each, so that a machine busy with other work shows the cost of the code
// rather than of the load.
void year_60s(benchmark::State& state, int config)
{
    using clock = std::chrono::steady_clock;
    double power_s = 0.0;
    double orbit_s = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        set_configuration(config);
        g_sim_control.sim_step = 60;
        const double start = g_sim_control.sim_date_start;
        clean_vector_state();  // as the results loop does at each step, whatever ran before this benchmark
        orb_frame_keeper frame;
        const auto o0 = clock::now();
        for (int32_t k = 0; k < year_steps; ++k) {
            orb_date_env env;
            compute_orb_date_env(start + k * 60.0 / 86400.0, frame.current(), env);
            apply_orb_date_env(env);
        }
        const double orbit_run = std::chrono::duration<double>(clock::now() - o0).count();
        orbit_s = orbit_s == 0.0 ? orbit_run : std::min(orbit_s, orbit_run);
        state.ResumeTiming();

        const auto p0 = clock::now();
        init_pow_state();
        pow_run_keeper run;
        for (int32_t k = 0; k < year_steps; ++k) {
            g_sim_control.sim_date_current = start + k * 60.0 / 86400.0;
            run_pow_step(frame, run);
        }
        const double power_run = std::chrono::duration<double>(clock::now() - p0).count();
        power_s = power_s == 0.0 ? power_run : std::min(power_s, power_run);
        benchmark::DoNotOptimize(g_pow_state.bat_soc);
    }
    const double steps = static_cast<double>(year_steps);
    state.counters["us_per_step"] = power_s / steps * 1e6;
    state.counters["orbit_us_per_date"] = orbit_s / steps * 1e6;
    state.counters["ratio_to_orbit"] = power_s / orbit_s;
}

void BM_year_external_60s(benchmark::State& state) { year_60s(state, 0); }
BENCHMARK(BM_year_external_60s)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same for the body-mounted cells: 1 the cylinder, 2 the square prism.
void BM_year_body_60s(benchmark::State& state) { year_60s(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_year_body_60s)->Arg(1)->Arg(2)->ArgName("cyl1_prism2")->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
