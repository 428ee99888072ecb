#include "power/power_thermal_body.h"

#include "common/constants.h"
#include "power/power_env.h"
#include "power/power_records.h"
#include "power/power_thermal_ext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
// rate = Q x scale, scale = sub-step length / (mass per area [kg/m2] x specific heat).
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

// Four nodes side by side, with element-wise arithmetic (GCC vector extension): the sectors of the
// cylinder in groups of four (sector 4k + j in lane j of group k), the outer nodes of the prism. Each
// lane takes the arithmetic of its node in the same order as one node alone would, so the lanes give
// the bits of the nodes updated one at a time.
typedef double quad __attribute__((vector_size(32)));

inline double& quad_lane(quad* q, int lane) { return q[lane / 4][lane % 4]; }
inline double quad_lane(const quad* q, int lane) { return q[lane / 4][lane % 4]; }

// Explicit Euler update of four nodes; with hold_non_finite, a lane whose update is not finite keeps
// its temperature (inf - inf and NaN - NaN are NaN, so x - x == 0 only for finite x).
template <bool hold_non_finite>
inline void quad_next(quad& out, const quad& temp, const quad& rate)
{
    const quad next = temp + rate;
    if constexpr (hold_non_finite) {
        out = (next - next) == 0.0 ? next : temp;
    } else {
        out = next;
    }
}

template <bool hold_non_finite>
inline double scalar_next(double temp, double rate)
{
    const double next = temp + rate;
    if constexpr (hold_non_finite) {
        return std::isfinite(next) ? next : temp;
    } else {
        return next;
    }
}

constexpr int cyl_quads = th_cyl_sectors / 4;

// Per-call constants of the cylinder balance.
struct cylinder_consts {
    group_consts g0, g1, g2;  // sectors, upper end, lower end
    double a_l;               // [m2] sector area
    double a_e;               // [m2] end area
    double ring;              // [W/(m2 K)] ring conductance over the sector area
    double lat_scale;         // [s/(J/K)] sector rate scale (0 holds the sectors)
    double int_scale;         // [s/(J/K)] inside node rate scale
    double diss;              // [W] on-board dissipation
    alignas(32) double absorbed[th_cyl_sectors];  // [W/m2] heat absorbed by the sectors
    double absorbed36;        // [W/m2] by the upper end
    double absorbed37;        // [W/m2] by the lower end
};

// Temperatures of the cylinder nodes [K], in the order of th_node_temp.
struct cylinder_temps {
    alignas(32) double node[th_cyl_inside + 1];
};

bool all_finite(const cylinder_temps& t)
{
    bool finite = true;
    for (double x : t.node) {
        finite = finite && std::isfinite(x);
    }
    return finite;
}

