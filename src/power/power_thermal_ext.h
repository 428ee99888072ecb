#pragma once
// Lumped thermal model of the external-panel configuration (nine nodes in th_node_temp:
// 0 the two panels, 2..7 the body faces +X, +Y, -X, -Y, +Z, -Z, 8 the inside; node 1 unused)
// and the ageing law of the coatings' solar absorptivity, shared with the body-mounted models.

#include <cmath>
#include <cstdint>

#include "power/power_env.h"

// Stefan-Boltzmann constant used by every thermal node [W/(m2 K4)].
constexpr double th_sigma = 5.67e-08;
// Offset between kelvin and degrees Celsius [K].
constexpr double th_kelvin = 273.15;

// Fourth power of a temperature, for the radiative terms.
inline double th_pow4(double t)
{
    const double t2 = t * t;
    return t2 * t2;
}

// Solar absorptivity of a coating at date t [day count] that drifts from a0 (at th_date_init)
// towards a_lim, covering 99 % of the drift in t99 hours:
//   a(t) = a_lim (1 - (1 - a0/a_lim) exp(k 24 (t - th_date_init))),  k = -ln(100 (1 - a0/a_lim)) / t99.
// Parameters for which the law cannot be evaluated (a_lim = 0, t99 = 0, a0 / a_lim >= 1) and a
// result that overflows give a0: the coating keeps its initial absorptivity. Other values, negative
// ones included, follow the law.
double compute_th_absorptivity_aging(float t, float a0, float a_lim, int32_t t99);

// The law of one coating formed from its parameters, and its value at the date t [day count] for the
// start of the ageing date_init [whole day count]: compute_th_absorptivity_aging in two parts.
struct th_aging_law {
    double a0;     // [-] initial absorptivity
    double a_lim;  // [-] limit absorptivity
    double r;      // [-] a0 / a_lim
    double k;      // [1/h] exponent rate -ln(100 (1 - r)) / t99
    bool valid;    // false where the law cannot be evaluated (the coating keeps a0)
};
th_aging_law make_th_aging_law(float a0, float a_lim, int32_t t99);
double eval_th_aging_law(const th_aging_law& w, float t, int32_t date_init);

struct thex_rec;
struct thbd_rec;
// The coatings' absorptivities a run's driver keeps. The laws depend on the coatings' parameters only,
// and a date is taken in single precision, so that successive steps of a minute or so often age the
// coatings to the same date: the laws are formed again when a parameter differs from those they were
// formed from, the absorptivities again when the laws, the date or th_date_init differ (all compared by
// value, the sign of a zero included).
class th_coatings_keeper {
public:
    // The eight surfaces of the external-panel model (thex_rec p) at the date t, with the start of the
    // ageing date_init: compute_th_absorptivity_aging of each.
    const double* external(const thex_rec& p, float t, int32_t date_init);
    // The three outer groups of the body-mounted models (thbd_rec p).
    const double* body(const thbd_rec& p, float t, int32_t date_init);

private:
    struct kept {
        float a0[8] = {}, a_lim[8] = {};  // [-] parameters the laws were formed from
        int32_t t99[8] = {};              // [h]
        th_aging_law law[8] = {};
        int same[8] = {};                 // first coating of the same parameters (whose value is shared)
        bool laws_formed = false;
        float t = 0.0f;                   // [day count] date of the absorptivities
        int32_t date_init = 0;            // [whole day count] start of the ageing they were taken with
        double alpha[8] = {};             // [-] absorptivities at t
        bool alpha_formed = false;
    };
    // share: coatings of equal parameters take the first one's value (the external model's rule).
    static const double* update(kept& k, int n, bool share, const float a0[], const float a_lim[],
                                const int32_t t99[], float t, int32_t date_init);
    kept external_;
    kept body_;
};

// Heat balance of the nine nodes over dt seconds, by explicit Euler in one-second sub-steps, with
// the absorptivities alpha and the absorbed solar (direct + albedo) and Earth infrared fluxes of the
// eight surfaces held constant [W/m2]. Surfaces: 0 panel front, 1 panel back, 2..7 the faces of
// nodes 2..7. Reads thex_rec, pow_panel_power(0) and pow_diss_total; writes th_node_temp(0, 2..8)
// and th_temp_internal. A node whose rate cannot be computed (zero heat capacity or area) keeps its
// temperature for that sub-step.
void step_th_ext_nodes(const double alpha[8], const double solar[8], const double ir[8], int32_t dt);

// One thermal step of the external-panel configuration at date t [day count] over dt [s]; phi is
// the azimuth of the panel normal [rad]. Ages the eight coatings, takes the fluxes at the panel
// angle and the face normals from the current environment with the step's flux terms, then calls
// step_th_ext_nodes.
void update_th_ext_panels(const double& t, int32_t dt, double phi,
                          const pow_flux_terms& terms = current_pow_flux_terms());
// The same at the panel normal's azimuth pi with the eight absorptivities alpha at the step's date and
// the panels' two sides at their present angle (the step's driver forms them once for the pointing, the
// array power and the thermal model).
void update_th_ext_panels(const double alpha[8], int32_t dt, const pow_flux_terms& terms, const panel_sides& sides);
