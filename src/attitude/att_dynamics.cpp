/*
 * Advances the body rates and the three damper masses by one step. solve_att_motion reads the
 * configuration g_att and the state g_att_state, builds the coupled matrices A and B of body,
 * wheels and dampers, drops the equations of dampers without mass and solves the rest by LU.
 * integrate_att_step writes the total torque into g_att_torque, refreshes the actual dipole,
 * solves, then updates rates and dampers before the kinematics advance. The torque must come first
 * because the solve reads g_att_torque.ctot.
 */
#include "attitude/att_dynamics.h"

#include "attitude/att_couples.h"
#include "attitude/att_defin_attitude.h"
#include "attitude/att_kinematics.h"
#include "attitude/att_records.h"
#include "common/matrices.h"
#include "orbit/orb_date_env.h"
#include "orbit/orb_ephemeris.h"

#include <cmath>
#include <vector>

namespace {

// Row of the equations that belongs to damper k.
constexpr int damper_row[3] = {5, 3, 4};

// Mass below or at this value: the damper is left out of the equations.
constexpr double damper_mass_min = 1e-21;  // [kg]

}  // namespace

// Euler's rotational equations of the body with its wheels, coupled with the equations of the three
// damper masses moving along their axes (Newton's law in the rotating body frame, the centre of mass
// moving with the masses): A u = F - B y - B6, u = (dwx/dt, dwy/dt, dwz/dt, a_0, a_1, a_2).
int16_t solve_att_motion(const double torque[3], const double jet[3], double omega_dot[3], double damp_acc[3])
{
    const att_state_rec& st = g_att_state;
    double m[3], d[3], c[3], s[3], x[3], v[3], mu[3], jw[3], ww[3], e[3];
    const double mass = g_att.att_mass_total;
    // A non-positive or non-finite total mass gives inv_m = 0. The centre-of-mass coupling terms
    // then vanish and mu equals the damper mass.
    const double inv_m = (mass > 0.0 && std::isfinite(mass)) ? 1.0 / mass : 0.0;  // [1/kg]
    bool present[3];
    for (int k = 0; k < 3; ++k) {
        // A NaN mass compares false, so that damper is absent, and m = 0 keeps it out of the body
        // rows that remain.
        present[k] = g_att.att_damp_mass[k] > damper_mass_min;
        m[k] = std::isfinite(g_att.att_damp_mass[k]) ? g_att.att_damp_mass[k] : 0.0;
        d[k] = g_att.att_damp_dist[k];
        c[k] = g_att.att_damp_c[k];
        s[k] = g_att.att_damp_k[k];
        x[k] = st.att_damp_pos[k];
        v[k] = st.att_damp_vel[k];
        // Reduced mass m - m^2 / M: m = 2 kg, M = 100 kg gives 2 - 4 / 100 = 1.96 kg.
        mu[k] = m[k] - m[k] * m[k] * inv_m;
        jw[k] = g_att.att_wheel_inertia[k];
        ww[k] = st.om[k];
        e[k] = st.att_wheel_acc_rel[k];
    }
    const double ixx = g_att.att_inertia_total[0][0];
    const double iyy = g_att.att_inertia_total[1][1];
    const double izz = g_att.att_inertia_total[2][2];
    const double ixy = g_att.att_inertia_total[0][1];
    const double ixz = g_att.att_inertia_total[0][2];
    const double iyz = g_att.att_inertia_total[1][2];
    const double wx = st.omega[0];
    const double wy = st.omega[1];
    const double wz = st.omega[2];

    double a[6][6] = {};
    a[0][0] = ixx + mu[0] * x[0] * x[0] + mu[2] * x[2] * x[2];
    a[0][1] = -ixy - d[1] * m[1] * x[1] + m[1] * m[2] * x[1] * x[2] * inv_m;
    a[0][2] = -ixz - d[0] * m[0] * x[0] + m[0] * m[1] * x[0] * x[1] * inv_m;
    a[0][3] = -m[0] * m[2] * x[2] * inv_m;
    a[0][5] = -d[2] * m[2] + m[0] * m[2] * x[0] * inv_m;
    a[1][0] = a[0][1];
    a[1][1] = iyy + mu[0] * x[0] * x[0] + mu[1] * x[1] * x[1];
    a[1][2] = -iyz - d[2] * m[2] * x[2] + m[0] * m[2] * x[0] * x[2] * inv_m;
    a[1][3] = -d[0] * m[0] + m[0] * m[1] * x[1] * inv_m;
    a[1][4] = -m[0] * m[1] * x[0] * inv_m;
    a[2][0] = a[0][2];
    a[2][1] = a[1][2];
    a[2][2] = izz + mu[1] * x[1] * x[1] + mu[2] * x[2] * x[2];
    a[2][4] = -d[1] * m[1] + m[1] * m[2] * x[2] * inv_m;
    a[2][5] = -m[1] * m[2] * x[1] * inv_m;
    // Damper k's row is damper_row[k] and its acceleration column is 3 + k. So mu[0] sits at
    // a[5][3], mu[1] at a[3][4] and mu[2] at a[4][5].
    a[3][1] = d[2] * m[2] + mu[0] * x[0];
    a[3][2] = -d[1] * m[1] - mu[2] * x[2];
    a[3][4] = mu[1];
    a[4][0] = -d[2] * m[2] - mu[0] * x[0];
    a[4][2] = d[0] * m[0] + mu[1] * x[1];
    a[4][5] = mu[2];
    a[5][0] = d[1] * m[1] + mu[2] * x[2];
    a[5][1] = -d[0] * m[0] - mu[1] * x[1];
    a[5][3] = mu[0];

    // Coupling with the damper velocities (columns 0..2) and the wheel accelerations (3..5), then the
    // remainder column 6.
    double b[6][7] = {};
    // Columns 0..2 multiply the damper velocities and columns 3..5 the relative wheel
    // accelerations. A wheel therefore enters only its own axis row, as jw times acceleration.
    b[0][0] = 2 * m[0] * x[0] * wx - 2 * m[0] * m[0] * x[0] * wx * inv_m;
    b[0][1] = -2 * d[1] * m[1] * wy + 2 * m[0] * m[1] * x[0] * wz * inv_m + 2 * m[1] * m[2] * x[2] * wy * inv_m;
    b[0][2] = m[2] * x[2] * wx - 2 * m[2] * m[2] * x[2] * wx * inv_m;
    b[0][3] = jw[0];
    b[1][0] = m[0] * x[0] * wy - 2 * m[0] * m[0] * x[0] * wy * inv_m;
    b[1][1] = m[1] * x[1] * wy - 2 * m[1] * m[1] * x[1] * wy * inv_m;
    b[1][2] = -2 * d[2] * m[2] * wz + 2 * m[0] * m[2] * x[0] * wz * inv_m + 2 * m[1] * m[2] * x[1] * wx * inv_m;
    b[1][4] = jw[1];
    b[2][0] = -2 * d[0] * m[0] * wx + 2 * m[0] * m[1] * x[1] * wx * inv_m + 2 * m[0] * m[2] * x[2] * wy * inv_m;
    b[2][1] = m[1] * x[1] * wz - 2 * m[1] * m[1] * x[1] * wz * inv_m;
    b[2][2] = m[2] * x[2] * wz - 2 * m[2] * m[2] * x[2] * wz * inv_m;
    b[2][5] = jw[2];
    // In the damper rows the damping c[k] lands in velocity column k, for example c[1] in row 3,
    // following damper_row.
    b[3][0] = 2 * mu[0] * wy;
    b[3][1] = c[1];
    b[3][2] = -2 * mu[2] * wz;
    b[4][0] = -2 * mu[0] * wx;
    b[4][1] = 2 * mu[1] * wz;
    b[4][2] = c[2];
    b[5][0] = c[0];
    b[5][1] = -2 * mu[1] * wy;
    b[5][2] = 2 * mu[2] * wx;

    // Gyroscopic terms w x H with H = A3 w + h (body and wheel angular momentum).
    const double w[3] = {wx, wy, wz};
    double h[3];
    for (int i = 0; i < 3; ++i) {
        // The momentum uses only the 3x3 inertia block of A, which includes the damper-position
        // terms, plus the wheel momentum jw * om.
        h[i] = a[i][0] * w[0] + a[i][1] * w[1] + a[i][2] * w[2] + jw[i] * ww[i];
    }
    b[0][6] = wy * h[2] - wz * h[1];
    b[1][6] = wz * h[0] - wx * h[2];
    b[2][6] = wx * h[1] - wy * h[0];
    // Spring force s * x plus the centripetal terms of the rotating frame, for the damper of this
    // row.
    b[3][6] = s[1] * x[1] - (d[0] * m[0] + mu[1] * x[1]) * (wy * wy + wz * wz) + d[1] * m[1] * wx * wy +
              d[2] * m[2] * wx * wz + mu[0] * x[0] * wx * wz + mu[2] * x[2] * wx * wy;
    b[4][6] = s[2] * x[2] - (d[1] * m[1] + mu[2] * x[2]) * (wx * wx + wz * wz) + d[0] * m[0] * wx * wy +
              d[2] * m[2] * wy * wz + mu[0] * x[0] * wy * wz + mu[1] * x[1] * wx * wy;
    b[5][6] = s[0] * x[0] - (d[2] * m[2] + mu[0] * x[0]) * (wx * wx + wy * wy) + d[0] * m[0] * wx * wz +
              d[1] * m[1] * wy * wz + mu[1] * x[1] * wx * wz + mu[2] * x[2] * wy * wz;

    // The jet torque is subtracted from the disturbance torque. The damper rows have no external
    // force.
    const double f[6] = {torque[0] - jet[0], torque[1] - jet[1], torque[2] - jet[2], 0.0, 0.0, 0.0};
    const double y[6] = {v[0], v[1], v[2], e[0], e[1], e[2]};
    double rhs[6];
    for (int i = 0; i < 6; ++i) {
        double by = 0.0;
        for (int j = 0; j < 6; ++j) {
            by += b[i][j] * y[j];
        }
        rhs[i] = f[i] - by - b[i][6];
    }

    // Reduced system: rows 0..2 and the rows of the present dampers, columns 0..2 and theirs.
    std::vector<int> rows = {0, 1, 2};
    std::vector<int> cols = {0, 1, 2};
    // Rows are taken in row order and columns in damper order. With dampers 0 and 1 this gives
    // rows {0,1,2,3,5} against columns {0,1,2,3,4}.
    for (int r = 3; r < 6; ++r) {
        for (int k = 0; k < 3; ++k) {
            if (present[k] && damper_row[k] == r) {
                rows.push_back(r);
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (present[k]) {
            cols.push_back(3 + k);
        }
    }
    const std::size_t n = rows.size();
    std::vector<std::vector<double>> ar(n, std::vector<double>(n));
    std::vector<double> br(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            ar[i][j] = a[rows[i]][cols[j]];
        }
        br[i] = rhs[rows[i]];
    }
    std::vector<double> u;
    // On failure -1 is returned before omega_dot and damp_acc are written, so the caller's arrays
    // keep their values.
    if (mat_solve_lu(ar, br, u) != 0 || u.size() != n) {
        return -1;
    }
    for (double value : u) {
        if (!std::isfinite(value)) {
            return -1;
        }
    }
    for (int i = 0; i < 3; ++i) {
        omega_dot[i] = u[i];
    }
    for (int k = 0; k < 3; ++k) {
        damp_acc[k] = 0.0;
    }
    for (std::size_t j = 3; j < n; ++j) {
        // u follows the column order, so cols[j] - 3 recovers the damper index. Absent dampers
        // keep acceleration 0.
        damp_acc[cols[j] - 3] = u[j];
    }
    return 0;
}

// Explicit (Euler) step of the body rates and of the dampers; the damper positions take the
// constant-acceleration update with the advanced velocity.
void integrate_att_step(const double& dt, const double& date)
{
    // The Sun position is computed for date before the held environment and the orbit frame are
    // formed from it.
    compute_sun_position(date);
    integrate_att_step(dt, held_orb_date_env(date), make_orb_frame());
}

void integrate_att_step(const double& dt, const orb_date_env& env, const orb_frame& f)
{
    att_state_rec& st = g_att_state;
    conv_att_euler_to_quaternion();
    compute_att_total_torque(env, f);
    for (int k = 0; k < 3; ++k) {
        // The command is a whole number scaled by the torquer dipole per axis: command 100 with
        // 0.01 A m2 and residual 0.002 gives 1.002 A m2.
        g_att.att_dip_actual[k] = static_cast<double>(g_att.att_mtq_cmd[k]) * g_att.att_dip_mtq[k] + g_att.att_dip_res[k];
    }
    double jet[3];
    for (int k = 0; k < 3; ++k) {
        jet[k] = g_att.att_jet_torque[k];
    }
    double omega_dot[3];
    double damp_acc[3];
    // When the solve fails, the step returns with rates, dampers and angles unchanged.
    if (solve_att_motion(g_att_torque.ctot, jet, omega_dot, damp_acc) != 0) {
        return;
    }
    for (int k = 0; k < 3; ++k) {
        // omega holds the rates in elements 0..2 and their derivatives in 3..5.
        st.omega[3 + k] = omega_dot[k];
        st.att_damp_acc[k] = damp_acc[k];
    }
    for (int k = 0; k < 3; ++k) {
        // Explicit Euler: a rate of 0.01 rad/s with 0.001 rad/s2 over dt = 2 s becomes 0.012
        // rad/s.
        st.omega[k] = st.omega[k] + st.omega[3 + k] * dt;
    }
    for (int k = 0; k < 3; ++k) {
        st.att_damp_vel[k] = st.att_damp_vel[k] + st.att_damp_acc[k] * dt;
    }
    for (int k = 0; k < 3; ++k) {
        // The velocity is already advanced, so starting from rest with a = 1 and dt = 1 gives v =
        // 1 and x = 1 + 0.5 = 1.5.
        st.att_damp_pos[k] = st.att_damp_pos[k] + st.att_damp_vel[k] * dt + 0.5 * st.att_damp_acc[k] * dt * dt;
    }
    // The kinematics run after the rate update, so the angles advance with the new rates.
    advance_att_kinematics(dt, env.t, f);
}
