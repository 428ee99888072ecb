#pragma once
// Disturbance torques on the body.

// Gauss coefficients of the geomagnetic field model at date jj [nT], index k = n (n + 1) / 2 + m for
// degree n = 1..6 and order m = 0..n (index 0 unused, 0): value + rate * t, t = jj / 365 - 45 years.
void compute_att_geomag_coefficients(const double& jj, double g[28], double h[28]);

// Geomagnetic field [T, Earth-fixed frame] at date jj, geocentric distance r [km], east longitude lon
// [rad] and geodetic latitude lat [rad]. Zero when r is not a positive distance.
void compute_att_geomag_field(const double& jj, const double& r, const double& lon, const double& lat,
                              double b_ecef[3]);

// Magnetic torque [N m, body frame] of the dipole att_dip_actual in the geomagnetic field at the ground
// point orb_ground_point and distance |orb_pos| left by the last orbit computation. Rewrites
// att_dip_actual = att_mtq_cmd * att_dip_mtq + att_dip_res and att_field_ecef.
void compute_att_magnetic_torque(const double& jj, double torque[3]);
