#pragma once
// Domains of the orbit elements (orb_rec): the ranges the orbit window's fields limit a value into
// and what an orbit file may hold.

#include "common/domain.h"
#include "orbit/orb_records.h"

namespace orb_dom {

inline constexpr num_domain inclination = dom_range(-180, true, 180, true);  // [deg]
inline constexpr num_domain angle = dom_range(0, true, 360, true);           // [deg] node, perigee, anomaly
// An orbit stays closed: the eccentricity stays below 1.
inline constexpr num_domain eccentricity = dom_range(0, true, 1, false);
inline constexpr num_domain mean_motion_field = dom_range(0.1, true, 18, true);  // [rev/day] typed
inline constexpr num_domain epoch_year = dom_whole(0, true, 9999, true);
inline constexpr num_domain epoch_day = dom_range(0, true, 366, true);         // [day of year]
inline constexpr num_domain semi_major_axis = dom_range(3200, true, 300000, true);  // [km]
// The mean motion a file may hold: the typed range and the one derived from the semi-major axis
// field (about 0.0528 rev/day at 300000 km, 48.0 rev/day at 3200 km).
inline constexpr num_domain mean_motion = dom_range(0.05, true, 50, true);

}  // namespace orb_dom

// True when every element of orb lies in its domain (the reserved values need only be finite).
bool orb_rec_in_domain(const orb_rec& orb);
