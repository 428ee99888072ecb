// The state of charge a run shows is the count of the currents it reports, and its charge time the
// time spent charging since the last full charge. At every step the state of
// charge equals the one before moved by the previous step's cell current I, in the direction it flowed
// then (a discharge when the battery gave power, else a charge, the trickle current of a full battery
// included), over the step dt:
//   charge:     s = min(s0 + dt I / (k x 3600 x Cnom), 1)          k the recharge coefficient
//   discharge:  s = max(s0 - dt I / (fI x fT x 3600 x Cnom), 0)    fI, fT the usable-capacity factors
// at the rate i = I / Cnom and the battery's temperature T of the step before:
//   fI = Cmax for i <= 0.1 per hour, else r = 1 - (1 - C10) log10 i when r (in single precision) is at
//        most Cmax, else Cmax;
//   fT = c + (1 - c) (1 - exp(-(T - Tmin) ln(1000 (1 - c)) / (T999 - Tmin))), c = Cmin / 100;
// a battery with no usable capacity left (fI x fT <= 0) is empty after a discharge.
// The charge time is 0 at every step whose state of charge is 1, and otherwise the one before plus dt
// at each step that charges the battery (its battery power at most 0), unchanged at a step that
// discharges it.
//
// Every row of the realistic satellites (support/realistic_satellites.h; the start-up cylinder once, its
// rows differing only in their step) is set up as a user opens it: the energy project and orbit files its
// values make, read by the program, and its pointing; then the step picked as the main window commits it,
// and the run made as the batch windows make it, at 60, 1800 and 3600 s, over 30 days (a year with
// VESKAN_LONG_RUNS=1). The counts agree within 1e-12: both are a few operations on numbers of at most 1
// (rounding some 1e-16), where a step whose current was not counted moves the state of charge by
// 1e-6 (a trickle current) to some 0.1 (an eclipse's discharge at 1800 s).

#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "orbit/orb_file.h"
#include "power/power_domains.h"
#include "power/power_file.h"
#include "power/power_records.h"
#include "power/power_results_catalogue.h"
#include "support/realistic_satellites.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

namespace {

using namespace realistic;

constexpr double tolerance = 1e-12;

double factor_current(double i)
{
    const bat_rec& b = g_bat;
    if (i <= 0.1) {
        return b.bat_cmax_ratio;
    }
    const double r = 1.0 - (1.0 - b.bat_c10_ratio) * std::log10(i);
    return static_cast<float>(r) <= b.bat_cmax_ratio ? r : b.bat_cmax_ratio;
}

double factor_temp(double t)
{
    const bat_rec& b = g_bat;
    const double c = b.bat_cmin_pct / 100.0;
    const double k = std::log(1000.0 * (1.0 - c)) / (b.bat_temp_999 - b.bat_temp_min);
    return (1.0 - c) * (1.0 - std::exp(-(t - b.bat_temp_min) * k)) + c;
}

// The state of charge after a step of dt seconds from the state before it.
double counted(const pow_state_rec& before, int32_t dt)
{
    const double cnom = g_bat.bat_capacity_nom;
    const double current = before.bat_cell_current;
    if (before.bat_power > 0.0) {
        const double usable = factor_current(current / cnom) * factor_temp(before.th_temp_internal);
        return usable > 0.0 ? std::max(before.bat_soc - dt * current / (usable * 3600.0 * cnom), 0.0) : 0.0;
    }
    return std::min(before.bat_soc + dt * current / (g_gst.bat_recharge_coef * 3600.0 * cnom), 1.0);
}

bool same_actions(const actions& a, const actions& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const action& x, const action& y) {
        return x.control == y.control && x.element == y.element && x.text == y.text;
    });
}

// The row as a user opens it: its values written as an energy project and an orbit file, the start-up
// values, the files read, the pointing typed.
bool open_row(const satellite& s, const std::vector<param_fields::field>& fields, const QTemporaryDir& dir)
{
    const QString pwr = dir.filePath(QStringLiteral("row.pwr"));
    const QString orb = dir.filePath(QStringLiteral("row.orb"));
    set_model_defaults();
    if (!set_project_values(s, fields) || !write_pow_file(pwr) || !write_orb_file(orb, g_orb)) {
        return false;
    }
    set_model_defaults();
    orb_rec read;
    if (!read_pow_file(pwr) || !read_orb_file(orb, read)) {
        return false;
    }
    g_orb = read;
    set_pointing(s);
    return true;
}

