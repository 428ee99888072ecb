#pragma once
// Domains of the attitude model saved in the attitude project (att_rec): what the configuration
// fields accept and what a project may hold. The fields limit silently into these domains (or keep
// their value where they have no limiter).

#include "attitude/att_records.h"
#include "common/domain.h"

namespace att_dom {

inline constexpr num_domain body_dim = dom_range(0, true, 90, true);            // [m]
inline constexpr num_domain body_mass = dom_range(-100, true, 100, true);       // [kg]
inline constexpr num_domain body_inertia = dom_range(-100, true, 100, true);    // [kg m2], symmetric
inline constexpr num_domain boom_dist = dom_range(0, true, 500, true);          // [m] |att_boom_pos|
inline constexpr num_domain boom_mass = dom_range(0, true, 100, true);          // [kg]
inline constexpr num_domain dipole = dom_range(-10, true, 10, true);            // [A m2] torquer and residual
inline constexpr num_domain jet_torque = dom_range(-10, true, 10, true);        // [N m]
inline constexpr num_domain face_coef = dom_range(0, true, 10, true);           // [-]

// Fields without a limiter of their own, bounded where a satellite's parts stay physical.
inline constexpr num_domain rate_init = dom_range(-10, true, 10, true);         // [rad/s] some 570 deg/s
inline constexpr num_domain wheel_inertia = dom_range(0, true, 100, true);      // [kg m2]
inline constexpr num_domain wheel_rate = dom_range(-1000, true, 1000, true);    // [rad/s] some 9500 rpm
inline constexpr num_domain damp_mass = dom_range(0, true, 100, true);          // [kg]
inline constexpr num_domain damp_dist = dom_range(-500, true, 500, true);       // [m]
inline constexpr num_domain damp_c = dom_range(0, true, 1e6, true);             // [N s/m]
inline constexpr num_domain damp_k = dom_range(0, true, 1e6, true);             // [N/m]

// Values derived by the mass balance, within what the fields above can give:
// total mass from -100 to 100 + 3 x 100 + 2 x 3 x 100 kg; inertia terms within 1e8 kg m2
// (100 + 700 x 45^2 x 2 + 2 x 100 x 500^2 x 2 + 2 x 2 x 100 x 500^2 is about 1.5e8: bound 1e9);
// the actual dipole within 32768 x 10 + 10 A m2. The face centres are derived again on reading.
inline constexpr num_domain mass_total = dom_range(-100, true, 1000, true);
inline constexpr num_domain inertia_total = dom_range(-1e9, true, 1e9, true);
inline constexpr num_domain dip_actual = dom_range(-327690, true, 327690, true);
inline constexpr num_domain command = dom_whole(-32768, true, 32767, true);

}  // namespace att_dom

// True when every field of a lies in its domain, the body inertia is symmetric and the centre of
// mass (and its copy) lies within the box: |att_cm(i)| <= att_body_dims(i) / 2.
bool att_rec_in_domain(const att_rec& a);
