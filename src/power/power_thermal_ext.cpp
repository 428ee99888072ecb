#include "power/power_thermal_ext.h"

#include "power/power_env.h"
#include "power/power_records.h"

#include <cmath>

double compute_th_absorptivity_aging(float t, float a0, float a_lim, int32_t t99)
{
    // Coating ageing: exponential drift from a0 to a_lim, 99 % of the way after t99 hours.
    const double a0d = a0;
    const double alim = a_lim;
    if (!(alim > 0.0) || !(a0d < alim) || t99 <= 0) {
        return a0d;
    }
    const double r = a0d / alim;
    const double k = -std::log(100.0 * (1.0 - r)) / t99;
    const double hours = (static_cast<double>(t) - g_thex.th_date_init) * 24.0;
    const double a = alim * (1.0 - (1.0 - r) * std::exp(k * hours));
    return std::isfinite(a) ? a : a0d;
}

void step_th_ext_nodes(const double alpha[8], const double solar[8], const double ir[8], int32_t dt)
{
    // Nine-node radiative and conductive balance, explicit Euler with a 1 s sub-step:
    //   m c dT/dt = eps E + alpha S - eps sigma T^4 + couplings (per m2 for the surface nodes).
    double* temp = g_pow_state.th_node_temp;
    const thex_rec& p = g_thex;

    const double eps0 = p.thex_epsilon[0];
    const double eps1 = p.thex_epsilon[1];
    const double panel_elec = g_pow_state.pow_panel_power[0] / static_cast<double>(p.thex_panel_area);
    const double panel_cap = static_cast<double>(p.thex_mass[0]) * p.thex_cspec[0];
    const double inside_cap = static_cast<double>(p.thex_cspec[8]) * p.thex_mass[8];
    double face_in[8] = {};
    double face_cap[8] = {};
    for (int i = 2; i <= 7; ++i) {
        face_in[i] = static_cast<double>(p.thex_epsilon[i]) * ir[i] + solar[i] * alpha[i];
        face_cap[i] = static_cast<double>(p.thex_cspec[i]) * p.thex_mass[i];
    }

    for (int32_t s = 0; s < dt; ++s) {
        double rate[9] = {};
        const double t8 = temp[8];
        const double t8_4 = th_pow4(t8);

        // Both faces of the panel at the one panel temperature; its electrical output leaves as work.
        const double t0_4 = th_pow4(temp[0]);
        const double q0 = eps0 * ir[0] + solar[0] * alpha[0] - eps0 * th_sigma * t0_4 + solar[1] * alpha[1]
            + eps1 * ir[1] - eps1 * th_sigma * t0_4 - panel_elec;
        rate[0] = q0 / panel_cap;

        double sum8 = 0.0;
        for (int i = 2; i <= 7; ++i) {
            const int k = i - 2;
            const double ti = temp[i];
            const double coupling = (t8 - ti) * p.thex_cond[k] + p.thex_rad[k] * th_sigma * (t8_4 - th_pow4(ti));
            const double q = face_in[i] - p.thex_epsilon[i] * th_sigma * th_pow4(ti) + coupling;
            rate[i] = q / face_cap[i];
            sum8 += coupling;
        }
        const double q8 = -sum8;
        rate[8] = (p.thex_body_face_area * q8 + g_pow_state.pow_diss_total) / inside_cap;

        th_apply_rate(temp[0], rate[0]);
        for (int i = 2; i <= 8; ++i) {
            th_apply_rate(temp[i], rate[i]);
        }
    }
    g_pow_state.th_temp_internal = temp[8] - th_kelvin;
}

void update_th_ext_panels(const double& t, int32_t dt, double phi)
{
    const thex_rec& p = g_thex;
    double alpha[8];
    for (int k = 0; k < 8; ++k) {
        alpha[k] = compute_th_absorptivity_aging(static_cast<float>(t), p.thex_alpha_init[k], p.thex_alpha_lim[k],
                                                 p.thex_t99[k]);
    }

    constexpr double pi = 3.14159265358979;
    // Surface normals (elevation, azimuth): panel front and back, then the faces of nodes 2..7.
    const double angle = g_pow_state.pan_ext_angle;
    const double elev[8] = {angle, angle + pi, 0.0, 0.0, 0.0, 0.0, pi / 2.0, -pi / 2.0};
    const double azim[8] = {phi, phi, 0.0, pi / 2.0, pi, 3.0 * pi / 2.0, 0.0, 0.0};
    double solar[8];
    double ir[8];
    for (int k = 0; k < 8; ++k) {
        solar[k] = compute_pan_flux_absorbed_solar(elev[k], azim[k]);
        ir[k] = compute_pan_flux_ir(elev[k], azim[k]);
    }
    step_th_ext_nodes(alpha, solar, ir, dt);
}
