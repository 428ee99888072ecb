#include "power/power.h"

#include "common/constants.h"
#include "common/math_angles.h"
#include "common/sim_control.h"
#include "orbit/orb_records.h"
#include "power/power_bat.h"
#include "power/power_cells.h"
#include "power/power_domains.h"
#include "power/power_env.h"
#include "power/power_pointing.h"
#include "power/power_records.h"
#include "power/power_thermal_body.h"
#include "power/power_thermal_ext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Smallest rate [1/h] at which the cell curves are evaluated: the start of a run, and the start of
// the solvers when the previous current is zero (empty battery, zero trickle current).
constexpr double min_rate = bat_rate_floor;

// Stores a value only when it could be computed; otherwise the state keeps what it had.
inline void store(double& field, double value)
{
    if (std::isfinite(value)) {
        field = value;
    }
}

// Starting rate of a solver from the previous cell current.
inline double start_rate(double current, double cnom)
{
    const double i0 = current / cnom;
    return (std::isfinite(i0) && i0 > 0.0) ? i0 : min_rate;
}

// Rate at which a cell's voltage is read for its current: a cell giving or taking no current, or less
// than the smallest rate (a maximum charge current below it), reads its curve at the smallest rate.
inline double voltage_rate(double current, double cnom)
{
    const double i = current / cnom;
    return i > min_rate ? i : min_rate;
}

// Adds seconds to a time counter without wrapping past the 32-bit range.
inline void add_time(int32_t& counter, int32_t seconds)
{
    const int64_t sum = static_cast<int64_t>(counter) + seconds;
    if (sum > std::numeric_limits<int32_t>::max()) {
        counter = std::numeric_limits<int32_t>::max();
    } else if (sum < std::numeric_limits<int32_t>::min()) {
        counter = std::numeric_limits<int32_t>::min();
    } else {
        counter = static_cast<int32_t>(sum);
    }
}

}  // namespace

void init_pow_state()
{
    reset_charge_curve_error();
    pow_state_rec& st = g_pow_state;
    const double cnom = g_bat.bat_capacity_nom;

    // The initial voltage is read at the inside node's initial temperature, within the span the curves
    // are taken at (as every step takes them).
    st.bat_soc = g_gst.bat_charge_init / 100.0;
    st.bat_cell_current = cnom * min_rate;  // a charge, read on the charge curve below
    st.bat_power = 0.0;
    st.bat_cell_voltage = 0.0;
    store(st.bat_cell_voltage,
          compute_bat_voltage_charge(
              min_rate, std::clamp<double>(g_thbd.thbd_int_temp_init, bat_temp_lowest, bat_temp_highest), st.bat_soc));

    const pan_geometry_rec& geo = g_pan_geometry;
    if (geo.pan_external != 0) {
        st.pan_ext_angle = geo.pan_ext_angle_init * deg_to_rad;
        st.pan_ext_moving = 0;
        st.pan_ext_lag_counter = -1;
        st.th_node_temp[0] = g_thex.thex_temp_init[0] + th_kelvin;
        for (int k = 2; k <= 8; ++k) {
            st.th_node_temp[k] = g_thex.thex_temp_init[k] + th_kelvin;
        }
    } else if (geo.pan_body_shape == 2) {
        for (int k = 0; k < th_cyl_sectors; ++k) {
            st.th_node_temp[k] = g_thbd.thbd_temp_init[0] + th_kelvin;
        }
        st.th_node_temp[th_cyl_upper] = g_thbd.thbd_temp_init[1] + th_kelvin;
        st.th_node_temp[th_cyl_lower] = g_thbd.thbd_temp_init[2] + th_kelvin;
        st.th_node_temp[th_cyl_inside] = g_thbd.thbd_int_temp_init + th_kelvin;
    } else {
        const int n = geo.pan_body_face_count < 0 ? 0
            : (geo.pan_body_face_count > th_prism_upper ? th_prism_upper : geo.pan_body_face_count);
        for (int k = 0; k < n; ++k) {
            st.th_node_temp[k] = g_thbd.thbd_temp_init[0] + th_kelvin;
        }
        st.th_node_temp[th_prism_upper] = g_thbd.thbd_temp_init[1] + th_kelvin;
        st.th_node_temp[th_prism_lower] = g_thbd.thbd_temp_init[2] + th_kelvin;
        st.th_node_temp[th_prism_inside] = g_thbd.thbd_int_temp_init + th_kelvin;
    }
}

void run_pow_step()
{
    const orb_frame f = make_orb_frame();
    run_pow_step(compute_orb_clock_env(f), f);
}

void run_pow_step(orb_frame_keeper& frame)
{
    pow_run_keeper run;
    run_pow_step(frame, run);
}

void run_pow_step(const orb_date_env& env, const orb_frame& f)
{
    pow_run_keeper run;
    run_pow_step(env, f, run);
}

pow_step_surfaces run_pow_step(orb_frame_keeper& frame, pow_run_keeper& run)
{
    // The power step turns nothing into Earth-fixed axes: no sidereal angle.
    const orb_frame& f = frame.current();
    return run_pow_step(compute_orb_clock_env(f, orb_env_terms::without_sidereal, run.calendar), f, run);
}