// count sub-steps of the cylinder, every rate from the temperatures at the sub-step's start.
template <bool hold_non_finite>
[[gnu::always_inline]] inline void run_cylinder_sub_steps(const cylinder_consts& c, cylinder_temps& t,
                                                          int32_t count)
{
    const group_consts& g0 = c.g0;
    quad sector[cyl_quads];
    quad absorbed[cyl_quads];
    for (int k = 0; k < cyl_quads; ++k) {
        std::memcpy(&sector[k], t.node + 4 * k, sizeof(quad));
        std::memcpy(&absorbed[k], c.absorbed + 4 * k, sizeof(quad));
    }
    double t36 = t.node[th_cyl_upper];
    double t37 = t.node[th_cyl_lower];
    double tint = t.node[th_cyl_inside];
    for (int32_t s = 0; s < count; ++s) {
        const double tint4 = th_pow4(tint);
        // Partial sums of the sectors' links to the inside node: lane j sums sectors j, j + 4, j + 8, ...
        quad sum = {0.0, 0.0, 0.0, 0.0};
        // Updated in place in ring order: the group before keeps its old temperatures in `before`,
        // the first group's old temperatures are kept for the last group's neighbours.
        const quad first = sector[0];
        quad before = sector[cyl_quads - 1];
#pragma GCC unroll 9
        for (int k = 0; k < cyl_quads; ++k) {
            const quad ti = sector[k];
            const quad following = k == cyl_quads - 1 ? first : sector[k + 1];
            // Neighbours around the ring: sector 4k + j - 1 and 4k + j + 1 (35 before 0, 0 after 35).
            const quad prev = __builtin_shufflevector(before, ti, 3, 4, 5, 6);
            const quad after = __builtin_shufflevector(ti, following, 1, 2, 3, 4);
            const quad ti_2 = ti * ti;
            const quad ti_4 = ti_2 * ti_2;
            const quad link = (tint - ti) * g0.cond + g0.rad * (tint4 - ti_4);
            const quad r = ((absorbed[k] - g0.emission * ti_4) + link) - ((2.0 * ti - prev) - after) * c.ring;
            quad_next<hold_non_finite>(sector[k], ti, r * c.lat_scale);
            sum += link;
            before = ti;
        }
        const double link36 = c.g1.link(t36, tint, tint4);
        const double link37 = c.g2.link(t37, tint, tint4);
        const double rate36 = c.g1.balance(c.absorbed36, t36, link36) * c.g1.scale;
        const double rate37 = c.g2.balance(c.absorbed37, t37, link37) * c.g2.scale;
        const double r38 = c.diss - c.a_l * ((sum[0] + sum[1]) + (sum[2] + sum[3])) - c.a_e * (link37 + link36);
        t36 = scalar_next<hold_non_finite>(t36, rate36);
        t37 = scalar_next<hold_non_finite>(t37, rate37);
        tint = scalar_next<hold_non_finite>(tint, r38 * c.int_scale);
    }
    for (int k = 0; k < cyl_quads; ++k) {
        std::memcpy(t.node + 4 * k, &sector[k], sizeof(quad));
    }
    t.node[th_cyl_upper] = t36;
    t.node[th_cyl_lower] = t37;
    t.node[th_cyl_inside] = tint;
}

// The sub-steps with and without the test, in a build for processors with AVX2 (four lanes in one
// register) and a build for any x86-64 processor, chosen when the program loads; the two give the
// same bits (the same operations on each lane, no fused multiply-add).
[[gnu::target_clones("avx2", "default")]] void run_cylinder_fast(const cylinder_consts& c, cylinder_temps& t,
                                                                    int32_t count)
{
    run_cylinder_sub_steps<false>(c, t, count);
}
[[gnu::target_clones("avx2", "default")]] void run_cylinder_held(const cylinder_consts& c, cylinder_temps& t,
                                                                    int32_t count)
{
    run_cylinder_sub_steps<true>(c, t, count);
}

// At most 8 lateral faces and the two ends: three groups of four lanes.
constexpr int prism_quads = 3;

// Per-call constants of the prism balance, per lane (lateral faces, upper end, lower end, unused).
struct prism_consts {
    int faces;                    // lateral faces
    int quads;                    // groups of four lanes in use
    double a_l;                   // [m2] face area
    double a_e;                   // [m2] end area
    double int_scale;             // [s/(J/K)] inside node rate scale
    double diss;                  // [W] on-board dissipation
    quad absorbed[prism_quads];   // [W/m2] absorbed heat
    quad emission[prism_quads];   // [W/(m2 K4)] eps sigma
    quad cond[prism_quads];       // [W/(m2 K)] conduction to the inside node
    quad rad[prism_quads];        // [W/(m2 K4)] radiative coupling x sigma
    quad scale[prism_quads];      // [s/(J/K)] rate scale
};

// Temperatures of the prism nodes [K], outer nodes by lane.
struct prism_temps {
    quad outer[prism_quads];
    double inside;
};

bool all_finite(const prism_consts& c, const prism_temps& t)
{
    bool finite = std::isfinite(t.inside);
    for (int lane = 0; lane < c.faces + 2; ++lane) {
        finite = finite && std::isfinite(quad_lane(t.outer, lane));
    }
    return finite;
}

