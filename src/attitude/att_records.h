#pragma once
// Attitude model, pointing, attitude dynamics state, disturbance torques and control settings.
// Face order of every face table: 0 +X, 1 +Y, 2 +Z, 3 -X, 4 -Y, 5 -Z.
// Matrices are held in memory as [row][column]; the attitude project file stores them column-major.

#include <cstdint>

// Attitude model saved in the attitude project.
struct att_rec {
    double att_inertia_body[3][3] = {};   // [kg m2] inertia tensor of the central body about its centre of mass, body frame
    double att_body_dims[3] = {};         // [m] body dimensions along X, Y, Z
    double att_mass_body = 0.0;           // [kg] mass of the central body
    double att_cm[3] = {};                // [m] centre of mass relative to the box centre, body frame
    double att_boom_pos[3] = {};          // [m] gravity-gradient boom signed tip distance per axis
    double att_boom_mass[3] = {};         // [kg] gravity-gradient boom tip mass per axis
    double att_rate_init[6] = {};         // [rad/s] 0..2 initial body rates about X, Y, Z; 3..5 unused (0)
    double att_dip_actual[3] = {};        // [A m2] actual magnetic dipole, body frame
    double att_dip_res[3] = {};           // [A m2] residual magnetic dipole, body frame
    double att_dip_mtq[3] = {};           // [A m2] magnetic torquer dipole per axis
    int16_t att_mtq_cmd[3] = {};          // [-] magnetic torquer command multiplier per axis
    double att_jet_torque[3] = {};        // [N m] jet torque about X, Y, Z
    int16_t att_cmd_unused[3] = {};       // [-] per-axis word carried by the project file
    double att_wheel_inertia[3] = {};     // [kg m2] reaction wheel inertia per axis
    double att_wheel_rate[3] = {};        // [rad/s] configured reaction wheel rate per axis
    double att_damp_mass[3] = {};         // [kg] damper mass per axis
    double att_damp_dist[3] = {};         // [m] damper arm per axis
    double att_damp_c[3] = {};            // [N s/m] damper damping coefficient per axis
    double att_damp_k[3] = {};            // [N/m] damper stiffness per axis
    double att_mass_total = 0.0;          // [kg] total mass
    double att_cm_copy[3] = {};           // [m] copy of the centre of mass made by the mass balance
    double att_inertia_total[3][3] = {};  // [kg m2] total inertia tensor, body frame
    double att_face_pos[6][3] = {};       // [m] face centre relative to the centre of mass, [face][axis], body frame
    double att_face_sigma_n[6] = {};      // [-] aerodynamic normal coefficient per face
    double att_face_sigma_t[6] = {};      // [-] aerodynamic tangential coefficient per face
    double att_face_cr[6] = {};           // [-] light reflection coefficient per face
    double att_face_cd[6] = {};           // [-] light diffusion coefficient per face
};

// Pointing set in the orbit window and the current angles left by the power environment step.
struct att_point_rec {
    double att_roll_deg = 0.0;            // [deg] roll about X relative to the local orbital frame
    double att_pitch_deg = 0.0;           // [deg] pitch about Y relative to the local orbital frame
    double att_yaw0_deg = 0.0;            // [deg] yaw about Z at the simulation start
    double att_spin_rate = 0.0;           // [rev/min] spin rate turning the yaw
    double att_iner_angles[9] = {};       // [rad] 0 roll, 1 pitch, 2 yaw relative to the inertial frame; 3..8 unused
    double att_orb_angles[6] = {};        // [rad] 0 roll, 1 yaw, 2 pitch relative to the local orbital frame; 3..5 unused
    int16_t att_sun_face = 0;             // [-] face to point at the Sun: 1 +X .. 6 -Z, 0 none
    int16_t att_ref_local = 0;            // [bool, true = -1] frame option: local orbital, else inertial
    double att_yaw_cur_deg = 0.0;         // [deg] yaw of the body at the date of the last power environment step
    double att_pitch_cur_deg = 0.0;       // [deg] pitch at that date
    double att_roll_cur_deg = 0.0;        // [deg] roll at that date
};

// Attitude dynamics state.
struct att_state_rec {
    double omega[6] = {};                 // [rad/s] 0..2 body rates vs inertial, body frame; [rad/s2] 3..5 their derivatives
    double yi[6] = {};                    // [rad] 0 roll, 1 pitch, 2 yaw vs inertial (yaw-pitch-roll); [rad/s] 3..5 their rates
    double yd[6] = {};                    // [rad or deg] 0 roll, 1 yaw, 2 pitch vs local orbital; [rad/s] 3 roll, 4 pitch, 5 yaw rates
    double att_damp_pos[3] = {};          // [m] damper mass displacement from rest
    double att_damp_vel[3] = {};          // [m/s] damper mass velocity
    double att_damp_acc[3] = {};          // [m/s2] damper mass acceleration of the last step
    double att_wheel_rate_ref[3] = {};    // [rad/s] wheel rate vs inertial
    double om[3] = {};                    // [rad/s] wheel rate vs body
    double att_wheel_acc_rel[3] = {};     // [rad/s2] wheel acceleration vs body
    double att_quat_block[8] = {};        // [rad/s] 0..2 converted yd rates, 3 zero; [-] 4..7 quaternion scalar, x, y, z
    double att_yd0_rad = 0.0;             // [rad] yd(0) converted for the quaternion
    double att_yd1_rad = 0.0;             // [rad] yd(1) converted for the quaternion
    double att_yd2_rad = 0.0;             // [rad] yd(2) converted for the quaternion
    double att_cos_yd0 = 0.0;             // [-] cos(att_yd0_rad)
    double att_sin_yd0 = 0.0;             // [-] sin(att_yd0_rad)
    double att_cos_yd1 = 0.0;             // [-] cos(att_yd1_rad)
    double att_sin_yd1 = 0.0;             // [-] sin(att_yd1_rad)
    double att_cos_yd2 = 0.0;             // [-] cos(att_yd2_rad)
    double att_sin_yd2 = 0.0;             // [-] sin(att_yd2_rad)
    int16_t att_sim_flag = 0;             // [-] simulation phase flag, 3 after the initialisation
    double att_face_normal[6][3] = {};    // [-] outward unit normal, [face][axis], body frame
};

// The four disturbance torques of the last evaluation.
struct att_torque_rec {
    double att_torque_mag[3] = {};        // [N m] magnetic torque, body frame
    double att_torque_aero[3] = {};       // [N m] aerodynamic torque, body frame
    double att_torque_grav[3] = {};       // [N m] gravity-gradient torque, body frame
    double att_torque_srp[3] = {};        // [N m] solar radiation pressure torque, body frame
    double ctot[3] = {};                  // [N m] sum of the four torques, body frame
    double att_field_ecef[3] = {};        // [T] geomagnetic field, Earth-fixed frame
};

// Attitude control settings (stored only).
struct att_ctl_rec {
    double att_setpoint[3] = {};          // [deg] set-points: 0 pitch, 1 roll, 2 yaw
    double att_ctl_gain[3] = {};          // [-] control gain per axis
    double att_ctl_tconst[3] = {};        // [s] control time constant per axis
    double att_kwheel_sat_speed[3] = {};  // [rpm] kinetic wheel saturation speed per axis
    double att_kwheel_inertia[3] = {};    // [kg m2] kinetic wheel inertia per axis
};

extern att_rec g_att;
extern att_point_rec g_att_point;
extern att_state_rec g_att_state;
extern att_torque_rec g_att_torque;
extern att_ctl_rec g_att_ctl;
