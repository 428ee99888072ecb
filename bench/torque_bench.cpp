// Cost of one evaluation of the four disturbance torques at the current simulation date (orbit,
// Sun, ground point, both data-file reads of the atmosphere model, and the four torques).

#include "attitude/att_records.h"
#include "attitude/att_torques_now.h"
#include "common/sim_control.h"
#include "shell/model_defaults.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

static void BM_eval_att_torques_now(benchmark::State& state)
{
    set_model_defaults();
    app_base_path = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../resources/data");
    g_sim_control.sim_date_current = 19000.3;
    for (auto _ : state) {
        eval_att_torques_now();
        benchmark::DoNotOptimize(g_att_torque.ctot[0]);
        g_sim_control.sim_date_current += 10.0 / 86400.0;
    }
}
BENCHMARK(BM_eval_att_torques_now);
