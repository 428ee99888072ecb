#pragma once
// The orbit at one date as the models' procedures ask for it: satellite, Sun and eclipse written to the
// orbit state, and the sub-satellite point. The ephemerides themselves (Kepler's ellipse, the Sun) are
// in orb_ephemeris.h, which this header brings along for the procedures' callers.
// Inertial frame: z along the Earth's pole, x toward the equinox of 1950 (directions of date are turned
// about the pole by the precession in right ascension since 1950). Lengths in km, dates as day counts,
// angles in radians.

#include "orbit/orb_date_env.h"
#include "orbit/orb_ephemeris.h"

// Sun, satellite and eclipse at date t: writes sun_pos, orb_pos, orb_vel, orb_mean_anomaly_now,
// orb_earth_dir, orb_sun_dir (g_orb_state) and env_eclipse (g_env_state). The elements of g_orb are
// read, never written.
void update_orb_sat_sun_eclipse(const double& t);

// Sub-satellite point of the inertial position (x, y, z) [km] at date t: longitude (-pi, pi] [rad],
// geodetic latitude [rad] and altitude above the WGS-84 ellipsoid [km].
void compute_orb_ground_point(const double& t, const double& x, const double& y, const double& z,
                              double& lon, double& lat, double& alt);
// The sub-satellite point of env's position at env's date into gp (longitude, latitude, altitude).
void compute_orb_ground_point(const orb_date_env& env, double gp[3]);
