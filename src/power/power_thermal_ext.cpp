#include "power/power_thermal_ext.h"

#include "common/constants.h"
#include "power/power_env.h"
#include "power/power_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Per-call constants of the nine-node balance that are not per face.
struct ext_node_consts {
    double absorbed0;    // [W/m2] panel: absorbed Sun and Earth infrared, both faces
    double emission0;    // [W/(m2 K4)] panel: eps sigma, both faces
    double inv_cap0;     // [m2 K/J] panel: 1 / (mass per area x specific heat)
    double panel_elec;   // [W/m2] panel: electrical output per m2
    double inside_loss;  // [m2 K/J] inside node: -face area / heat capacity
    double inside_gain;  // [K/s] inside node: dissipation / heat capacity
    double cond_sum;     // [W/(m2 K)] sum of the face <-> inside conductive couplings
    double rad_sum;      // [W/(m2 K4)] sum of the face <-> inside radiative couplings
};

// Temperature changes of one 1 s explicit Euler sub-step of the nine nodes (rate[1] unused): each
// node gains (absorbed - eps sigma T^4 + couplings to the inside node) / heat capacity.
inline void ext_node_rates(const ext_node_consts& c, const double absorbed[8], const double emission[8],
                           const double inv_cap[9], const double cond[8], const double rad[8], const double t[9],
                           double rate[9])
{
    const double t8 = t[8];
    const double t8_4 = th_pow4(t8);

    // Both faces of the panel at the one panel temperature; its electrical output leaves as work.
    rate[0] = (c.absorbed0 - c.emission0 * th_pow4(t[0]) - c.panel_elec) * c.inv_cap0;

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
    const double links = (c.cond_sum * t8 - face_cond) + (c.rad_sum * t8_4 - face_rad);
    rate[8] = links * c.inside_loss + c.inside_gain;
}

// Explicit Euler sub-steps of the nine nodes, each node held for a sub-step whose update gives no
// finite temperature.
void run_ext_nodes_checked(const ext_node_consts& c, const double absorbed[8], const double emission[8],
                           const double inv_cap[9], const double cond[8], const double rad[8], double t[9],
                           int32_t dt)
{
    for (int32_t s = 0; s < dt; ++s) {
        double rate[9];
        ext_node_rates(c, absorbed, emission, inv_cap, cond, rad, t, rate);
        th_apply_rate(t[0], rate[0]);
#pragma GCC unroll 8
        for (int i = 2; i <= 8; ++i) {
            th_apply_rate(t[i], rate[i]);
        }
    }
}

