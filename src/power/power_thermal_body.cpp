#include "power/power_thermal_body.h"

#include "common/constants.h"
#include "power/power_env.h"
#include "power/power_records.h"
#include "power/power_thermal_ext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double sector_angle = 0.17453292519943278;  // [rad] 10 degrees

// Absorptivities of the three outer groups at date t.
void group_absorptivities(const double& t, double alpha[3])
{
    const thbd_rec& p = g_thbd;
    for (int g = 0; g < 3; ++g) {
        alpha[g] = compute_th_absorptivity_aging(static_cast<float>(t), p.thbd_alpha_init[g], p.thbd_alpha_lim[g],
                                                 p.thbd_t99[g]);
    }
}

// 1 / heat capacity, or 0 (node held) when the capacity gives no finite inverse.
inline double inverse_capacity(double cap)
{
    const double inv = 1.0 / cap;
    return std::isfinite(inv) ? inv : 0.0;
}

// Constants of an outer group g for the balance of its nodes (per m2):
//   Q = eps E + alpha S - eps sigma T^4 + cond (Tint - T) + rad sigma (Tint^4 - T^4),
// rate = Q x scale, scale = sub-step length / (mass x specific heat).
struct group_consts {
    double eps;       // [-] infrared emissivity
    double emission;  // [W/(m2 K4)] eps sigma
    double cond;      // [W/(m2 K)] conduction to the inside node
    double rad;       // [W/(m2 K4)] radiative coupling factor x sigma
    double scale;     // [s/(J/K)] sub-step length over the group heat capacity; 0 holds the nodes

    // Heat absorbed by an outer node of absorptivity alpha from the solar and infrared fluxes [W/m2].
    double absorbed(double solar, double ir, double alpha) const { return eps * ir + solar * alpha; }
    // Heat received by an outer node at ti from the inside node at tint (tint4 = tint^4) [W/m2].
    double link(double ti, double tint, double tint4) const { return (tint - ti) * cond + rad * (tint4 - th_pow4(ti)); }
    // Heat balance of an outer node at ti absorbing q and receiving link_in from the inside [W/m2].
    double balance(double q, double ti, double link_in) const { return q - emission * th_pow4(ti) + link_in; }
};

group_consts make_group(int g, int32_t substep)
{
    const thbd_rec& p = g_thbd;
    group_consts c;
    c.eps = p.thbd_epsilon[g];
    c.emission = c.eps * th_sigma;
    c.cond = p.thbd_cond[g];
    c.rad = p.thbd_rad[g] * th_sigma;
    c.scale = inverse_capacity(static_cast<double>(p.thbd_cspec[g]) * p.thbd_mass[g]) * substep;
    return c;
}

}  // namespace

void compute_th_body_areas(double& lateral_area, double& end_area)
{
    compute_th_body_areas(g_pan_geometry, lateral_area, end_area);
}

void compute_th_body_areas(const pan_geometry_rec& g, double& lateral_area, double& end_area)
{
    const double width = g.pan_body_width;
    switch (g.pan_body_shape) {
    case 2:
        lateral_area = width * sector_angle;
        end_area = pi * width * width / 4.0;
        break;
    case 0:
        lateral_area = width * g.pan_body_height;
        end_area = width * width;
        break;
    case 1: {
        const double n = g.pan_body_face_count;
        lateral_area = width * g.pan_body_height;
        end_area = n * width * width / 4.0 / std::tan(pi / n);
        break;
    }
    default:
        lateral_area = 0.0;
        end_area = 0.0;
        break;
    }
}

void compute_th_cylinder_substeps(int32_t dt, int32_t& length, int32_t& count)
{
    length = dt > 300 ? dt / 300 : 1;
    count = dt / length;
}