pow_step_surfaces run_pow_step(const orb_date_env& env, const orb_frame& f, pow_run_keeper& run)
{
    const double t = env.t;
    const int32_t dt = g_sim_control.sim_step;
    pan_geometry_rec& geo = g_pan_geometry;
    pow_step_surfaces formed;

    update_pow_environment(env, f, run.body);
    // The flux terms of this position and cell record, formed once for every surface of the step.
    const pow_flux_terms terms = make_pow_flux_terms(
        g_orb_state.orb_pos, run.response.current(g_cel.cel_incidence_div, g_cel.cel_incidence_max));
    if (geo.pan_external != 0) {
        panel_sides evaluated;
        const bool pointed = compute_pan_optimal_angle(terms, evaluated);
        update_pan_rotation(dt);
        // The panels' sides at their angle after the drive, for the array power, the thermal model and
        // the catalogue: those the pointing evaluated when the drive brought the panels to that angle
        // (as a rule, when the Sun is seen), else formed here.
        const double angle = g_pow_state.pan_ext_angle;
        const bool same_angle = pointed && same_value(evaluated.angle, angle);
        const panel_sides sides = same_angle ? evaluated : make_panel_sides(angle, terms);
        formed.front = sides.front;
        formed.has_front = true;
        update_pow_ext_panels(sides.front, terms);
        update_pow_management(dt);
        const double* alpha = run.coatings.external(g_thex, static_cast<float>(t), g_thex.th_date_init);
        update_th_ext_panels(alpha, dt, terms, sides);
    } else if (geo.pan_body_shape == 2) {
        // The sectors' and end faces' incidences, formed once for the array power and the thermal model.
        const body_surfaces surfaces = make_cylinder_surfaces();
        update_pow_cylinder(surfaces, terms);
        update_pow_management(dt);
        update_th_cylinder(run.coatings.body(g_thbd, static_cast<float>(t), g_thex.th_date_init), dt, surfaces,
                           terms);
    } else {
        const body_surfaces surfaces =
            make_prism_surfaces(geo.pan_face_azimuth, geo.pan_face_elevation, geo.pan_body_face_count);
        update_pow_faces(surfaces, terms);
        formed.faces = std::min(surfaces.lateral, 6);
        std::copy(surfaces.side, surfaces.side + formed.faces, formed.face);
        update_pow_management(dt);
        update_th_faces(run.coatings.body(g_thbd, static_cast<float>(t), g_thex.th_date_init), dt, surfaces,
                        terms);
    }
    return formed;
}

