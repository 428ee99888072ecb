#pragma once
// Orbit elements (mean elements of a two-line set) and the orbit state at the last computed date.
// Frames: inertial = Earth's pole along z, x toward the equinox of 1950.

#include <cstdint>

struct orb_rec {
    char orb_name[24] = {};             // [text] 24-byte name slot of the orbit file, NUL-filled unless read from a file
    double orb_inclination = 0.0;       // [deg] inclination
    double orb_raan = 0.0;              // [deg] right ascension of the ascending node at the epoch
    double orb_eccentricity = 0.0;      // [-] eccentricity
    double orb_arg_perigee = 0.0;       // [deg] argument of perigee
    double orb_mean_anomaly = 0.0;      // [deg] mean anomaly at the epoch
    double orb_mean_motion = 0.0;       // [rev/day] mean motion
    int16_t orb_epoch_year = 0;         // [year] epoch year, four digits
    double orb_epoch_day = 0.0;         // [day of year] epoch day with fraction, 1.0 = 1 January 00:00
    double orb_semi_major_axis = 0.0;   // [km] semi-major axis
    double orb_reserved[3] = {};        // [-] reserved values carried by the orbit file
};

struct orb_state_rec {
    double sun_pos[3] = {};             // [km] Sun position from the Earth's centre, inertial frame
    double orb_pos[3] = {};             // [km] satellite position, inertial frame
    double orb_vel[3] = {};             // [km/s] satellite velocity, inertial frame
    double orb_mean_anomaly_now = 0.0;  // [rad] mean anomaly at the date of the last propagation, [0, 2 pi]
    double orb_earth_dir[3] = {};       // [-] unit vector satellite -> Earth's centre, inertial frame
    double orb_sun_dir[3] = {};         // [-] unit vector satellite -> Sun, inertial frame
    double orb_ground_point[3] = {};    // [rad, rad, km] longitude (-pi, pi], geodetic latitude, altitude above WGS-84
};

extern orb_rec g_orb;
extern orb_state_rec g_orb_state;
