#include "attitude/att_kinematics.h"

#include "attitude/att_defin_attitude.h"
#include "attitude/att_records.h"
#include "common/constants.h"
#include "common/math_angles.h"
#include "orbit/orb_date_env.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"

#include <cmath>

namespace {

// An angle change above this between two steps, with a change of sign, is a crossing of the +-pi seam.
constexpr double seam_jump = 5.2359877;  // [rad]

double sgn(const double& y)
{
    return y > 0.0 ? 1.0 : (y < 0.0 ? -1.0 : 0.0);
}

// Whole turns removed with the sign kept: Sgn(y) (|y| mod 2 pi).
double remove_turns(const double& y)
{
    return sgn(y) * math_modulo(std::fabs(y), two_pi);
}

}  // namespace

double reduce_att_iner_angle(const double& y)
{
    double r = remove_turns(y);
    if (r > pi) {
        r = r - two_pi;
    }
    if (!(r > -pi)) {
        r = r + two_pi;
    }
    return r;
}

double reduce_att_local_angle(const double& y)
{
    double r = remove_turns(y);
    if (r > pi) {
        r = r - two_pi;
    }
    if (r < -pi) {
        r = r + two_pi;
    }
    return r;
}

double choose_att_nearest_angle(const double& y, const double& prev)
{
    const double cand[9] = {y + pi + pi, y + pi + half_pi, y + pi, half_pi + y, y,
                            y - half_pi, y - pi,           y - pi - half_pi, y - pi - pi};
    double best = two_pi;
    double choice = y;
    for (double cj : cand) {
        const double dist = std::fabs(cj - prev);
        if (dist < best) {
            best = dist;
            choice = cj;
        }
    }
    return choice;
}

double compute_att_seam_rate(const double& new_angle, const double& old_angle, const double& dt)
{
    if (dt == 0.0) {
        return 0.0;
    }
    double old_a = old_angle;
    if (std::fabs(new_angle - old_a) > seam_jump && sgn(new_angle) != sgn(old_a)) {
        old_a = old_a - 2 * sgn(old_a) * pi;
    }
    return (new_angle - old_a) / dt;
}

// Euler-angle kinematics: the inertial angles advance with their rates, are kept in (-pi, pi] and next
// to their previous values; the local-frame angles come from the inertial ones at the orbit position of
// the end of the step, the branch chosen to continue the predicted pitch, and their rates are finite
// differences over the step.
void advance_att_kinematics(const double& dt, const double& date)
{
    advance_att_kinematics(dt, date, make_orb_frame());
}

void advance_att_kinematics(const double& dt, const double& date, const orb_frame& f)
{
    att_state_rec& st = g_att_state;
    double prev[3];
    for (int k = 0; k < 3; ++k) {
        prev[k] = st.yi[k];
    }
    for (int k = 0; k < 3; ++k) {
        st.yi[k] = st.yi[k] + st.yi[3 + k] * dt;
    }
    for (int k = 0; k < 3; ++k) {
        st.yi[k] = reduce_att_iner_angle(st.yi[k]);
    }
    for (int k = 0; k < 3; ++k) {
        st.yi[k] = choose_att_nearest_angle(st.yi[k], prev[k]);
    }
    for (int k = 0; k < 3; ++k) {
        st.yi[k] = reduce_att_iner_angle(st.yi[k]);
    }
    compute_att_euler_rates(st.omega, st.yi);
    for (int k = 0; k < 3; ++k) {
        st.om[k] = st.att_wheel_rate_ref[k] - st.omega[k];
        st.att_wheel_acc_rel[k] = -st.omega[3 + k];
    }

    // The orbit state at the end of the step, through the driver's frame.
    const double t = dt / seconds_per_day + date;
    orb_date_env end;
    compute_orb_date_env(t, f, end);
    apply_orb_date_env(end);
    compute_orb_ground_point(end, g_orb_state.orb_ground_point);

    // Local-frame sets (roll, pitch, yaw) of the same attitude; pitches p, pi - p and -pi - p.
    double sol[3][3];
    const double ang[3] = {st.yi[0], st.yi[1], st.yi[2]};
    conv_att_iner_to_local_angles(ang, sol[0], sol[1]);
    sol[2][0] = sol[1][0];
    sol[2][1] = sol[1][1] - two_pi;
    sol[2][2] = sol[1][2];

    double old[3];
    for (int k = 0; k < 3; ++k) {
        old[k] = st.yd[k];
    }
    for (int n = 0; n < 3; ++n) {
        const double p = st.yd[2] + st.yd[4] * dt;
        double dist[3];
        for (int j = 0; j < 3; ++j) {
            dist[j] = std::fabs(p - sol[j][1]);
        }
        if (dist[n] <= dist[(n + 1) % 3] && dist[n] <= dist[(n + 2) % 3]) {
            st.yd[0] = sol[n][0];
            st.yd[2] = sol[n][1];
            st.yd[1] = sol[n][2];
        }
    }
    st.yd[0] = reduce_att_local_angle(st.yd[0]);
    st.yd[2] = reduce_att_local_angle(st.yd[2]);
    st.yd[1] = reduce_att_local_angle(st.yd[1]);

    // A zero step gives no rate: the previous local rates stay.
    if (dt != 0.0) {
        st.yd[3] = compute_att_seam_rate(st.yd[0], old[0], dt);
        st.yd[4] = compute_att_seam_rate(st.yd[2], old[2], dt);
        st.yd[5] = compute_att_seam_rate(st.yd[1], old[1], dt);
    }
    conv_att_euler_to_quaternion();
}
