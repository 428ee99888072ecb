// Cost of one orbit, Sun and eclipse update, and of one magnetic torque evaluation.

#include "attitude/att_couples.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"

#include <benchmark/benchmark.h>

// Times one orbit, Sun and eclipse update per iteration, the date moving on each time so that no
// two calls see the same date.
static void BM_update_orb_sat_sun_eclipse(benchmark::State& state)
{
    set_model_defaults();
    g_orb.orb_inclination = 51.6;
    g_orb.orb_eccentricity = 0.01;
    double t = 18707.6;
    for (auto _ : state) {
        update_orb_sat_sun_eclipse(t);
        benchmark::DoNotOptimize(g_orb_state.orb_pos[0]);
        // One second of the day count per iteration, as 86400 divides a day.
        t += 1.0 / 86400.0;
    }
}
BENCHMARK(BM_update_orb_sat_sun_eclipse);

// The orbit update of a run's step: the date's environment from the frame the run keeps.
static void BM_compute_orb_date_env(benchmark::State& state)
{
    set_model_defaults();
    g_orb.orb_inclination = 51.6;
    g_orb.orb_eccentricity = 0.01;
    // Made once, outside the loop, so that its current frame carries over from one date to the
    // next as in a run.
    orb_frame_keeper frame;
    double t = 18707.6;
    for (auto _ : state) {
        orb_date_env env;
        compute_orb_date_env(t, frame.current(), env);
        // Writes the environment into the orbit state, which the next line reads.
        apply_orb_date_env(env);
        benchmark::DoNotOptimize(g_orb_state.orb_pos[0]);
        t += 1.0 / 86400.0;
    }
}
BENCHMARK(BM_compute_orb_date_env);

static void BM_compute_att_magnetic_torque(benchmark::State& state)
{
    set_model_defaults();
    g_orb.orb_inclination = 51.6;
    const double t = 18707.6;
    // The torque reads the orbit state, so the position and then the ground point from it are set
    // first.
    update_orb_sat_sun_eclipse(t);
    double* p = g_orb_state.orb_pos;
    double* gp = g_orb_state.orb_ground_point;
    compute_orb_ground_point(t, p[0], p[1], p[2], gp[0], gp[1], gp[2]);
    double torque[3];
    for (auto _ : state) {
        // The date stays fixed, so every iteration evaluates the same state.
        compute_att_magnetic_torque(t, torque);
        benchmark::DoNotOptimize(torque[0]);
    }
}
BENCHMARK(BM_compute_att_magnetic_torque);
