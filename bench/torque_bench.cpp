// Cost of one evaluation of the four disturbance torques at the current simulation date (orbit, Sun,
// ground point, exospheric temperature and density from the data tables, and the four torques),
// against the magnetic torque alone at the same dates and orbit states.

#include "attitude/att_couples.h"
#include "attitude/att_records.h"
#include "attitude/att_torques_now.h"
#include "common/sim_control.h"
#include "orbit/orb_records.h"
#include "shell/model_defaults.h"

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
    app_base_path = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../resources/data");
}

void BM_eval_att_torques_now(benchmark::State& state)
{
    set_torque_defaults();
    g_sim_control.sim_date_current = first_date;
    for (auto _ : state) {
        eval_att_torques_now();
        benchmark::DoNotOptimize(g_att_torque.ctot[0]);
        g_sim_control.sim_date_current += 10.0 / 86400.0;
    }
}
BENCHMARK(BM_eval_att_torques_now);

// Both costs measured in the same run over the same 2000 dates: eval_att_torques_now at each date,
// then compute_att_magnetic_torque at each date with that date's orbit position and ground point put
// back. Each iteration times both loops; the counters take the fastest of each, so that a machine busy
// with other work shows the cost of the code rather than of the load.
void BM_torques_vs_magnetic(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    set_torque_defaults();
    struct orbit_point {
        double jj;
        std::array<double, 3> pos, ground;
    };
    std::vector<orbit_point> points(dates);
    double eval_s = 0.0;
    double mag_s = 0.0;
    for (auto _ : state) {
        const auto e0 = clock::now();
        for (int k = 0; k < dates; ++k) {
            g_sim_control.sim_date_current = first_date + k * 10.0 / 86400.0;
            eval_att_torques_now();
            benchmark::DoNotOptimize(g_att_torque.ctot[0]);
        }
        const double eval_run = std::chrono::duration<double>(clock::now() - e0).count();

        state.PauseTiming();
        for (int k = 0; k < dates; ++k) {
            g_sim_control.sim_date_current = first_date + k * 10.0 / 86400.0;
            eval_att_torques_now();
            points[k].jj = g_sim_control.sim_date_current;
            std::copy_n(g_orb_state.orb_pos, 3, points[k].pos.begin());
            std::copy_n(g_orb_state.orb_ground_point, 3, points[k].ground.begin());
        }
        state.ResumeTiming();

        double torque[3];
        const auto m0 = clock::now();
        for (const orbit_point& p : points) {
            std::copy_n(p.pos.begin(), 3, g_orb_state.orb_pos);
            std::copy_n(p.ground.begin(), 3, g_orb_state.orb_ground_point);
            compute_att_magnetic_torque(p.jj, torque);
            benchmark::DoNotOptimize(torque[0]);
        }
        const double mag_run = std::chrono::duration<double>(clock::now() - m0).count();
        eval_s = eval_s == 0.0 ? eval_run : std::min(eval_s, eval_run);
        mag_s = mag_s == 0.0 ? mag_run : std::min(mag_s, mag_run);
    }
    state.counters["eval_us"] = eval_s / dates * 1e6;
    state.counters["magnetic_us"] = mag_s / dates * 1e6;
    state.counters["ratio"] = eval_s / mag_s;
}
BENCHMARK(BM_torques_vs_magnetic)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