struct count_report {
    int32_t steps = 0;
    int32_t disagree = 0;
    QString first;            // the first step whose count disagrees
    double soc_min = 2.0;     // lowest state of charge shown
    int32_t time_disagree = 0;
    QString time_first;       // the first step whose charge time disagrees
    int32_t full_steps = 0;   // steps whose state of charge is 1
};

// Runs `days` from the clock's start at its step as the batch windows do, counting every step.
count_report run_and_count(double days)
{
    count_report r;
    const int32_t dt = g_sim_control.sim_step;
    int64_t charging = 0;  // [s] counted time spent charging since the last full charge
    r.steps = run_as_batch(days, [&r, &charging, dt](int32_t k, const pow_state_rec& before) {
        if (k == 0) {
            charging = before.bat_charge_time;
        }
        const pow_state_rec& after = g_pow_state;
        if (after.bat_soc == 1.0) {
            charging = 0;
            ++r.full_steps;
        } else if (after.bat_power <= 0.0) {
            charging += dt;
        }
        if (after.bat_charge_time != charging && r.time_disagree++ == 0) {
            r.time_first = QStringLiteral("step %1: charge time %2 s, counted %3 s (state of charge %4, before %5)")
                               .arg(k)
                               .arg(after.bat_charge_time)
                               .arg(charging)
                               .arg(after.bat_soc, 0, 'g', 17)
                               .arg(before.bat_soc, 0, 'g', 17);
        }
        const double shown = g_pow_state.bat_soc;
        const double count = counted(before, dt);
        r.soc_min = std::min(r.soc_min, shown);
        if (!(std::fabs(shown - count) <= tolerance) && r.disagree++ == 0) {
            r.first = QStringLiteral("step %1: shown %2, counted %3 (before: %4, current %5 A, battery power %6 W)")
                          .arg(k)
                          .arg(shown, 0, 'g', 17)
                          .arg(count, 0, 'g', 17)
                          .arg(before.bat_soc, 0, 'g', 17)
                          .arg(before.bat_cell_current, 0, 'g', 17)
                          .arg(before.bat_power, 0, 'g', 17);
        }
    });
    return r;
}

}  // namespace

TEST(PowerChargeCount, EveryStepCountsThePreviousCurrentAndTheTimeSinceFull)
{
    const double days = long_runs() ? 365.0 : 30.0;
    const std::vector<param_fields::field> fields = param_fields::all();
    const std::vector<satellite> rows = satellites();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int runs = 0;
    for (size_t n = 0; n < rows.size(); ++n) {
        const satellite& s = rows[n];
        const auto same_project = [&s](const satellite& o) {
            return same_actions(o.power, s.power) && same_actions(o.orbit, s.orbit);
        };
        const bool seen = std::any_of(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), same_project);
        if (seen) {
            continue;
        }
        for (const int32_t step : {60, 1800, 3600}) {
            const QString what = QStringLiteral("%1 at %2 s").arg(s.name).arg(step);
            SCOPED_TRACE(what.toStdString());
            ASSERT_TRUE(open_row(s, fields, dir));
            // The step as the main window's list commits it.
            ASSERT_TRUE(pow_change_within_rules([step] { g_sim_control.sim_step = step; }).isEmpty());
            ASSERT_TRUE(pow_exp_start_allowed());
            const auto t0 = std::chrono::steady_clock::now();
            const count_report r = run_and_count(days);
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
            std::cout << qPrintable(what) << " (" << ms << " ms): " << r.disagree << " of " << r.steps
                      << " steps disagree, lowest state of charge " << r.soc_min << "; charge time: "
                      << r.time_disagree << " disagree, " << r.full_steps << " steps full\n";
            EXPECT_EQ(r.disagree, 0) << qPrintable(r.first);
            EXPECT_EQ(r.time_disagree, 0) << qPrintable(r.time_first);
            ++runs;
        }
    }
    EXPECT_GT(runs, 0);
}
