#pragma once
// Where the two bodies the model follows stand at a day count: the satellite on its Kepler ellipse
// (Kepler's equation, the epoch, the node referred to 1950, position and velocity on the perifocal
// axes) and the Sun by a low-precision ephemeris.
// Inertial frame: z along the Earth's pole, x toward the equinox of 1950. Lengths in km, velocities in
// km/s, dates as day counts (days since 1950-01-01 00:00), angles in radians unless a name says degrees.
//
// Elements that do not describe an ellipse (|e| >= 1, a <= 0 or a value that is not finite) are not
// propagated: the position, velocity and current mean anomaly keep the values of the last propagation.

#include <cstdint>

// Gravitational parameter of the Earth used by the orbit model [km3/s2].
constexpr double orb_mu_earth = 398601.3;

// The elements a [km] and e describe a closed orbit the model can propagate (finite, a > 0, |e| < 1).
bool is_ellipse(const double& a, const double& e);

// Day count of the epoch: 1 January of the four-digit year plus day0, the days elapsed since.
double compute_orb_epoch_day_count(const int16_t& year, const double& day0);

// Node [deg] of the orbit whose node at the epoch of g_orb (orb_epoch_year, orb_epoch_day) is raan,
// referred to 1950: turned back by 12.81161661111 deg per 365250 days of precession, kept in [0, 360).
double compute_orb_node_1950_deg(const double& raan);

// Propagates the elements to date t: writes orb_mean_anomaly_now, orb_pos and orb_vel.
// a [km], e; i, argp, raan, m0 in degrees, converted to radians in place; day0 the days elapsed in the
// epoch year since 1 January 00:00; year the four-digit epoch year.
void propagate_orb_to_date(const double& t, const double& a, const double& e, double& i, double& argp,
                           double& raan, double& m0, const double& day0, const int16_t& year);

// Sun position at date t into g_orb_state.sun_pos [km, inertial].
void compute_sun_position(const double& t);
// The same into sun [km, inertial].
void compute_sun_position_at(const double& t, double sun[3]);

// Eccentric anomaly [rad] of Kepler's equation E - e sin E = m (m in rad); m itself for e < 1e-11 or
// when m is a multiple of pi. At most ten Newton steps.
double solve_kepler(const double& m, const double& e);

// Perifocal axes P (toward perigee) and Q (90 degrees ahead) of node raan, perigee argp and
// inclination i [rad], inertial frame.
void compute_orb_perifocal_axes(const double& raan, const double& argp, const double& i, double p[3], double q[3]);

// Position [km] and velocity [km/s] at the mean anomaly m [rad] on the perifocal axes p, q of an
// ellipse (a km, e); m is reduced in place to [0, 2 pi). False, with pos and vel untouched, when they
// are not finite.
bool compute_orb_posvel_on_axes(const double& a, const double& e, const double p[3], const double q[3], double& m,
                                double pos[3], double vel[3]);

// Position and velocity from the elements (a km; i, argp, raan, m rad) into orb_pos and orb_vel;
// m is reduced in place to [0, 2 pi).
void conv_orb_elements_to_posvel(const double& a, const double& e, const double& i, const double& argp,
                                 const double& raan, double& m);