// dt one-second sub-steps of the prism over its first Q groups of lanes, every rate from the
// temperatures at the sub-step's start.
template <bool hold_non_finite, int Q>
[[gnu::always_inline]] inline void run_prism_sub_steps(const prism_consts& c, prism_temps& t, int32_t dt)
{
    const int n = c.faces;
    quad outer[Q];
    for (int k = 0; k < Q; ++k) {
        outer[k] = t.outer[k];
    }
    double tint = t.inside;
    for (int32_t s = 0; s < dt; ++s) {
        const double tint4 = th_pow4(tint);
        quad link[Q];
        for (int k = 0; k < Q; ++k) {
            const quad ti = outer[k];
            const quad ti_2 = ti * ti;
            const quad ti_4 = ti_2 * ti_2;
            link[k] = (tint - ti) * c.cond[k] + c.rad[k] * (tint4 - ti_4);
            const quad r = ((c.absorbed[k] - c.emission[k] * ti_4) + link[k]) * c.scale[k];
            quad_next<hold_non_finite>(outer[k], ti, r);
        }
        double sum_lat = 0.0;
        for (int i = 0; i < n; ++i) {
            sum_lat += quad_lane(link, i);
        }
        const double r10 = -c.a_l * sum_lat - c.a_e * (quad_lane(link, n + 1) + quad_lane(link, n));
        tint = scalar_next<hold_non_finite>(tint, (c.diss + r10) * c.int_scale);
    }
    for (int k = 0; k < Q; ++k) {
        t.outer[k] = outer[k];
    }
    t.inside = tint;
}

template <bool hold_non_finite>
[[gnu::always_inline]] inline void run_prism_groups(const prism_consts& c, prism_temps& t, int32_t dt)
{
    if (c.quads <= 1) {
        run_prism_sub_steps<hold_non_finite, 1>(c, t, dt);
    } else if (c.quads == 2) {
        run_prism_sub_steps<hold_non_finite, 2>(c, t, dt);
    } else {
        run_prism_sub_steps<hold_non_finite, prism_quads>(c, t, dt);
    }
}

// The prism's sub-steps with and without the test, built as the cylinder's.
[[gnu::target_clones("avx2", "default")]] void run_prism_fast(const prism_consts& c, prism_temps& t, int32_t dt)
{
    run_prism_groups<false>(c, t, dt);
}
[[gnu::target_clones("avx2", "default")]] void run_prism_held(const prism_consts& c, prism_temps& t, int32_t dt)
{
    run_prism_groups<true>(c, t, dt);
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
    int32_t n = 1;
    int32_t count = 0;
    compute_th_cylinder_substeps(dt, n, count);

    // Per-call constants; a node group whose heat capacity (or sector area) gives no finite inverse is
    // held at its temperature.
    cylinder_consts c;
    c.a_l = width * sector_angle;
    c.a_e = pi * width * width / 4.0;
    c.g0 = make_group(0, n);
    c.g1 = make_group(1, n);
    c.g2 = make_group(2, n);
    c.ring = p.thbd_cond_cyl / c.a_l;
    c.lat_scale = c.g0.scale;
    if (!std::isfinite(c.ring)) {
        c.ring = 0.0;
        c.lat_scale = 0.0;
    }
    for (int i = 0; i < th_cyl_sectors; ++i) {
        c.absorbed[i] = c.g0.absorbed(solar[i], ir[i], alpha[0]);
    }
    c.absorbed36 = c.g1.absorbed(solar[th_cyl_upper], ir[th_cyl_upper], alpha[1]);
    c.absorbed37 = c.g2.absorbed(solar[th_cyl_lower], ir[th_cyl_lower], alpha[2]);
    c.int_scale = inverse_capacity(static_cast<double>(p.thbd_int_cspec) * p.thbd_int_mass) * n;
    c.diss = g_pow_state.pow_diss_total;

    // A temperature that is not finite stays so, so finite end temperatures mean that no update was
    // held on the way: the run without the test then gives the run with it. Otherwise the sub-steps
    // are run again with the test.
    double* node = g_pow_state.th_node_temp;
    cylinder_temps t;
    std::copy(node, node + th_cyl_inside + 1, t.node);
    run_cylinder_fast(c, t, count);
    if (!all_finite(t)) {
        std::copy(node, node + th_cyl_inside + 1, t.node);
        run_cylinder_held(c, t, count);
    }
    std::copy(t.node, t.node + th_cyl_inside + 1, node);
    g_pow_state.th_temp_internal = t.node[th_cyl_inside] - th_kelvin;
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

    // Lanes: the lateral faces, then the upper and the lower end; the lanes after them are held at 0
    // with no coupling.
    prism_consts c{};
    c.faces = n;
    c.quads = (n + 2 + 3) / 4;
    c.a_l = a_l;
    c.a_e = a_e;
    const group_consts groups[3] = {make_group(0, 1), make_group(1, 1), make_group(2, 1)};
    const double* node = g_pow_state.th_node_temp;
    prism_temps start{};
    for (int lane = 0; lane < n + 2; ++lane) {
        const int g = lane < n ? 0 : lane - n + 1;
        const int k = lane < n ? lane : (g == 1 ? th_prism_upper : th_prism_lower);
        const group_consts& gc = groups[g];
        quad_lane(c.absorbed, lane) = gc.absorbed(solar[k], ir[k], alpha[g]);
        quad_lane(c.emission, lane) = gc.emission;
        quad_lane(c.cond, lane) = gc.cond;
        quad_lane(c.rad, lane) = gc.rad;
        quad_lane(c.scale, lane) = gc.scale;
        quad_lane(start.outer, lane) = node[k];
    }
    c.int_scale = inverse_capacity(static_cast<double>(p.thbd_int_cspec) * p.thbd_int_mass);
    c.diss = g_pow_state.pow_diss_total;
    start.inside = node[th_prism_inside];

    // As for the cylinder: the run with the test only when the run without it ends on a value that
    // is not finite.
    prism_temps t = start;
    run_prism_fast(c, t, dt);
    if (!all_finite(c, t)) {
        t = start;
        run_prism_held(c, t, dt);
    }
    double* out = g_pow_state.th_node_temp;
    for (int i = 0; i < n; ++i) {
        out[i] = quad_lane(t.outer, i);
    }
    out[th_prism_upper] = quad_lane(t.outer, n);
    out[th_prism_lower] = quad_lane(t.outer, n + 1);
    out[th_prism_inside] = t.inside;
    g_pow_state.th_temp_internal = th_prism_battery_temp;
}

