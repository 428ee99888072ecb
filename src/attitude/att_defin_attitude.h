#pragma once
// Local-frame attitude angles of the simulation state as a quaternion.

// Rewrites the converted angles att_yd0_rad..att_yd2_rad, their sines and cosines, and att_quat_block
// from g_att_state.yd: elements 0..2 the rates yd(3), yd(4), yd(5), element 3 zero, elements 4..7 the
// unit quaternion (scalar, x, y, z) of roll yd(0) about x, then yaw yd(1) about z, then pitch yd(2)
// about y. yd is read in degrees (and degrees per second) and converted with the degree factor,
// whatever unit the caller left there; no result of the system reads these values.
void conv_att_euler_to_quaternion();
