#include "power/power_thermal_ext.h"

#include "common/constants.h"
#include "common/math_angles.h"
#include "power/power_env.h"
#include "power/power_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Two face values side by side, with element-wise arithmetic (GCC vector extension). The six body
// faces (nodes 2..7) are taken in pairs, face 2k + 2 in lane 0 and face 2k + 3 in lane 1 of pair k:
// the pairs halve the arithmetic of the sub-steps, the larger part of a power step.
typedef double face_pair __attribute__((vector_size(16)));

// Per-call constants of the nine-node balance, each node's Euler update written as a sum of terms in
// the temperatures and their fourth powers, the coefficients scaled by the node's inverse heat
// capacity once per call. The update of a face then waits on two products after its fourth power
// instead of a chain of six operations: the sub-steps, the larger part of a power step, are bound by
// that chain.
struct ext_node_consts {
    // Panel: T0 + k0 - e0 T0^4.
    double k0;  // [K] (absorbed Sun and Earth infrared, both faces, less the electrical output) dt / (m c)
    double e0;  // [1/K3] eps sigma, both faces, dt / (m c)
    // Face i: ((T_i fb_i + fa_i - fe_i T_i^4) + fc_i T8) + fr_i T8^4.
    face_pair fa[3];  // [K] absorbed Sun and Earth infrared dt / (m c)
    face_pair fb[3];  // [-] 1 - cond dt / (m c)
    face_pair fc[3];  // [-] cond dt / (m c)
    face_pair fr[3];  // [1/K3] rad sigma dt / (m c)
    face_pair fe[3];  // [1/K3] (eps + rad) sigma dt / (m c)
    // Inside node: (T8 gb + gk - gr T8^4) + sum_i (hc_i T_i) + sum_i (hr_i T_i^4).
    double gb;        // [-] 1 - A sum_i cond_i dt / (m c)
    double gk;        // [K] dissipated heat dt / (m c)
    double gr;        // [1/K3] A sum_i rad_i sigma dt / (m c)
    face_pair hc[3];  // [-] A cond_i dt / (m c)
    face_pair hr[3];  // [1/K3] A rad_i sigma dt / (m c)
};

// Temperatures of the nine nodes (node 1 unused) [K].
struct ext_node_temps {
    double t0;        // panels
    double t8;        // inside
    face_pair tf[3];  // faces, in pairs
};

bool all_finite(const ext_node_temps& t)
{
    bool finite = std::isfinite(t.t0) && std::isfinite(t.t8);
    for (int f = 0; f < 6; ++f) {
        finite = finite && std::isfinite(t.tf[f / 2][f % 2]);
    }
    return finite;
}

// dt explicit Euler sub-steps of 1 s. With hold_non_finite, a node whose update gives no finite
// temperature keeps its temperature for that sub-step; without it every update is taken, which keeps
// the test out of the chain of dependent operations of a sub-step.
template <bool hold_non_finite>
void run_ext_sub_steps(const ext_node_consts& c, ext_node_temps& t, int32_t dt)
{
    const auto held = [](double next, double temp) {
        if constexpr (hold_non_finite) {
            return std::isfinite(next) ? next : temp;
        } else {
            return next;
        }
    };
    // The temperatures in locals for the sub-steps, so that they stay in registers.
    double t0 = t.t0;
    double t8 = t.t8;
    face_pair tf[3] = {t.tf[0], t.tf[1], t.tf[2]};
    for (int32_t s = 0; s < dt; ++s) {
        const double t8_4 = th_pow4(t8);
        face_pair cond_sum = {0.0, 0.0};  // [K] sum of hc_i T_i
        face_pair rad_sum;                // [K] sum of hr_i T_i^4, as a sum of three without a first addition to zero
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            const face_pair ti = tf[k];
            const face_pair ti_2 = ti * ti;
            const face_pair ti_4 = ti_2 * ti_2;
            // The terms in T8 last, its fourth power the very last: the face waits on T8 the least.
            const face_pair own = ((ti * c.fb[k] + c.fa[k]) - c.fe[k] * ti_4) + c.fc[k] * t8;
            const face_pair next = own + c.fr[k] * t8_4;
            if constexpr (hold_non_finite) {
                tf[k] = (next - next) == 0.0 ? next : ti;  // finite lanes only (inf - inf and NaN are NaN)
            } else {
                tf[k] = next;
            }
            cond_sum += c.hc[k] * ti;
            // Taken as each face's fourth power is formed, so that the three need not be held together.
            rad_sum = k == 0 ? c.hr[0] * ti_4 : rad_sum + c.hr[k] * ti_4;
        }
        const double inside = ((t8 * c.gb + c.gk) - c.gr * t8_4) + (cond_sum[0] + cond_sum[1]);
        const double t8_next = held(inside + (rad_sum[0] + rad_sum[1]), t8);
        t0 = held((t0 + c.k0) - c.e0 * th_pow4(t0), t0);
        t8 = t8_next;
    }
    t.t0 = t0;
    t.t8 = t8;
    for (int k = 0; k < 3; ++k) {
        t.tf[k] = tf[k];
    }
}

}  // namespace