void update_th_cylinder(const double& t, int32_t dt, const body_surfaces& surfaces, const pow_flux_terms& terms)
{
    double alpha[3];
    group_absorptivities(t, alpha);
    update_th_cylinder(alpha, dt, surfaces, terms);
}

void update_th_cylinder(const double alpha[3], int32_t dt, const body_surfaces& surfaces, const pow_flux_terms& terms)
{
    // The environment does not change within a call, so the fluxes of each surface are taken once.
    double solar[38];
    double ir[38];
    for (int i = 0; i < th_cyl_sectors; ++i) {
        compute_pan_fluxes_absorbed_ir(surfaces.side[i], solar[i], ir[i], terms);
    }
    compute_pan_fluxes_absorbed_ir(surfaces.upper, solar[th_cyl_upper], ir[th_cyl_upper], terms);
    compute_pan_fluxes_absorbed_ir(surfaces.lower, solar[th_cyl_lower], ir[th_cyl_lower], terms);
    step_th_cylinder_nodes(alpha, solar, ir, dt);
}

void update_th_cylinder(const double& t, int32_t dt, const pow_flux_terms& terms)
{
    update_th_cylinder(t, dt, make_cylinder_surfaces(), terms);
}

void update_th_faces(const double& t, int32_t dt, const body_surfaces& surfaces, const pow_flux_terms& terms)
{
    double alpha[3];
    group_absorptivities(t, alpha);
    update_th_faces(alpha, dt, surfaces, terms);
}

void update_th_faces(const double alpha[3], int32_t dt, const body_surfaces& surfaces, const pow_flux_terms& terms)
{
    const int n = std::clamp<int>(surfaces.lateral, 0, th_prism_upper);
    // Lateral faces, then the upper and lower ends.
    double solar[10] = {};
    double ir[10] = {};
    for (int i = 0; i < n; ++i) {
        compute_pan_fluxes_absorbed_ir(surfaces.side[i], solar[i], ir[i], terms);
    }
    compute_pan_fluxes_absorbed_ir(surfaces.upper, solar[th_prism_upper], ir[th_prism_upper], terms);
    compute_pan_fluxes_absorbed_ir(surfaces.lower, solar[th_prism_lower], ir[th_prism_lower], terms);
    step_th_faces_nodes(alpha, solar, ir, n, dt);
}

void update_th_faces(const double& t, int32_t dt, const double azimuths[], const double elevations[],
                     const pow_flux_terms& terms)
{
    update_th_faces(t, dt, make_prism_surfaces(azimuths, elevations, g_pan_geometry.pan_body_face_count), terms);
}
