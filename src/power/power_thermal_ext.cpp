#include "power/power_thermal_ext.h"

#include "power/power_env.h"
#include "power/power_records.h"

#include <algorithm>
#include <cmath>

double compute_th_absorptivity_aging(float t, float a0, float a_lim, int32_t t99)
{
    // Coating ageing: exponential drift from a0 to a_lim, 99 % of the way after t99 hours.
    const double a0d = a0;
    const double alim = a_lim;
    if (alim == 0.0 || t99 == 0) {
        return a0d;
    }
    const double r = a0d / alim;
    const double remaining = 100.0 * (1.0 - r);  // [%] drift still to cover at th_date_init
    if (!(remaining > 0.0)) {
        return a0d;
    }
    const double k = -std::log(remaining) / t99;
    const double hours = (static_cast<double>(t) - g_thex.th_date_init) * 24.0;
    const double a = alim * (1.0 - (1.0 - r) * std::exp(k * hours));
    return std::isfinite(a) ? a : a0d;
}

void compute_th_surface_fluxes(double theta, double phi, double& solar, double& ir)
{
    const double a = compute_earth_incidence_angle(theta, phi) * 180.0 / 3.14159265358979;
    const double view = compute_earth_view_factor(a);
    const double albedo = g_env_state.env_albedo_flux * view;
    solar = compute_pan_flux_sun_cos(theta, phi) + albedo;
    ir = g_env_state.env_ir_flux * view;
}

void step_th_ext_nodes(const double alpha[8], const double solar[8], const double ir[8], int32_t dt)
{
    // Nine-node radiative and conductive balance, explicit Euler with a 1 s sub-step:
    //   m c dT/dt = eps E + alpha S - eps sigma T^4 + couplings (per m2 for the surface nodes).
    const thex_rec& p = g_thex;

    // Per-call constants. A node whose heat capacity (or, for the panels, area) gives no finite
    // inverse is held at its temperature.
    double absorbed[8] = {};    // [W/m2] absorbed Sun and Earth infrared (panel: both faces)
    double emission[8] = {};    // [W/(m2 K4)] eps sigma (panel: both faces)
    double inv_cap[9] = {};     // [m2 K/J] or [K/J] for the inside node
    double cond[8] = {};        // [W/(m2 K)] face <-> inside
    double rad[8] = {};         // [W/(m2 K4)] face <-> inside, factor x sigma
    const auto inverse = [](double cap) {
        const double inv = 1.0 / cap;
        return std::isfinite(inv) ? inv : 0.0;
    };

    const double eps0 = p.thex_epsilon[0];
    const double eps1 = p.thex_epsilon[1];
    double panel_elec = g_pow_state.pow_panel_power[0] / static_cast<double>(p.thex_panel_area);
    absorbed[0] = eps0 * ir[0] + solar[0] * alpha[0] + solar[1] * alpha[1] + eps1 * ir[1];
    emission[0] = eps0 * th_sigma + eps1 * th_sigma;
    inv_cap[0] = inverse(static_cast<double>(p.thex_mass[0]) * p.thex_cspec[0]);
    if (!std::isfinite(panel_elec)) {
        panel_elec = 0.0;
        inv_cap[0] = 0.0;
    }
    for (int i = 2; i <= 7; ++i) {
        const double eps = p.thex_epsilon[i];
        absorbed[i] = eps * ir[i] + solar[i] * alpha[i];
        emission[i] = eps * th_sigma;
        inv_cap[i] = inverse(static_cast<double>(p.thex_cspec[i]) * p.thex_mass[i]);
        cond[i] = p.thex_cond[i - 2];
        rad[i] = p.thex_rad[i - 2] * th_sigma;
    }
    inv_cap[8] = inverse(static_cast<double>(p.thex_cspec[8]) * p.thex_mass[8]);
    // The inside node's balance, A sum_i [cond_i (T8 - Ti) + rad_i (T8^4 - Ti^4)], is split into its
    // T8 part and its face part so that the two are formed side by side.
    const double inside_loss = -static_cast<double>(p.thex_body_face_area) * inv_cap[8];  // [m2 K/J]
    const double inside_gain = g_pow_state.pow_diss_total * inv_cap[8];                  // [K/s]
    double cond_sum = 0.0;
    double rad_sum = 0.0;
    for (int i = 2; i <= 7; ++i) {
        cond_sum += cond[i];
        rad_sum += rad[i];
    }

    double t[9];
    std::copy(g_pow_state.th_node_temp, g_pow_state.th_node_temp + 9, t);
    for (int32_t s = 0; s < dt; ++s) {
        double rate[9];
        const double t8 = t[8];
        const double t8_4 = th_pow4(t8);

        // Both faces of the panel at the one panel temperature; its electrical output leaves as work.
        rate[0] = (absorbed[0] - emission[0] * th_pow4(t[0]) - panel_elec) * inv_cap[0];

        double face_cond = 0.0;  // sum cond_i Ti
        double face_rad = 0.0;   // sum rad_i Ti^4
#pragma GCC unroll 8
        for (int i = 2; i <= 7; ++i) {
            const double ti = t[i];
            const double ti_4 = th_pow4(ti);
            const double link = (t8 - ti) * cond[i] + rad[i] * (t8_4 - ti_4);
            rate[i] = (absorbed[i] - emission[i] * ti_4 + link) * inv_cap[i];
            face_cond += cond[i] * ti;
            face_rad += rad[i] * ti_4;
        }
        const double links = (cond_sum * t8 - face_cond) + (rad_sum * t8_4 - face_rad);
        rate[8] = links * inside_loss + inside_gain;

        th_apply_rate(t[0], rate[0]);
#pragma GCC unroll 8
        for (int i = 2; i <= 8; ++i) {
            th_apply_rate(t[i], rate[i]);
        }
    }
    g_pow_state.th_node_temp[0] = t[0];
    std::copy(t + 2, t + 9, g_pow_state.th_node_temp + 2);
    g_pow_state.th_temp_internal = t[8] - th_kelvin;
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
        compute_th_surface_fluxes(elev[k], azim[k], solar[k], ir[k]);
    }
    step_th_ext_nodes(alpha, solar, ir, dt);
}
