#pragma once
// Domains of the orbit elements (orb_rec): what the orbit window's fields accept and what an orbit
// file may hold.

#include "common/domain.h"
#include "orbit/orb_records.h"

namespace orb_dom {

inline constexpr num_domain inclination = dom_range(-180, true, 180, true);  // [deg]
inline constexpr num_domain angle = dom_range(0, true, 360, true);           // [deg] node, perigee, anomaly
// An orbit stays closed: the eccentricity stays below 1.
inline constexpr num_domain eccentricity = dom_range(0, true, 1, false);
inline constexpr num_domain epoch_year = dom_whole(0, true, 9999, true);
inline constexpr num_domain epoch_day = dom_range(0, true, 366, true);         // [day of year]
// The orbit's size, typed as a semi-major axis or as a mean motion (two views of one quantity): one
// domain, given on the axis; the mean motion's bounds are the mean motions of its ends as
// orb_mean_motion_from_semi_major_axis gives them (300000 km: about 0.0528 rev/day, 3200 km: about
// 47.96 rev/day), so that either field's value gives the other one inside its own domain.
inline constexpr num_domain semi_major_axis = dom_range(3200, true, 300000, true);  // [km]
inline constexpr num_domain mean_motion = dom_range(0.052834955676719739, true, 47.959899242236446, true);  // [rev/day]

}  // namespace orb_dom

// True when every element of orb lies in its domain (the reserved values need only be finite).
bool orb_rec_in_domain(const orb_rec& orb);