void step_th_cylinder_nodes(const double alpha[3], const double solar[38], const double ir[38], int32_t dt)
{
    // 36 sectors coupled around the ring and to the inside node, two end faces, one inside node that
    // receives the on-board dissipation; explicit Euler, at most 300 sub-steps per call.
    const thbd_rec& p = g_thbd;
    const double width = g_pan_geometry.pan_body_width;
    const double a_l = width * sector_angle;
    const double a_e = pi * width * width / 4.0;
    int32_t n = 1;
    int32_t count = 0;
    compute_th_cylinder_substeps(dt, n, count);

    // Per-call constants; a node group whose heat capacity (or sector area) gives no finite inverse is
    // held at its temperature.
    const group_consts g0 = make_group(0, n);
    const group_consts g1 = make_group(1, n);
    const group_consts g2 = make_group(2, n);
    double ring = p.thbd_cond_cyl / a_l;
    double lat_scale = g0.scale;
    if (!std::isfinite(ring)) {
        ring = 0.0;
        lat_scale = 0.0;
    }
    double absorbed[38];
    for (int i = 0; i < th_cyl_sectors; ++i) {
        absorbed[i] = g0.absorbed(solar[i], ir[i], alpha[0]);
    }
    absorbed[th_cyl_upper] = g1.absorbed(solar[th_cyl_upper], ir[th_cyl_upper], alpha[1]);
    absorbed[th_cyl_lower] = g2.absorbed(solar[th_cyl_lower], ir[th_cyl_lower], alpha[2]);
    const double int_scale = inverse_capacity(static_cast<double>(p.thbd_int_cspec) * p.thbd_int_mass) * n;
    const double diss = g_pow_state.pow_diss_total;

    double t[39];
    std::copy(g_pow_state.th_node_temp, g_pow_state.th_node_temp + 39, t);
    for (int32_t s = 0; s < count; ++s) {
        double rate[39];
        const double tint = t[th_cyl_inside];
        const double tint4 = th_pow4(tint);
        double sum[4] = {0.0, 0.0, 0.0, 0.0};
        for (int i = 0; i < th_cyl_sectors; ++i) {
            const double ti = t[i];
            const double prev = t[i == 0 ? th_cyl_sectors - 1 : i - 1];
            const double next = t[i == th_cyl_sectors - 1 ? 0 : i + 1];
            const double link = g0.link(ti, tint, tint4);
            const double r = g0.balance(absorbed[i], ti, link) - (2.0 * ti - prev - next) * ring;
            rate[i] = r * lat_scale;
            sum[i & 3] += link;
        }
        const double link36 = g1.link(t[th_cyl_upper], tint, tint4);
        const double link37 = g2.link(t[th_cyl_lower], tint, tint4);
        rate[th_cyl_upper] = g1.balance(absorbed[th_cyl_upper], t[th_cyl_upper], link36) * g1.scale;
        rate[th_cyl_lower] = g2.balance(absorbed[th_cyl_lower], t[th_cyl_lower], link37) * g2.scale;
        const double r38 = diss - a_l * ((sum[0] + sum[1]) + (sum[2] + sum[3])) - a_e * (link37 + link36);
        rate[th_cyl_inside] = r38 * int_scale;

        for (int k = 0; k <= th_cyl_inside; ++k) {
            th_apply_rate(t[k], rate[k]);
        }
    }
    std::copy(t, t + 39, g_pow_state.th_node_temp);
    g_pow_state.th_temp_internal = t[th_cyl_inside] - th_kelvin;
}

