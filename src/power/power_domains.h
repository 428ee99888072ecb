#pragma once
// Domains of the power parameters (the records of power_records.h and the simulation dates and step):
// what the configuration fields accept and what an energy project may hold.

#include "common/domain.h"
#include "power/power_records.h"

#include <cstdint>

namespace pow_dom {

constexpr num_domain whole_min(double vmin, bool incl)
{
    num_domain d = dom_min(vmin, incl);
    d.whole = true;
    return d;
}

// Solar cells.
inline constexpr num_domain cel_type = dom_whole(0, true, 2, true);
inline constexpr num_domain cel_iv = dom_range(0, true, 10, false);                // Isc, Imp, Voc, Vmp typed
inline constexpr num_domain cel_slope = dom_single_range(-0.05f, true, 0.05f, false);  // d/dT of the four
inline constexpr num_domain cel_ratio = dom_single_range(0, true, 1.02f, false);    // end-of-life factors typed
// What a project may hold of those: a commit that brings a pair out of order moves the other value
// of the pair by 0.02 (the currents or voltages) or by the factor 0.98 or 1.02 (the end-of-life
// factors), which can leave it a little outside the typed range.
inline constexpr num_domain cel_iv_stored = dom_range(-0.03, true, 10.03, false);
inline constexpr num_domain cel_ratio_stored = dom_range(0, true, 1.05, false);
inline constexpr num_domain cel_count = dom_range(0, true, 100, false);             // series, parallel
inline constexpr num_domain cel_surface = dom_range(0, false, 100, true);
inline constexpr num_domain cel_incidence = dom_range(0, true, 90, true);           // divergence < max

// Any temperature given in degC: from absolute zero to 1000 degC.
inline constexpr num_domain temperature = dom_range(-273.15, true, 1000, true);

// Thermal models (absorptivity initial < limit).
inline constexpr num_domain area = dom_min(0, false);
inline constexpr num_domain alpha_init = dom_range(0, true, 1, false);
inline constexpr num_domain alpha_lim = dom_range(0, false, 1, true);
inline constexpr num_domain t99 = whole_min(0, false);                         // [h]
inline constexpr num_domain unit = dom_range(0, true, 1, true);                     // emissivity
inline constexpr num_domain positive = dom_min(0, false);                           // masses, heats, couplings
inline constexpr num_domain non_negative = dom_min(0, true);
// Whole day counts of the thermal date pickers: 1901-01-01 (-17897) to 2099-12-31 (54786).
inline constexpr num_domain th_date_init = dom_whole(-17897, true, 54786, true);

// Environment; the luminosity up to 1e30 W (some 2600 Suns) keeps every flux a single can hold.
inline constexpr num_domain albedo = dom_range(0, true, 1, true);
inline constexpr num_domain earth_ir = dom_min(0, true);
inline constexpr num_domain solar_luminosity = dom_range(0, false, 1e30, true);

// Power management.
inline constexpr num_domain percent = dom_range(0, true, 100, true);
inline constexpr num_domain bus_voltage = dom_range(0.1, true, 100, true);
inline constexpr num_domain charge_vmax = dom_min(1, true);
inline constexpr num_domain charge_imax = dom_min(0, false);
inline constexpr num_domain trickle_current = dom_range(0, true, 100, true);
inline constexpr num_domain recharge_coef = dom_min(1, true);
inline constexpr num_domain power_demand = dom_min(0, true);
inline constexpr num_domain regulated = dom_whole(0, true, 1, true);

// Battery. A curve point: [0] level (levels increase strictly from point 0 to point 3), [1], [2],
// [4], [5] coefficients bounded in magnitude, [3] cell voltage from 1 V (up to 10 V for charge point 2).
inline constexpr num_domain bat_type = dom_whole(0, true, 3, true);
inline constexpr num_domain bat_cells = dom_whole(0, false, 255, true);
inline constexpr num_domain bat_capacity = dom_min(0, false);
inline constexpr num_domain bat_level = dom_range(0, true, 200, false);
inline constexpr num_domain bat_coef[6] = {dom_any(),          dom_range(-1, true, 1, true),
                                           dom_range(-10, true, 10, true), dom_any(),
                                           dom_range(-0.01, true, 0.01, true), dom_range(-1, true, 1, true)};
inline constexpr num_domain bat_voltage = dom_range(1, true, 5, false);
inline constexpr num_domain bat_voltage_ch2 = dom_range(1, true, 10, false);
inline constexpr num_domain bat_cmax_ratio = dom_range(1, true, 2, false);
inline constexpr num_domain bat_c10_ratio = dom_range(0, false, 1, false);
inline constexpr num_domain bat_cmin_pct = dom_range(0, true, 100, false);
inline constexpr num_domain bat_tau = dom_min(0, false);  // tau50 <= tau0

// Panel geometry.
inline constexpr num_domain body_shape = dom_whole(0, true, 2, true);
inline constexpr num_domain body_size = dom_min(0, false);
inline constexpr num_domain ext_angle = dom_range(-180, true, 180, true);
inline constexpr num_domain ext_gap = dom_min(0, true);
inline constexpr num_domain ext_lag = whole_min(0, true);                      // [s]
inline constexpr num_domain ext_omega = dom_min(0, true);

// Simulation step: one of the steps of the step list.
inline constexpr double step_values[] = {1, 2, 5, 10, 30, 60, 120, 300, 600, 900, 1800, 2700, 3600};
inline constexpr num_domain sim_step = dom_list(step_values);

}  // namespace pow_dom

// Everything an energy project holds, as the reader fills it before applying it.
struct pow_params {
    cel_rec cel;
    thex_rec thex;
    thbd_rec thbd;
    env_rec env;
    gst_rec gst;
    bat_rec bat;
    pan_geometry_rec pan;
    double date_start = 0.0;  // [day count since 1950-01-01] start of the simulated span
    double date_end = 0.0;    // [day count since 1950-01-01] end of the simulated span, not before the start
    int32_t step = 0;         // [s] simulation step
};

// The first parameter of p outside its domain, or breaking a rule between fields (the address of the
// later field of the pair), or nullptr when every value may be used.
const void* pow_params_fault(const pow_params& p);
