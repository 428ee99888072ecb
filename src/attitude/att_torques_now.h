#pragma once
// The four disturbance torques at the current simulation date.

// Brings the orbit, the Sun, the eclipse flag and the ground point to sim_date_current, then writes
// the aerodynamic, gravity-gradient, solar and magnetic torques and their sum ctot into g_att_torque.
void eval_att_torques_now();
