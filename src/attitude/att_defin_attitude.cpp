#include "attitude/att_defin_attitude.h"

#include "attitude/att_records.h"
#include "common/constants.h"

#include <cmath>

// Quaternion of the rotation sequence x (roll a0), z (yaw a1), y (pitch a2):
// q = qx(a0) * qz(a1) * qy(a2), each qk(a) = (cos a/2, sin a/2 along axis k).
void conv_att_euler_to_quaternion()
{
    att_state_rec& st = g_att_state;

    st.att_yd1_rad = st.yd[1] * deg_to_rad;
    st.att_yd0_rad = st.yd[0] * deg_to_rad;
    st.att_yd2_rad = st.yd[2] * deg_to_rad;
    const double a0 = st.att_yd0_rad;
    const double a1 = st.att_yd1_rad;
    const double a2 = st.att_yd2_rad;

    st.att_cos_yd1 = std::cos(a1);
    st.att_sin_yd1 = std::sin(a1);
    st.att_cos_yd0 = std::cos(a0);
    st.att_sin_yd0 = std::sin(a0);
    st.att_cos_yd2 = std::cos(a2);
    st.att_sin_yd2 = std::sin(a2);

    st.att_quat_block[2] = st.yd[5] * deg_to_rad;
    st.att_quat_block[0] = st.yd[3] * deg_to_rad;
    st.att_quat_block[1] = st.yd[4] * deg_to_rad;
    st.att_quat_block[3] = 0.0;

    const double c0 = std::cos(a0 / 2), s0 = std::sin(a0 / 2);
    const double c1 = std::cos(a1 / 2), s1 = std::sin(a1 / 2);
    const double c2 = std::cos(a2 / 2), s2 = std::sin(a2 / 2);
    st.att_quat_block[5] = s0 * c1 * c2 - c0 * s1 * s2;
    st.att_quat_block[7] = c0 * s1 * c2 + s0 * c1 * s2;
    st.att_quat_block[6] = c0 * c1 * s2 - s0 * s1 * c2;
    st.att_quat_block[4] = c0 * c1 * c2 + s0 * s1 * s2;
}