#if defined(__SSE2__)
// Sub-steps without the per-node test, faces in pairs: lanes (2, 3), (4, 5), (6, 7), every lane
// through the operations of the scalar balance. The face sums start from 0.0; when the first
// radiative term cannot be -0 (its factor has no sign bit and T^4 is never -0), 0.0 + term is the term
// itself and the addition is left out (rad_first_plain).
template <bool rad_first_plain>
void run_ext_nodes_pairs(const ext_node_consts& c, const double absorbed[8], const double emission[8],
                         const double inv_cap[9], const double cond[8], const double rad[8], double t[9],
                         int32_t dt)
{
    __m128d tf[3], ab[3], em[3], ic[3], cd[3], rd[3];
    for (int k = 0; k < 3; ++k) {
        const int i = 2 + 2 * k;
        tf[k] = _mm_loadu_pd(t + i);
        ab[k] = _mm_loadu_pd(absorbed + i);
        em[k] = _mm_loadu_pd(emission + i);
        ic[k] = _mm_loadu_pd(inv_cap + i);
        cd[k] = _mm_loadu_pd(cond + i);
        rd[k] = _mm_loadu_pd(rad + i);
    }
    double t0 = t[0];
    double t8 = t[8];
    for (int32_t s = 0; s < dt; ++s) {
        const double t8_4 = th_pow4(t8);
        const double rate0 = (c.absorbed0 - c.emission0 * th_pow4(t0) - c.panel_elec) * c.inv_cap0;

        const __m128d v8 = _mm_set1_pd(t8);
        const __m128d v8_4 = _mm_set1_pd(t8_4);
        __m128d fc[3], fr[3];
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            const __m128d ti = tf[k];
            const __m128d ti_2 = _mm_mul_pd(ti, ti);
            const __m128d ti_4 = _mm_mul_pd(ti_2, ti_2);
            const __m128d link = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(v8, ti), cd[k]),
                                            _mm_mul_pd(rd[k], _mm_sub_pd(v8_4, ti_4)));
            const __m128d rate =
                _mm_mul_pd(_mm_add_pd(_mm_sub_pd(ab[k], _mm_mul_pd(em[k], ti_4)), link), ic[k]);
            fc[k] = _mm_mul_pd(cd[k], ti);
            fr[k] = _mm_mul_pd(rd[k], ti_4);
            tf[k] = _mm_add_pd(ti, rate);
        }
        double face_cond = 0.0;
        double face_rad;
        if constexpr (rad_first_plain) {
            face_rad = _mm_cvtsd_f64(fr[0]);
        } else {
            face_rad = 0.0;
            face_rad += _mm_cvtsd_f64(fr[0]);
        }
        face_cond += _mm_cvtsd_f64(fc[0]);
        face_cond += _mm_cvtsd_f64(_mm_unpackhi_pd(fc[0], fc[0]));
        face_rad += _mm_cvtsd_f64(_mm_unpackhi_pd(fr[0], fr[0]));
#pragma GCC unroll 2
        for (int k = 1; k < 3; ++k) {
            face_cond += _mm_cvtsd_f64(fc[k]);
            face_cond += _mm_cvtsd_f64(_mm_unpackhi_pd(fc[k], fc[k]));
            face_rad += _mm_cvtsd_f64(fr[k]);
            face_rad += _mm_cvtsd_f64(_mm_unpackhi_pd(fr[k], fr[k]));
        }
        const double links = (c.cond_sum * t8 - face_cond) + (c.rad_sum * t8_4 - face_rad);
        const double rate8 = links * c.inside_loss + c.inside_gain;
        t0 += rate0;
        t8 += rate8;
    }
    t[0] = t0;
    t[8] = t8;
    for (int k = 0; k < 3; ++k) {
        _mm_storeu_pd(t + 2 + 2 * k, tf[k]);
    }
}
#endif

// The same sub-steps without the per-node test. A temperature that is not finite stays so (inf + x
// and NaN + x are never finite), so finite end temperatures mean that no update of the checked run
// would have been refused: the two runs then agree bit for bit. Returns false otherwise.
bool run_ext_nodes_unchecked(const ext_node_consts& c, const double absorbed[8], const double emission[8],
                             const double inv_cap[9], const double cond[8], const double rad[8], double t[9],
                             int32_t dt)
{
#if defined(__SSE2__)
    if (!std::signbit(rad[2])) {
        run_ext_nodes_pairs<true>(c, absorbed, emission, inv_cap, cond, rad, t, dt);
    } else {
        run_ext_nodes_pairs<false>(c, absorbed, emission, inv_cap, cond, rad, t, dt);
    }
#else
    for (int32_t s = 0; s < dt; ++s) {
        double rate[9];
        ext_node_rates(c, absorbed, emission, inv_cap, cond, rad, t, rate);
        t[0] += rate[0];
        for (int i = 2; i <= 8; ++i) {
            t[i] += rate[i];
        }
    }
#endif
    bool finite = std::isfinite(t[0]);
    for (int i = 2; i <= 8; ++i) {
        finite = finite && std::isfinite(t[i]);
    }
    return finite;
}

}  // namespace