void step_th_faces_nodes(const double alpha[3], const double solar[10], const double ir[10], int face_count,
                         int32_t dt)
{
    // Lateral faces and two end faces coupled to one inside node that receives the on-board
    // dissipation; explicit Euler with a 1 s sub-step. The battery is taken at a fixed 20 degC.
    const thbd_rec& p = g_thbd;
    const int n = std::clamp(face_count, 0, th_prism_upper);
    double a_l = 0.0;
    double a_e = 0.0;
    compute_th_body_areas(a_l, a_e);
    if (!std::isfinite(a_l) || !std::isfinite(a_e)) {
        a_l = 0.0;
        a_e = 0.0;
    }

    const group_consts g0 = make_group(0, 1);
    const group_consts g1 = make_group(1, 1);
    const group_consts g2 = make_group(2, 1);
    double absorbed[10];
    for (int i = 0; i < n; ++i) {
        absorbed[i] = g0.absorbed(solar[i], ir[i], alpha[0]);
    }
    absorbed[th_prism_upper] = g1.absorbed(solar[th_prism_upper], ir[th_prism_upper], alpha[1]);
    absorbed[th_prism_lower] = g2.absorbed(solar[th_prism_lower], ir[th_prism_lower], alpha[2]);
    const double int_scale = inverse_capacity(static_cast<double>(p.thbd_int_cspec) * p.thbd_int_mass);
    const double diss = g_pow_state.pow_diss_total;

    double t[11];
    std::copy(g_pow_state.th_node_temp, g_pow_state.th_node_temp + 11, t);
    for (int32_t s = 0; s < dt; ++s) {
        double rate[11];
        const double tint = t[th_prism_inside];
        const double tint4 = th_pow4(tint);
        double sum_lat = 0.0;
        for (int i = 0; i < n; ++i) {
            const double link = g0.link(t[i], tint, tint4);
            rate[i] = g0.balance(absorbed[i], t[i], link) * g0.scale;
            sum_lat += link;
        }
        const double link8 = g1.link(t[th_prism_upper], tint, tint4);
        const double link9 = g2.link(t[th_prism_lower], tint, tint4);
        rate[th_prism_upper] = g1.balance(absorbed[th_prism_upper], t[th_prism_upper], link8) * g1.scale;
        rate[th_prism_lower] = g2.balance(absorbed[th_prism_lower], t[th_prism_lower], link9) * g2.scale;
        const double r10 = -a_l * sum_lat - a_e * (link9 + link8);
        rate[th_prism_inside] = (diss + r10) * int_scale;

        for (int i = 0; i < n; ++i) {
            th_apply_rate(t[i], rate[i]);
        }
        th_apply_rate(t[th_prism_upper], rate[th_prism_upper]);
        th_apply_rate(t[th_prism_lower], rate[th_prism_lower]);
        th_apply_rate(t[th_prism_inside], rate[th_prism_inside]);
    }
    std::copy(t, t + n, g_pow_state.th_node_temp);
    g_pow_state.th_node_temp[th_prism_upper] = t[th_prism_upper];
    g_pow_state.th_node_temp[th_prism_lower] = t[th_prism_lower];
    g_pow_state.th_node_temp[th_prism_inside] = t[th_prism_inside];
    g_pow_state.th_temp_internal = 20.0;
}

void update_th_cylinder(const double& t, int32_t dt, const pow_flux_terms& terms)
{
    double alpha[3];
    group_absorptivities(t, alpha);
    // The environment does not change within a call, so the fluxes of each surface are taken once.
    double elev[38];
    double azim[38];
    for (int i = 0; i < th_cyl_sectors; ++i) {
        elev[i] = 0.0;
        azim[i] = (10 * i + 5) * deg_to_rad;
    }
    elev[th_cyl_upper] = pi / 2.0;
    azim[th_cyl_upper] = 0.0;
    elev[th_cyl_lower] = -pi / 2.0;
    azim[th_cyl_lower] = 0.0;
    double solar[38];
    double ir[38];
    compute_pan_fluxes_absorbed_ir_n(38, elev, azim, solar, ir, terms);
    step_th_cylinder_nodes(alpha, solar, ir, dt);
}

void update_th_faces(const double& t, int32_t dt, const double azimuths[], const double elevations[],
                     const pow_flux_terms& terms)
{
    double alpha[3];
    group_absorptivities(t, alpha);
    const int n = std::clamp<int>(g_pan_geometry.pan_body_face_count, 0, th_prism_upper);
    // Lateral faces, then the upper and lower ends.
    double elev[10];
    double azim[10];
    for (int i = 0; i < n; ++i) {
        elev[i] = elevations[i];
        azim[i] = azimuths[i];
    }
    elev[n] = pi / 2.0;
    azim[n] = 0.0;
    elev[n + 1] = -pi / 2.0;
    azim[n + 1] = 0.0;
    double sol[10];
    double inf[10];
    compute_pan_fluxes_absorbed_ir_n(n + 2, elev, azim, sol, inf, terms);
    double solar[10] = {};
    double ir[10] = {};
    for (int i = 0; i < n; ++i) {
        solar[i] = sol[i];
        ir[i] = inf[i];
    }
    solar[th_prism_upper] = sol[n];
    ir[th_prism_upper] = inf[n];
    solar[th_prism_lower] = sol[n + 1];
    ir[th_prism_lower] = inf[n + 1];
    step_th_faces_nodes(alpha, solar, ir, n, dt);
}
