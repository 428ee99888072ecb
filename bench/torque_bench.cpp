// Cost of one evaluation of the four disturbance torques at the current simulation date (orbit, Sun,
// ground point, exospheric temperature and density from the data tables, and the four torques),
// against the magnetic torque alone at the same dates and orbit states.

#include "attitude/att_couples.h"
#include "attitude/att_records.h"
#include "attitude/att_torques_now.h"
#include "common/sim_control.h"
#include "common/vector_state.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace {

constexpr int dates = 2000;          // per timed loop, 10 s apart
constexpr double first_date = 19000.3;  // [day count] 08/01/2002 07:12

void set_torque_defaults()
{
    set_model_defaults();
    // The program folder's data, wherever the benchmark is started from (a cached build may compile this
    // file by a relative name).
    app_base_path = QStringLiteral(VESKAN_TEST_DATA "/../../resources/data");
}

void BM_eval_att_torques_now(benchmark::State& state)
{
    set_torque_defaults();
    g_sim_control.sim_date_current = first_date;
    clean_vector_state();
    orb_frame_keeper frame;    // kept by the step's driver, as a run keeps it
    att_eval_keeper kept;
    for (auto _ : state) {
        eval_att_torques_now(frame, kept);
        benchmark::DoNotOptimize(g_att_torque.ctot[0]);
        g_sim_control.sim_date_current += 10.0 / 86400.0;
    }
}
BENCHMARK(BM_eval_att_torques_now);

// Both costs measured in the same run over the same 2000 dates: eval_att_torques_now at each date,
// and compute_att_magnetic_torque at each date with that date's orbit position and ground point put
// back. The two are timed in turns over blocks of 100 dates, so that both meet the same load of a busy
// machine; the ratio is the median over the iterations of (evaluation time / magnetic time), the
// per-call costs the fastest iteration of each.
void BM_torques_vs_magnetic(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    constexpr int block = 100;
    set_torque_defaults();
    struct orbit_point {
        double jj;
        std::array<double, 3> pos, ground;
    };
    std::vector<orbit_point> points(dates);
    for (int k = 0; k < dates; ++k) {
        g_sim_control.sim_date_current = first_date + k * 10.0 / 86400.0;
        eval_att_torques_now();
        points[k].jj = g_sim_control.sim_date_current;
        std::copy_n(g_orb_state.orb_pos, 3, points[k].pos.begin());
        std::copy_n(g_orb_state.orb_ground_point, 3, points[k].ground.begin());
    }
    clean_vector_state();  // as the results loop does at each step, whatever ran before this benchmark
    orb_frame_keeper frame;
    att_eval_keeper kept;  // as the attitude results window keeps them
    std::vector<double> ratios;
    double eval_best = 0.0;
    double mag_best = 0.0;
    for (auto _ : state) {
        double eval_s = 0.0;
        double mag_s = 0.0;
        for (int b = 0; b < dates; b += block) {
            const auto e0 = clock::now();
            for (int k = b; k < b + block; ++k) {
                g_sim_control.sim_date_current = points[k].jj;
                eval_att_torques_now(frame, kept);
                benchmark::DoNotOptimize(g_att_torque.ctot[0]);
            }
            const auto m0 = clock::now();
            double torque[3];
            for (int k = b; k < b + block; ++k) {
                std::copy_n(points[k].pos.begin(), 3, g_orb_state.orb_pos);
                std::copy_n(points[k].ground.begin(), 3, g_orb_state.orb_ground_point);
                compute_att_magnetic_torque(points[k].jj, torque);
                benchmark::DoNotOptimize(torque[0]);
            }
            const auto m1 = clock::now();
            eval_s += std::chrono::duration<double>(m0 - e0).count();
            mag_s += std::chrono::duration<double>(m1 - m0).count();
        }
        ratios.push_back(eval_s / mag_s);
        eval_best = eval_best == 0.0 ? eval_s : std::min(eval_best, eval_s);
        mag_best = mag_best == 0.0 ? mag_s : std::min(mag_best, mag_s);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["eval_us"] = eval_best / dates * 1e6;
    state.counters["magnetic_us"] = mag_best / dates * 1e6;
    state.counters["ratio"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_torques_vs_magnetic)->Iterations(51)->Unit(benchmark::kMillisecond);

}  // namespace
