/*
 * Evaluates the disturbance torques through a chain of overloads. Each shorter form builds what it
 * lacks (the orbit frame, the date's environment, the turn to the body from the current yaw, pitch
 * and roll) and passes it on to the full form. The full form applies the environment to the shared
 * state, updates the ground point, then writes the four torques and their sum into g_att_torque.
 */
#include "attitude/att_torques_now.h"

#include "attitude/att_couples.h"
#include "attitude/att_records.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"

void eval_att_torques_now()
{
    const orb_frame f = make_orb_frame();
    eval_att_torques_now(compute_orb_clock_env(f), f);
}

void eval_att_torques_now(orb_frame_keeper& frame)
{
    const orb_frame& f = frame.current();
    eval_att_torques_now(compute_orb_clock_env(f), f);
}

void eval_att_torques_now(orb_frame_keeper& frame, att_eval_keeper& kept)
{
    const orb_frame& f = frame.current();
    // The calendar used for the environment and the turn to the body both come from the driver's
    // keeper, not rebuilt here.
    eval_att_torques_now(compute_orb_clock_env(f, orb_env_terms::all, kept.calendar), f,
                         kept.body.current(g_att_point.att_yaw_cur_deg, g_att_point.att_pitch_cur_deg,
                                           g_att_point.att_roll_cur_deg));
}

void eval_att_torques_now(const orb_date_env& env, const orb_frame& f)
{
    eval_att_torques_now(env, f, prepare_att_to_body(g_att_point.att_yaw_cur_deg, g_att_point.att_pitch_cur_deg,
                                                     g_att_point.att_roll_cur_deg));
}

void eval_att_torques_now(const orb_date_env& env, const orb_frame& f, const att_to_body_rot& body)
{
    apply_orb_date_env(env);
    compute_orb_ground_point(env, g_orb_state.orb_ground_point);

    att_torque_rec& t = g_att_torque;
    t.ctot[0] = t.ctot[1] = t.ctot[2] = 0.0;
    const att_body_frame frame = prepare_att_body_frame(f.plane, body);
    compute_att_aero_torque(env, frame, t.att_torque_aero);
    compute_att_gravity_torque(frame, t.att_torque_grav);
    compute_att_solar_torque(env, frame, t.att_torque_srp);
    compute_att_magnetic_torque(env, frame, t.att_torque_mag);
    for (int k = 0; k < 3; ++k) {
        // The sum keeps this grouping; floating-point addition is not associative, so regrouping
        // the terms can change the last bits of ctot.
        t.ctot[k] = ((t.att_torque_aero[k] + t.att_torque_mag[k]) + t.att_torque_srp[k]) + t.att_torque_grav[k];
    }
}
