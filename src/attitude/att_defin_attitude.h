#pragma once
// Euler-angle kinematics of the attitude and the local-frame attitude angles of the simulation state as a
// quaternion. Euler-angle arrays hold (phi, theta, psi) in radians in that order.

// Rewrites the converted angles att_yd0_rad..att_yd2_rad, their sines and cosines, and att_quat_block
// from g_att_state.yd: elements 0..2 the rates yd(3), yd(4), yd(5), element 3 zero, elements 4..7 the
// unit quaternion (scalar, x, y, z) of roll yd(0) about x, then yaw yd(1) about z, then pitch yd(2)
// about y. yd is read in degrees (and degrees per second) and converted with the degree factor,
// whatever unit the caller left there; no result of the system reads these values.
void conv_att_euler_to_quaternion();

// Moves an angle lying on a multiple of pi/2 by 1e-11 toward 0 (in and out, rad).
void avoid_att_singular_angle(double& angle);
// Euler-angle rates s(3..5) [rad/s] from the body rates w(0..2) [rad/s] and the angles s(0..2) [rad].
void compute_att_euler_rates(const double w[3], double s[6]);
// Same operation as compute_att_euler_rates.
void compute_att_euler_rates_2(const double w[3], double s[6]);
