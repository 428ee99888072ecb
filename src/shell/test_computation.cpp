#include "shell/test_computation.h"

#include "attitude/att_couples.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"

void support_menu_test_computation()
{
    const double t = 18262.0;
    update_orb_sat_sun_eclipse(t);
    double* pos = g_orb_state.orb_pos;
    double* gp = g_orb_state.orb_ground_point;
    compute_orb_ground_point(t, pos[0], pos[1], pos[2], gp[0], gp[1], gp[2]);
    double torque[3] = {};
    compute_att_magnetic_torque(t, torque);
}
