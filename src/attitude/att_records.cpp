/*
 * Storage of the five shared attitude records, default-initialised at startup.
 */
#include "attitude/att_records.h"

att_rec g_att;
att_point_rec g_att_point;
att_state_rec g_att_state;
att_torque_rec g_att_torque;
att_ctl_rec g_att_ctl;