void update_pow_management(int32_t dt)
{
    // Array power after its transfer efficiency against the users' demand: a surplus charges the
    // battery (limited in current and voltage, trickle current once full), a deficit discharges it;
    // state of charge integrated with the current of the previous step in its own direction (Coulomb
    // counting, with the recharge coefficient in charge and the usable-capacity factors in discharge),
    // before the step tests whether the battery is full.
    pow_state_rec& st = g_pow_state;
    const gst_rec& gst = g_gst;
    const bat_rec& bat = g_bat;
    const int k = g_env_state.env_eclipse != 0 ? 1 : 0;
    const double demand = gst.gst_power_demand[k];
    const double cnom = bat.bat_capacity_nom;
    const double ns = bat.bat_cells_series;
    const double np = bat.bat_cells_parallel;
    // The curves are taken within their reach: the rates the solvers may take, and the battery's
    // temperature within the span of its curves (the thermal models keep it below the inside node's
    // bound). The usable capacity follows the battery's own temperature.
    const bat_rate_tops tops = bat_curve_rate_tops(gst, bat);
    const double temp = std::clamp(st.th_temp_internal, bat_temp_lowest, bat_temp_highest);
    const int32_t step = g_sim_control.sim_step;

    st.pow_diss_bat_charge = 0.0;
    st.pow_diss_bat_cu = 0.0;
    const double array = std::isfinite(st.pow_array_power) ? st.pow_array_power : 0.0;
    st.pow_diss_gs_cu = (1.0 - gst.gst_eff_gs_cu / 100.0) * array;
    const double pa = gst.gst_eff_gs_cu * array / 100.0;

    // The state of charge moves with the current of the step before, in the direction it flowed then: a
    // discharge current taken as a charge on leaving the eclipse (or a charge current as a discharge on
    // entering it) would make charge from nothing, by the whole step's current (0.5 to 0.94 at 3600 s).
    const bool was_discharging = st.bat_power > 0.0;
    const auto soc_after_charge = [&] {
        return st.bat_soc + dt * st.bat_cell_current / (gst.bat_recharge_coef * 3600.0 * cnom);
    };
    const auto soc_after_discharge = [&] {
        const double f_temp = compute_bat_cap_factor_temp(st.th_temp_internal);
        const double f_current = compute_bat_cap_factor_current(st.bat_cell_current / cnom);
        // The capacity laws fall below zero at high rates (1 - (1 - C10) log10 i) and low temperatures:
        // no usable capacity is left there, the limit of the discharge as the factors fall to zero.
        const double usable = f_current * f_temp;
        return usable > 0.0 ? st.bat_soc - dt * st.bat_cell_current / (usable * 3600.0 * cnom) : 0.0;
    };

    if (static_cast<float>(pa) >= gst.gst_power_demand[k]) {
        // Full only when the step before gave no power: a discharge begun at full leaves the state of
        // charge at 1 (its own step counts the trickle current before it, a charge), and the charge below
        // counts that discharge before the surplus charges the battery again.
        if (st.bat_soc >= 1.0 && !was_discharging) {
            st.bat_cell_current = gst.bat_trickle_current;
            st.bat_power = 0.0;
            st.bat_charge_time = 0;
            st.bat_discharge_time = 0;
        } else {
            const double pc = (pa - demand) / ns / np;
            const double s = was_discharging ? soc_after_discharge() : soc_after_charge();
            add_time(st.bat_charge_time, step);
            if (s >= 1.0) {
                st.bat_soc = 1.0;
                st.bat_charge_time = 0;
            } else {
                store(st.bat_soc, std::max(s, 0.0));
            }
            const bat_rate_span span{min_rate, tops.charge};
            store(st.bat_cell_current,
                  cnom * solve_bat_current_charge_at_power(st.bat_soc, pc / cnom, start_rate(st.bat_cell_current, cnom),
                                                           temp, span));
            if (static_cast<float>(st.bat_cell_current) > gst.bat_charge_imax) {
                st.bat_cell_current = gst.bat_charge_imax;
            }
            store(st.bat_cell_voltage,
                  compute_bat_voltage_charge(voltage_rate(st.bat_cell_current, cnom), temp, st.bat_soc));
            if (static_cast<float>(st.bat_cell_voltage) > gst.bat_charge_vmax) {
                // The regulator holds the voltage by lowering the current: on a charge curve that falls
                // with the current (a negative rate coefficient), the current at the maximum voltage lies
                // above the one the surplus allows and is not taken.
                st.bat_cell_voltage = gst.bat_charge_vmax;
                const double at_vmax = cnom * solve_bat_current_charge_at_voltage(
                                                  st.bat_soc, gst.bat_charge_vmax, start_rate(st.bat_cell_current, cnom),
                                                  temp, span);
                if (at_vmax < st.bat_cell_current) {
                    store(st.bat_cell_current, at_vmax);
                }
            }
            store(st.bat_power, -ns * np * st.bat_cell_current * st.bat_cell_voltage);
            st.bat_discharge_time = 0;
            const double coef = gst.bat_recharge_coef;
            store(st.pow_diss_bat_charge, std::abs((coef - 1.0) * st.bat_power / coef));
        }
    } else {
        if (was_discharging) {
            store(st.bat_soc, soc_after_discharge());
        } else if (const double s = soc_after_charge(); s >= 1.0) {
            // The charge of the step before filled the battery: a full charge, from which the charge
            // time counts again.
            st.bat_soc = 1.0;
            st.bat_charge_time = 0;
        } else {
            store(st.bat_soc, s);
        }
        const double pd = (demand - pa) / ns / (gst.gst_eff_bat_cu / 100.0) / np;
        store(st.bat_cell_current,
              cnom * solve_bat_current_discharge_at_power(st.bat_soc, pd / cnom, start_rate(st.bat_cell_current, cnom),
                                                          temp, {min_rate, tops.discharge}));
        store(st.bat_cell_voltage,
              compute_bat_voltage_discharge(voltage_rate(st.bat_cell_current, cnom), temp, st.bat_soc));
        store(st.bat_power, ns * np * st.bat_cell_current * st.bat_cell_voltage);
        add_time(st.bat_discharge_time, step);
        if (st.bat_soc <= 0.0) {
            st.bat_soc = 0.0;
        }
        store(st.pow_diss_bat_cu, (1.0 - gst.gst_eff_bat_cu / 100.0) * st.bat_power);
    }

    // Balance: what the battery adds (after its transfer efficiency) or takes, against the demand.
    if (st.bat_power > 0.0) {
        st.pow_excess_power = gst.gst_eff_bat_cu * st.bat_power / 100.0 + pa - demand;
    } else {
        st.pow_excess_power = pa + st.bat_power - demand;
    }
    // The users receive nothing, rather than give power, when the battery takes more than the array's
    // surplus.
    st.pow_useful_power = st.pow_excess_power < 0.0 ? std::max(0.0, demand + st.pow_excess_power) : demand;
    st.pow_diss_cu = gst.gst_power_dissip_pct[k] * st.pow_useful_power / 100.0;
    st.pow_diss_total = st.pow_diss_bat_cu + st.pow_diss_bat_charge + st.pow_diss_gs_cu + st.pow_diss_cu;
    if (st.pow_excess_power > 0.0) {
        st.pow_diss_total += st.pow_excess_power;
    }
    // Losses heat the inside: a battery curve giving a negative cell voltage would make the sum draw
    // heat from it.
    st.pow_diss_total = std::max(0.0, st.pow_diss_total);
}
