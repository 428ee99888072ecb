#pragma once
// Attitude equations of motion: a rigid body carrying three spring-mass dampers and three free
// reaction wheels, advanced by one explicit step.

#include <cstdint>

struct orb_date_env;
struct orb_frame;

// Solves the equations of motion at the current state of g_att_state for the body-rate derivatives
// omega_dot [rad/s2, body frame] and the damper accelerations damp_acc [m/s2] (0 for an absent
// damper), given the disturbance torque sum torque [N m, body frame] and the jet torques jet
// [N m, body frame]. A damper takes part when its mass exceeds 1e-21 kg. Returns 0 when solved,
// -1 when the reduced system is singular or its solution is not finite (outputs then untouched).
int16_t solve_att_motion(const double torque[3], const double jet[3], double omega_dot[3], double damp_acc[3]);

// One step of dt seconds starting at the day count date: torques at the start of the step, actual
// dipole, solve, body rates and dampers, then the kinematics that close the step. A singular system
// ends the step after the torque and dipole refresh, leaving the motion state unchanged.
void integrate_att_step(const double& dt, const double& date);
// The same with the environment env of the step's start date, applied to the orbit state with its
// ground point, and the orbit frame f, both formed by the step's driver.
void integrate_att_step(const double& dt, const orb_date_env& env, const orb_frame& f);
