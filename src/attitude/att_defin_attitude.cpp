#include "attitude/att_defin_attitude.h"

#include "attitude/att_records.h"
#include "common/constants.h"

#include <cmath>

namespace {

// Passes of the pi/2 reduction done step by step; larger angles are reduced in one division.
constexpr double singular_loop_limit = 1e4 * half_pi;

void euler_rates(const double w[3], double s[6])
{
    double c[6];
    for (int k = 0; k < 6; ++k) c[k] = s[k];
    avoid_att_singular_angle(c[0]);
    avoid_att_singular_angle(c[1]);
    avoid_att_singular_angle(c[2]);
    const double sr = std::sin(c[0]), cr = std::cos(c[0]);
    s[3] = w[0] + std::tan(c[1]) * (sr * w[1] + cr * w[2]);
    s[4] = cr * w[1] - sr * w[2];
    s[5] = (sr * w[1] + cr * w[2]) / std::cos(c[1]);
}

}  // namespace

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

void avoid_att_singular_angle(double& angle)
{
    if (!std::isfinite(angle)) return;
    double r = angle;
    if (std::fabs(r) > singular_loop_limit) {
        r = std::fmod(r, half_pi);
    } else if (r >= 0.0) {
        while (r >= half_pi) r = r - half_pi;
    } else {
        while (r <= -half_pi) r = r + half_pi;
    }
    if (std::fabs(r) < 1e-12 && angle != 0.0) {
        angle = (angle > 0.0 ? 1.0 : -1.0) * (std::fabs(angle) - 1e-11);
    }
}

void compute_att_euler_rates(const double w[3], double s[6])
{
    // Kinematics of the 3-2-1 angles: phi' = p + tan theta (sin phi q + cos phi r),
    // theta' = cos phi q - sin phi r, psi' = (sin phi q + cos phi r) / cos theta.
    euler_rates(w, s);
}

void compute_att_euler_rates_2(const double w[3], double s[6])
{
    euler_rates(w, s);
}