th_aging_law make_th_aging_law(float a0, float a_lim, int32_t t99)
{
    th_aging_law w{};
    w.a0 = a0;
    w.a_lim = a_lim;
    if (w.a_lim == 0.0 || t99 == 0) {
        return w;
    }
    w.r = w.a0 / w.a_lim;
    const double remaining = 100.0 * (1.0 - w.r);  // [%] drift still to cover at th_date_init
    if (!(remaining > 0.0)) {
        return w;
    }
    w.k = -std::log(remaining) / t99;
    w.valid = true;
    return w;
}

double eval_th_aging_law(const th_aging_law& w, float t, int32_t date_init)
{
    if (!w.valid) {
        return w.a0;
    }
    const double hours = (static_cast<double>(t) - date_init) * 24.0;
    const double a = w.a_lim * (1.0 - (1.0 - w.r) * std::exp(w.k * hours));
    return std::isfinite(a) ? a : w.a0;
}

double compute_th_absorptivity_aging(float t, float a0, float a_lim, int32_t t99)
{
    // Coating ageing: exponential drift from a0 to a_lim, 99 % of the way after t99 hours.
    return eval_th_aging_law(make_th_aging_law(a0, a_lim, t99), t, g_thex.th_date_init);
}

const double* th_coatings_keeper::update(kept& k, int n, bool share, const float a0[], const float a_lim[],
                                         const int32_t t99[], float t, int32_t date_init)
{
    bool laws = k.laws_formed;
    for (int i = 0; i < n; ++i) {
        laws = laws & same_value(k.a0[i], a0[i]) & same_value(k.a_lim[i], a_lim[i]) & (k.t99[i] == t99[i]);
    }
    if (!laws) {
        for (int i = 0; i < n; ++i) {
            k.a0[i] = a0[i];
            k.a_lim[i] = a_lim[i];
            k.t99[i] = t99[i];
            k.law[i] = make_th_aging_law(a0[i], a_lim[i], t99[i]);
            // Coatings of the same law (the six body faces as a rule) share one evaluation.
            int first = share ? 0 : i;
            while (first < i && !(a0[first] == a0[i] && a_lim[first] == a_lim[i] && t99[first] == t99[i])) {
                ++first;
            }
            k.same[i] = first;
        }
        k.laws_formed = true;
        k.alpha_formed = false;
    }
    if (!k.alpha_formed || !same_value(k.t, t) || k.date_init != date_init) {
        for (int i = 0; i < n; ++i) {
            k.alpha[i] = k.same[i] < i ? k.alpha[k.same[i]] : eval_th_aging_law(k.law[i], t, date_init);
        }
        k.t = t;
        k.date_init = date_init;
        k.alpha_formed = true;
    }
    return k.alpha;
}

const double* th_coatings_keeper::external(const thex_rec& p, float t, int32_t date_init)
{
    return update(external_, 8, true, p.thex_alpha_init, p.thex_alpha_lim, p.thex_t99, t, date_init);
}

const double* th_coatings_keeper::body(const thbd_rec& p, float t, int32_t date_init)
{
    return update(body_, 3, false, p.thbd_alpha_init, p.thbd_alpha_lim, p.thbd_t99, t, date_init);
}

