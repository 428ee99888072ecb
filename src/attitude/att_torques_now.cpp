#include "attitude/att_torques_now.h"

#include "attitude/att_couples.h"
#include "attitude/att_records.h"
#include "common/sim_control.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"

void eval_att_torques_now()
{
    const double jj = g_sim_control.sim_date_current;
    update_orb_sat_sun_eclipse(jj);
    double* p = g_orb_state.orb_pos;
    double* gp = g_orb_state.orb_ground_point;
    compute_orb_ground_point(jj, p[0], p[1], p[2], gp[0], gp[1], gp[2]);

    att_torque_rec& t = g_att_torque;
    t.ctot[0] = t.ctot[1] = t.ctot[2] = 0.0;
    const att_body_frame frame = prepare_att_body_frame();
    compute_att_aero_torque(jj, frame, t.att_torque_aero);
    compute_att_gravity_torque(frame, t.att_torque_grav);
    compute_att_solar_torque(jj, frame, t.att_torque_srp);
    compute_att_magnetic_torque(jj, frame, t.att_torque_mag);
    for (int k = 0; k < 3; ++k) {
        t.ctot[k] = ((t.att_torque_aero[k] + t.att_torque_mag[k]) + t.att_torque_srp[k]) + t.att_torque_grav[k];
    }
}
