#include "attitude/att_global.h"

#include "attitude/att_defin_attitude.h"
#include "attitude/att_records.h"

void compute_att_face_centers()
{
    for (int f = 0; f < 6; ++f) {
        for (int a = 0; a < 3; ++a) {
            g_att.att_face_pos[f][a] = -g_att.att_cm[a];
        }
    }
    // Faces 0..2 are +X, +Y, +Z; faces 3..5 are -X, -Y, -Z.
    for (int a = 0; a < 3; ++a) {
        g_att.att_face_pos[a][a] += g_att.att_body_dims[a] / 2;
        g_att.att_face_pos[a + 3][a] -= g_att.att_body_dims[a] / 2;
    }
}

void init_att_sim_state()
{
    att_state_rec& st = g_att_state;

    st.att_sim_flag = 3;
    for (int i = 0; i < 6; ++i) {
        st.omega[i] = g_att.att_rate_init[i];
    }

    // Inertial attitude (roll, pitch, yaw) and its rates from the body rates.
    for (int i = 0; i < 3; ++i) {
        st.yi[i] = g_att_point.att_iner_angles[i];
    }
    compute_att_euler_rates(st.omega, st.yi);

    // Local-frame attitude: yd holds roll, yaw, pitch, while the rate procedure wants roll, pitch, yaw.
    for (int i = 0; i < 3; ++i) {
        st.yd[i] = g_att_point.att_orb_angles[i];
    }
    double t[6] = {st.yd[0], st.yd[2], st.yd[1], st.yd[3], st.yd[4], st.yd[5]};
    compute_att_euler_rates_2(st.omega, t);
    st.yd[0] = t[0];
    st.yd[2] = t[1];
    st.yd[1] = t[2];
    st.yd[3] = t[3];
    st.yd[4] = t[4];
    st.yd[5] = t[5];

    conv_att_euler_to_quaternion();

    for (int k = 0; k < 3; ++k) {
        st.att_wheel_rate_ref[k] = g_att.att_wheel_rate[k];
    }
    for (int k = 0; k < 3; ++k) {
        st.om[k] = st.att_wheel_rate_ref[k] - st.omega[k];
    }
    for (int k = 0; k < 3; ++k) {
        st.att_wheel_acc_rel[k] = -st.omega[3 + k];
    }
    for (int k = 0; k < 3; ++k) {
        st.att_damp_pos[k] = 0.0;
        st.att_damp_vel[k] = 0.0;
        st.att_damp_acc[k] = 0.0;
    }
    for (int k = 0; k < 3; ++k) {
        g_att.att_mtq_cmd[k] = 0;
        g_att.att_cmd_unused[k] = 0;
    }
    for (int k = 0; k < 3; ++k) {
        g_att.att_dip_actual[k] = g_att.att_dip_res[k];
    }
}