void step_th_ext_nodes(const double alpha[8], const double solar[8], const double ir[8], int32_t dt)
{
    // Nine-node radiative and conductive balance, explicit Euler with a 1 s sub-step:
    //   m c dT/dt = eps E + alpha S - eps sigma T^4 + couplings (per m2 for the surface nodes).
    const thex_rec& p = g_thex;

    // Per-call constants, every one set below. A node whose heat capacity (or, for the panels, area)
    // gives no finite inverse is held at its temperature.
    ext_node_consts c;
    const auto inverse = [](double cap) {
        const double inv = 1.0 / cap;
        return std::isfinite(inv) ? inv : 0.0;
    };
    const double eps0 = p.thex_epsilon[0];
    const double eps1 = p.thex_epsilon[1];
    double panel_elec = g_pow_state.pow_panel_power[0] / static_cast<double>(p.thex_panel_area);
    double inv_cap0 = inverse(static_cast<double>(p.thex_mass[0]) * p.thex_cspec[0]);
    if (!std::isfinite(panel_elec)) {
        panel_elec = 0.0;
        inv_cap0 = 0.0;
    }
    const double absorbed0 = eps0 * ir[0] + solar[0] * alpha[0] + solar[1] * alpha[1] + eps1 * ir[1];
    c.k0 = (absorbed0 - panel_elec) * inv_cap0;
    c.e0 = (eps0 * th_sigma + eps1 * th_sigma) * inv_cap0;
    const double* node = g_pow_state.th_node_temp;
    ext_node_temps start{node[0], node[8], {}};
    const double face_area = p.thex_body_face_area;
    const double inv_cap8 = inverse(static_cast<double>(p.thex_cspec[8]) * p.thex_mass[8]);
    const double inside_scale = face_area * inv_cap8;
    double cond_total = 0.0;
    double rad_total = 0.0;
    for (int f = 0; f < 6; ++f) {
        const int i = f + 2;
        const int k = f / 2;
        const int lane = f % 2;
        const double eps = p.thex_epsilon[i];
        const double inv_cap = inverse(static_cast<double>(p.thex_cspec[i]) * p.thex_mass[i]);
        const double cond = p.thex_cond[f];
        const double rad = p.thex_rad[f] * th_sigma;
        c.fa[k][lane] = (eps * ir[i] + solar[i] * alpha[i]) * inv_cap;
        c.fb[k][lane] = 1.0 - cond * inv_cap;
        c.fc[k][lane] = cond * inv_cap;
        c.fr[k][lane] = rad * inv_cap;
        c.fe[k][lane] = (eps * th_sigma + rad) * inv_cap;
        c.hc[k][lane] = cond * inside_scale;
        c.hr[k][lane] = rad * inside_scale;
        cond_total += cond;
        rad_total += rad;
        start.tf[k][lane] = node[i];
    }
    c.gb = 1.0 - cond_total * inside_scale;
    c.gk = g_pow_state.pow_diss_total * inv_cap8;
    c.gr = rad_total * inside_scale;

    // A temperature that is not finite stays so (its fourth power and every sum with it are not
    // finite either), so finite end temperatures mean that no update was held on the way: the run
    // without the test then gives the run with it. Otherwise the sub-steps are run again with the test.
    ext_node_temps t = start;
    run_ext_sub_steps<false>(c, t, dt);
    if (!all_finite(t)) {
        t = start;
        run_ext_sub_steps<true>(c, t, dt);
    }
    pow_state_rec& st = g_pow_state;
    st.th_node_temp[0] = t.t0;
    for (int f = 0; f < 6; ++f) {
        st.th_node_temp[f + 2] = t.tf[f / 2][f % 2];
    }
    st.th_node_temp[8] = t.t8;
    st.th_temp_internal = t.t8 - th_kelvin;
}

namespace {

// The fluxes of the six body faces (nodes 2..7: +X, +Y, -X, -Y, +Z, -Z at (0, 0), (0, pi/2), (0, pi),
// (0, 3 pi/2), (pi/2, 0), (-pi/2, 0)) into solar[2..7] and ir[2..7], then the nodes' step. The faces
// share their elevations' sines and cosines and their azimuths' cosines.
void step_with_face_fluxes(const double alpha[8], double solar[8], double ir[8], int32_t dt, const pow_flux_terms& terms)
{
    static const surface_elevation up = make_surface_elevation(half_pi);
    static const surface_elevation down = make_surface_elevation(-half_pi);
    const surface_elevation side{0.0, 1.0};  // sin 0, cos 0
    const surface_azimuth az0 = make_surface_azimuth(0.0);
    const surface_azimuth az90 = make_surface_azimuth(half_pi);
    const surface_azimuth& az180 = terms.panel_azimuth;
    const surface_azimuth az270 = make_surface_azimuth(three_half_pi);
    const surface_elevation* elevations[8] = {nullptr, nullptr, &side, &side, &side, &side, &up, &down};
    const surface_azimuth* azimuths[8] = {nullptr, nullptr, &az0, &az90, &az180, &az270, &az0, &az0};
    for (int k = 2; k < 8; ++k) {
        compute_pan_fluxes_absorbed_ir(*elevations[k], *azimuths[k], solar[k], ir[k], terms);
    }
    step_th_ext_nodes(alpha, solar, ir, dt);
}

}  // namespace

void update_th_ext_panels(const double& t, int32_t dt, double phi, const pow_flux_terms& terms)
{
    th_coatings_keeper coatings;
    const double* alpha = coatings.external(g_thex, static_cast<float>(t), g_thex.th_date_init);
    // Panel front (elevation pan_ext_angle, azimuth phi) and back (pan_ext_angle + pi, phi).
    const surface_elevation front = make_surface_elevation(g_pow_state.pan_ext_angle);
    const surface_elevation back = make_surface_elevation(g_pow_state.pan_ext_angle + pi);
    const surface_azimuth panel = phi == pi ? terms.panel_azimuth : make_surface_azimuth(phi);
    double solar[8];
    double ir[8];
    compute_pan_fluxes_absorbed_ir(front, panel, solar[0], ir[0], terms);
    compute_pan_fluxes_absorbed_ir(back, panel, solar[1], ir[1], terms);
    step_with_face_fluxes(alpha, solar, ir, dt, terms);
}

void update_th_ext_panels(const double alpha[8], int32_t dt, const pow_flux_terms& terms, const panel_sides& sides)
{
    double solar[8] = {sides.front_solar, sides.back_solar};
    double ir[8] = {sides.front_ir, sides.back_ir};
    step_with_face_fluxes(alpha, solar, ir, dt, terms);
}
