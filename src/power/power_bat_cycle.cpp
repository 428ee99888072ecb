#include "power/power_bat_cycle.h"

#include "common/format.h"
#include "power/power_bat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A state of charge that overflowed keeps its sign at the largest finite magnitude.
double finite_or_limit(double x)
{
    if (std::isinf(x))
        return x > 0.0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
    return x;
}

// Whole number of x limited to [lo, hi] (x may be any double, NaN gives lo).
int floor_within(double x, int lo, int hi)
{
    if (!(x >= lo))
        return lo;
    if (x > hi)
        return hi;
    return static_cast<int>(std::floor(x));
}

// Chart row y limited to [top, bottom]; beyond it one pixel outside the band.
int limit_row(double y, int top, int bottom)
{
    if (std::isnan(y))
        return bottom + 1;
    if (y > bottom)
        return bottom + 1;
    if (y < top)
        return top - 1;
    return static_cast<int>(y);
}

}  // namespace

void start_bat_cycle(const bat_cycle_inputs& in, bat_cycle_state& st)
{
    // Full charge; at constant power the rate whose i V(i) gives the wanted power per Ah.
    const double t = in.tchde;
    st.t_cycle = 0;
    st.const_current = in.const_current;
    st.soc = 1.0;
    if (st.const_current)
        st.i_cell = in.decour;
    else
        st.i_cell = solve_bat_current_discharge_at_power(st.soc, in.depuis, 1.0, t);
    st.v_cell = compute_bat_voltage_discharge(st.i_cell, t, st.soc);
}

bat_cycle_result run_bat_cycle(const bat_cycle_inputs& in, bat_cycle_state& st, const bat_cycle_observer& obs)
{
    // Charge bookkeeping per second: the discharge removes i / (f_T f_I) / 3600 of the nominal capacity
    // (usable-capacity factors of temperature and rate), the charge adds i / 3600 / k (recharge
    // coefficient k); above the voltage limit the charge holds that voltage with a falling current.
    reset_charge_curve_error();
    bat_cycle_result res;
    const double t = in.tchde;
    const float eclipse_s = 60.0f * in.tecl;

    int32_t steps = 0;
    while (st.t_cycle <= static_cast<double>(eclipse_s)) {
        if (steps >= bat_cycle_max_phase_s) {
            res.discharge_complete = false;
            break;
        }
        st.soc = st.soc - st.i_cell / compute_bat_cap_factor_temp(t) / compute_bat_cap_factor_current(st.i_cell) /
                              3600.0;
        st.soc = finite_or_limit(st.soc);
        if (!st.const_current)
            st.i_cell = solve_bat_current_discharge_at_power(st.soc, in.depuis, st.i_cell, t);
        st.v_cell = compute_bat_voltage_discharge(st.i_cell, t, st.soc);
        if (!(st.soc > 0.0)) {
            // Empty: it stays so to the end of the eclipse.
            st.soc = 0.0;
            st.i_cell = 0.01;
            st.v_cell = 0.0;
        }
        if (st.t_cycle % 10 == 0 && obs &&
            !obs(st, floor_within(100.0 * (st.t_cycle / 60.0) / (in.tecl + 1.0), 0, 200))) {
            res.discharge_complete = false;
            res.stopped = true;
            return res;
        }
        ++st.t_cycle;
        ++steps;
    }
    const double discharge_end_s = res.discharge_complete ? static_cast<double>(eclipse_s) : steps - 1.0;

    res.dod_pct = finite_or_limit(std::floor(100.0 * (1.0 - st.soc)));

    st.i_cell = in.chcour;
    st.soc_dis_end = st.soc;
    steps = 0;
    while (st.soc < 1.0) {
        if (steps >= bat_cycle_max_phase_s) {
            res.charge_complete = false;
            break;
        }
        st.soc = st.soc + (st.i_cell / 3600.0) / in.chk;
        st.v_cell = compute_bat_voltage_charge(st.i_cell, t, st.soc);
        if (static_cast<float>(st.v_cell) > in.chvmax) {
            st.v_cell = in.chvmax;
            st.i_cell = solve_bat_current_charge_at_voltage(st.soc, in.chvmax, st.i_cell, t);
        }
        if (st.t_cycle % 10 == 0 && obs &&
            !obs(st, floor_within(100.0 + 100.0 * (st.soc - st.soc_dis_end) / (1.0 - st.soc_dis_end), 100, 200))) {
            res.charge_complete = false;
            res.stopped = true;
            return res;
        }
        ++st.t_cycle;
        ++steps;
    }

    const double d = (st.t_cycle - 1.0) - discharge_end_s;
    res.recharge_s = std::max<int32_t>(0, round_to_int32(d));
    return res;
}

int bat_trace_x(int32_t t_cycle)
{
    return 7 + t_cycle / 10;
}

namespace {

// The foot of a band as a single: how it compares with the points' voltages.
double band_foot(const bat_voltage_band& band)
{
    return static_cast<float>(band.level(0));
}

}  // namespace

bat_voltage_band bat_cycle_voltage_band(const bat_rec& b)
{
    const float* const points[8] = {b.bat_ch_pt0,  b.bat_ch_pt1,  b.bat_ch_pt2,  b.bat_ch_pt3,
                                    b.bat_dch_pt0, b.bat_dch_pt1, b.bat_dch_pt2, b.bat_dch_pt3};
    float lo = points[0][3];
    float hi = points[0][3];
    for (const float* pt : points) {
        lo = std::min(lo, pt[3]);
        hi = std::max(hi, pt[3]);
    }
    // Voltages no cell has (the domains keep the points between 1 and 10 V) take the nickel band.
    if (!(lo > -1e4f && hi < 1e4f))
        return bat_voltage_band{};
    constexpr int32_t steps_cv[] = {20, 40, 50, 100, 200, 500, 1000};
    bat_voltage_band band;
    for (const int32_t step : steps_cv) {
        // The highest foot of whole steps at or below lo.
        band.step_cv = step;
        band.foot_cv = static_cast<int32_t>(std::floor(100.0 * lo / step)) * step;
        while (band_foot(band) > lo)
            band.foot_cv -= step;
        while (static_cast<float>((band.foot_cv + step) / 100.0) <= lo)
            band.foot_cv += step;
        if (static_cast<float>(band.level(5)) >= hi)
            break;
    }
    return band;
}

int bat_trace_y(bat_curve k, const bat_cycle_state& st, float tecl, const bat_voltage_band& band)
{
    switch (k) {
    case bat_curve::soc:
        return limit_row(397.0 - std::floor(100.0 * st.soc), 297, 397);
    case bat_curve::voltage: {
        // 100 rows from the foot to the top of the band.
        const double span = 5 * band.step_cv / 100.0;
        return limit_row(259.0 - std::floor(100.0 * (st.v_cell - band_foot(band)) / span), 159, 259);
    }
    case bat_curve::current:
    default: {
        const bool discharging = st.t_cycle <= static_cast<double>(60.0f * tecl);
        const double y = discharging ? 71.0 + 50.0 * st.i_cell : 71.0 - 50.0 * st.i_cell;
        return limit_row(std::nearbyint(y), 21, 121);
    }
    }
}

QString bat_duration_text(int32_t seconds)
{
    return format_duration(seconds);
}