namespace {

// Parameters of the ageing law of one coating; valid is false where the law cannot be evaluated.
struct aging_law {
    double a0;     // [-] initial absorptivity
    double a_lim;  // [-] limit absorptivity
    double r;      // [-] a0 / a_lim
    double k;      // [1/h] exponent rate -ln(100 (1 - r)) / t99
    bool valid;
};

aging_law make_aging_law(float a0, float a_lim, int32_t t99)
{
    aging_law w{};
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

double eval_aging_law(const aging_law& w, float t)
{
    if (!w.valid) {
        return w.a0;
    }
    const double hours = (static_cast<double>(t) - g_thex.th_date_init) * 24.0;
    const double a = w.a_lim * (1.0 - (1.0 - w.r) * std::exp(w.k * hours));
    return std::isfinite(a) ? a : w.a0;
}

}  // namespace

double compute_th_absorptivity_aging(float t, float a0, float a_lim, int32_t t99)
{
    // Coating ageing: exponential drift from a0 to a_lim, 99 % of the way after t99 hours.
    return eval_aging_law(make_aging_law(a0, a_lim, t99), t);
}

double th_absorptivity_memo::get(float t, float a0, float a_lim, int32_t t99)
{
    const int32_t date_init = g_thex.th_date_init;
    const bool same_law = formed_ && std::bit_cast<uint32_t>(a0) == std::bit_cast<uint32_t>(a0_) &&
                          std::bit_cast<uint32_t>(a_lim) == std::bit_cast<uint32_t>(a_lim_) && t99 == t99_;
    if (same_law && std::bit_cast<uint32_t>(t) == std::bit_cast<uint32_t>(t_) && date_init == date_init_) {
        return value_;
    }
    if (!same_law) {
        const aging_law w = make_aging_law(a0, a_lim, t99);
        r_ = w.r;
        k_ = w.k;
        valid_ = w.valid;
        a0_ = a0;
        a_lim_ = a_lim;
        t99_ = t99;
        formed_ = true;
    }
    const aging_law w{static_cast<double>(a0), static_cast<double>(a_lim), r_, k_, valid_};
    value_ = eval_aging_law(w, t);
    t_ = t;
    date_init_ = date_init;
    return value_;
}

void compute_th_surface_fluxes(double theta, double phi, double& solar, double& ir)
{
    compute_pan_fluxes_absorbed_ir(theta, phi, solar, ir);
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
    const ext_node_consts c{absorbed[0], emission[0], inv_cap[0], panel_elec, inside_loss, inside_gain, cond_sum,
                            rad_sum};
    if (!run_ext_nodes_unchecked(c, absorbed, emission, inv_cap, cond, rad, t, dt)) {
        // Some node left the finite range on the way: the sub-steps are run again from the start with
        // the node held wherever its update has no value.
        std::copy(g_pow_state.th_node_temp, g_pow_state.th_node_temp + 9, t);
        run_ext_nodes_checked(c, absorbed, emission, inv_cap, cond, rad, t, dt);
    }
    g_pow_state.th_node_temp[0] = t[0];
    std::copy(t + 2, t + 9, g_pow_state.th_node_temp + 2);
    g_pow_state.th_temp_internal = t[8] - th_kelvin;
}

void update_th_ext_panels(const double& t, int32_t dt, double phi)
{
    const thex_rec& p = g_thex;
    static th_absorptivity_memo aging[8];
    double alpha[8];
    const float tf = static_cast<float>(t);
    for (int k = 0; k < 8; ++k) {
        alpha[k] = aging[k].get(tf, p.thex_alpha_init[k], p.thex_alpha_lim[k], p.thex_t99[k]);
    }

    // Surface normals (elevation, azimuth): panel front and back, then the faces of nodes 2..7.
    const double angle = g_pow_state.pan_ext_angle;
    const double elev[8] = {angle, angle + pi, 0.0, 0.0, 0.0, 0.0, pi / 2.0, -pi / 2.0};
    const double azim[8] = {phi, phi, 0.0, pi / 2.0, pi, 3.0 * pi / 2.0, 0.0, 0.0};
    double solar[8];
    double ir[8];
    compute_pan_fluxes_absorbed_ir_n(8, elev, azim, solar, ir);
    step_th_ext_nodes(alpha, solar, ir, dt);
}
