#pragma once
// Attitude kinematics of the simulation step: inertial Euler angles, their continuity across the
// +-pi seam, wheel states and the local-frame angles and rates.

// Inertial angle reduction into (-pi, pi] [rad].
double reduce_att_iner_angle(const double& y);
// Local-frame angle reduction into [-pi, pi] [rad]; -pi stays -pi.
double reduce_att_local_angle(const double& y);
// Of the nine quarter-turn shifts of y (from +2 pi down to -2 pi) [rad], the one nearest prev [rad];
// the first of equal distances wins.
double choose_att_nearest_angle(const double& y, const double& prev);
// Rate [rad/s] of an angle going from old_angle to new_angle [rad] in dt [s], taking the short way
// across the +-pi seam.
double compute_att_seam_rate(const double& new_angle, const double& old_angle, const double& dt);

// Second half of the attitude step of dt seconds started at the day count date, after the body rates
// and the dampers have been advanced: inertial angles and rates, wheel states, orbit state at the end
// of the step, local-frame angles and rates, quaternion block.
void advance_att_kinematics(const double& dt, const double& date);
// The same with the orbit frame f of the elements kept by the step's driver.
struct orb_frame;
void advance_att_kinematics(const double& dt, const double& date, const orb_frame& f);
