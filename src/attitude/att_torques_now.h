#pragma once
// The four disturbance torques at the current simulation date.

#include "orbit/orb_date_env.h"
#include "orbit/orb_projection.h"

// Brings the orbit, the Sun, the eclipse flag and the ground point to sim_date_current, then writes
// the aerodynamic, gravity-gradient, solar and magnetic torques and their sum ctot into g_att_torque.
// A data file of the atmosphere that the evaluation needs and cannot use is noted as the data fault
// (atm_data_fault, att_atmosphere.h); the aerodynamic torque is then 0.
void eval_att_torques_now();
// The same for a driver that keeps its orbit frame from step to step.
void eval_att_torques_now(orb_frame_keeper& frame);
// What a driver of many evaluations keeps besides its orbit frame: the turn to the body while the
// pointing angles stay, the calendar while the day does.
struct att_eval_keeper {
    att_to_body_keeper body;
    orb_calendar_keeper calendar;
};
// The same for a driver that keeps them from step to step.
void eval_att_torques_now(orb_frame_keeper& frame, att_eval_keeper& kept);
// The same at the date's environment env with the orbit frame f, computed by the step's driver.
void eval_att_torques_now(const orb_date_env& env, const orb_frame& f);
// The same with the turn to the body for the current pointing angles, formed by the driver.
void eval_att_torques_now(const orb_date_env& env, const orb_frame& f, const att_to_body_rot& body);
