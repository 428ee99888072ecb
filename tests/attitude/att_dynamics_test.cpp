// Attitude equations of motion, explicit step and Euler-angle kinematics.
#include "attitude/att_dynamics.h"
#include "attitude/att_global.h"
#include "attitude/att_kinematics.h"
#include "attitude/att_records.h"
#include "common/sim_control.h"
#include "model/model_defaults.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double k_pi = 3.14159265358979;

class AttDynamics : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_model_defaults();
        for (int k = 0; k < 3; ++k) {
            g_att.att_damp_mass[k] = 0.0;
            g_att.att_damp_dist[k] = 0.0;
            g_att.att_damp_c[k] = 0.0;
            g_att.att_damp_k[k] = 0.0;
            g_att.att_wheel_inertia[k] = 0.0;
            g_att_state.att_damp_pos[k] = 0.0;
            g_att_state.att_damp_vel[k] = 0.0;
            g_att_state.om[k] = 0.0;
            g_att_state.att_wheel_acc_rel[k] = 0.0;
        }
        set_inertia(10.0, 20.0, 30.0);
        g_att.att_mass_total = 100.0;
    }

    static void set_inertia(double ixx, double iyy, double izz)
    {
        const double diag[3] = {ixx, iyy, izz};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                g_att.att_inertia_total[i][j] = (i == j) ? diag[i] : 0.0;
            }
        }
    }

    static void set_rates(double wx, double wy, double wz)
    {
        g_att_state.omega[0] = wx;
        g_att_state.omega[1] = wy;
        g_att_state.omega[2] = wz;
    }

    // A body on which no disturbance acts: isotropic inertia (no gravity gradient), no dipole, no
    // surface (no aerodynamic or radiation torque).
    static void make_undisturbed(double inertia)
    {
        set_inertia(inertia, inertia, inertia);
        for (int k = 0; k < 3; ++k) {
            g_att.att_dip_res[k] = 0.0;
            g_att.att_dip_mtq[k] = 0.0;
            g_att.att_body_dims[k] = 0.0;
            g_att.att_jet_torque[k] = 0.0;
        }
        for (int f = 0; f < 6; ++f) {
            g_att.att_face_cr[f] = 0.0;
            g_att.att_face_cd[f] = 0.0;
            g_att.att_face_sigma_n[f] = 0.0;
            g_att.att_face_sigma_t[f] = 0.0;
        }
        compute_att_face_centers();
    }
};

struct rigid_case {
    const char* name;
    double w[3];         // [rad/s] body rates
    double torque[3];    // [N m] disturbance torque sum
    double jet[3];       // [N m] jet torque
    double expected[3];  // [rad/s2] body-rate derivatives
};

TEST_F(AttDynamics, RigidBodyWithoutDampersFollowsEulerEquations)
{
    // Euler's equations for principal inertia (10, 20, 30) kg m2:
    //   Ixx dwx = (Iyy - Izz) wy wz + Tx - Gx, and cyclic.
    // w = (0.1, 0, 0.2): dwy = (30 - 10) 0.02 / 20 = 0.02.
    // w = (0.1, 0.2, 0.3): dwx = -10 0.06 / 10 = -0.06, dwy = 20 0.03 / 20 = 0.03, dwz = -10 0.02 / 30.
    // At rest, 1 N m about x: +1 / 10 as disturbance, -1 / 10 as jet.
    const rigid_case cases[] = {
        {"torque-free spin", {0.1, 0.0, 0.2}, {0, 0, 0}, {0, 0, 0}, {0.0, 0.02, 0.0}},
        {"torque-free tumble", {0.1, 0.2, 0.3}, {0, 0, 0}, {0, 0, 0}, {-0.06, 0.03, -0.2 / 30.0}},
        {"disturbance about x", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0.1, 0.0, 0.0}},
        {"jet about x", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {-0.1, 0.0, 0.0}},
        {"both about z", {0, 0, 0}, {0, 0, 3}, {0, 0, 1.5}, {0.0, 0.0, 0.05}},
    };
    for (const auto& c : cases) {
        set_rates(c.w[0], c.w[1], c.w[2]);
        double dw[3] = {7, 7, 7};
        double acc[3] = {7, 7, 7};
        ASSERT_EQ(solve_att_motion(c.torque, c.jet, dw, acc), 0) << c.name;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(dw[k], c.expected[k], 1e-15) << c.name << " axis " << k;
            EXPECT_EQ(acc[k], 0.0) << c.name << " damper " << k;
        }
    }
}

TEST_F(AttDynamics, WheelMomentumGivesGyroscopicTorqueAndNothingAtRest)
{
    // Wheel about x: J = 0.01 kg m2 at W = 100 rad/s, h = (1, 0, 0) N m s.
    // Body at rest: w x (I w + h) = 0, no derivative.
    // w = (0, 0.1, 0): Izz dwz = -(w x h)_z = -(0 - 0.1 * 1) = 0.1, dwz = 0.1 / 30; I w is along w.
    g_att.att_wheel_inertia[0] = 0.01;
    g_att_state.om[0] = 100.0;
    const double zero[3] = {0, 0, 0};
    double dw[3];
    double acc[3];
    set_rates(0, 0, 0);
    ASSERT_EQ(solve_att_motion(zero, zero, dw, acc), 0);
    EXPECT_EQ(dw[0], 0.0);
    EXPECT_EQ(dw[1], 0.0);
    EXPECT_EQ(dw[2], 0.0);
    set_rates(0, 0.1, 0);
    ASSERT_EQ(solve_att_motion(zero, zero, dw, acc), 0);
    EXPECT_NEAR(dw[0], 0.0, 1e-16);
    EXPECT_NEAR(dw[1], 0.0, 1e-16);
    EXPECT_NEAR(dw[2], 0.1 / 30.0, 1e-16);
}

TEST_F(AttDynamics, DamperMassesMoveAsReducedMassOscillators)
{
    // Arms and displacements zero, body at rest: each present damper obeys mu a = -c v - s x with the
    // reduced mass mu = m - m^2 / M, the body unmoved. M = 100 kg.
    // Damper 0: m = 10, mu = 10 - 1 = 9, c = 4.5, v = 2: a = -9 / 9 = -1.
    // Damper 2: m = 20, mu = 20 - 4 = 16, c = 8, v = 1: a = -8 / 16 = -0.5.
    // Damper 1 absent (mass 0) with a velocity left over: its acceleration is 0.
    // Kept rows 0, 1, 2, 4, 5 and columns 0, 1, 2, 3, 5: swapping the damper columns would give -2 and -0.25.
    g_att.att_damp_mass[0] = 10.0;
    g_att.att_damp_c[0] = 4.5;
    g_att_state.att_damp_vel[0] = 2.0;
    g_att.att_damp_mass[2] = 20.0;
    g_att.att_damp_c[2] = 8.0;
    g_att_state.att_damp_vel[2] = 1.0;
    g_att.att_damp_c[1] = 3.0;
    g_att_state.att_damp_vel[1] = 7.0;
    set_rates(0, 0, 0);
    const double zero[3] = {0, 0, 0};
    double dw[3];
    double acc[3] = {9, 9, 9};
    ASSERT_EQ(solve_att_motion(zero, zero, dw, acc), 0);
    EXPECT_NEAR(acc[0], -1.0, 1e-14);
    EXPECT_EQ(acc[1], 0.0);
    EXPECT_NEAR(acc[2], -0.5, 1e-14);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(dw[k], 0.0, 1e-15) << "axis " << k;
    }

    // A spring alone: damper 1 with m = 1, mu = 1 - 0.01 = 0.99, s = 9.9 N/m, x = 0.1 m: a = -0.99 / 0.99.
    SetUp();
    g_att.att_damp_mass[1] = 1.0;
    g_att.att_damp_k[1] = 9.9;
    g_att_state.att_damp_pos[1] = 0.1;
    ASSERT_EQ(solve_att_motion(zero, zero, dw, acc), 0);
    EXPECT_NEAR(acc[1], -1.0, 1e-14);
    EXPECT_EQ(acc[0], 0.0);
    EXPECT_EQ(acc[2], 0.0);
}

TEST_F(AttDynamics, FreeSlidingMassAddsNoInertiaAtFirst)
{
    // Damper 0 (mass m = 1 kg on an arm d = 0.5 m, no spring, no damping, at rest) slides freely along
    // its track, so a torque about y does not carry it along at first: the body turns with its inertia
    // less the mass's share m d^2 / (1 - m / M) (the centre of mass shifting with the mass, M = 100 kg).
    //   Iyy = 20: dwy = 1 / (20 - 0.25 / 0.99) = 0.0506393861892583 rad/s2 for Ty = 1 N m,
    //   the mass moving along its track, relative to the body, at a = d dwy / (1 - m / M) = 0.0255754475703325 m/s2.
    g_att.att_damp_mass[0] = 1.0;
    g_att.att_damp_dist[0] = 0.5;
    set_rates(0, 0, 0);
    const double torque[3] = {0, 1, 0};
    const double zero[3] = {0, 0, 0};
    double dw[3];
    double acc[3];
    ASSERT_EQ(solve_att_motion(torque, zero, dw, acc), 0);
    EXPECT_NEAR(dw[0], 0.0, 1e-16);
    EXPECT_NEAR(dw[1], 0.0506393861892583, 1e-15);
    EXPECT_NEAR(dw[2], 0.0, 1e-16);
    EXPECT_NEAR(acc[0], 0.0255754475703325, 1e-15);
}

TEST_F(AttDynamics, DamperTakesPartOnlyAboveTheMassThreshold)
{
    // A mass of exactly 1e-21 kg is left out: the 3 x 3 body system alone, acceleration 0 whatever its
    // spring. 2e-21 kg takes part: mu = 2e-21 (m^2 / M negligible), s x = 2e-21 N -> a = -1 m/s2.
    const double zero[3] = {0, 0, 0};
    struct mass_case {
        double mass;      // [kg]
        double expected;  // [m/s2]
    };
    const mass_case cases[] = {{1e-21, 0.0}, {2e-21, -1.0}, {std::nan(""), 0.0}};
    for (const auto& c : cases) {
        SetUp();
        g_att.att_damp_mass[0] = c.mass;
        g_att.att_damp_k[0] = 2e-21;
        g_att_state.att_damp_pos[0] = 1.0;
        double dw[3];
        double acc[3] = {9, 9, 9};
        ASSERT_EQ(solve_att_motion(zero, zero, dw, acc), 0) << c.mass;
        EXPECT_NEAR(acc[0], c.expected, 1e-12) << c.mass;
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(std::isfinite(dw[k])) << c.mass;
        }
    }
}

TEST_F(AttDynamics, TorqueFreeBodyKeepsMomentumAndEnergy)
{
    // With no torque the angular momentum |I w| and the kinetic energy w.I w / 2 are invariants of
    // Euler's equations. Explicit steps of 1 ms over 10 s (rates near 0.2 rad/s) drift by about
    // dt t w^2 ~ 4e-4 relative.
    const double inertia[3] = {10, 20, 30};
    set_rates(0.1, 0.05, 0.2);
    auto momentum = [&] {
        double h2 = 0;
        for (int k = 0; k < 3; ++k) {
            h2 += std::pow(inertia[k] * g_att_state.omega[k], 2);
        }
        return std::sqrt(h2);
    };
    auto energy = [&] {
        double e = 0;
        for (int k = 0; k < 3; ++k) {
            e += 0.5 * inertia[k] * g_att_state.omega[k] * g_att_state.omega[k];
        }
        return e;
    };
    const double h0 = momentum();
    const double e0 = energy();
    const double zero[3] = {0, 0, 0};
    const double dt = 1e-3;
    for (int n = 0; n < 10000; ++n) {
        double dw[3];
        double acc[3];
        ASSERT_EQ(solve_att_motion(zero, zero, dw, acc), 0);
        for (int k = 0; k < 3; ++k) {
            g_att_state.omega[k] += dw[k] * dt;
        }
    }
    EXPECT_NEAR(momentum() / h0, 1.0, 1e-3);
    EXPECT_NEAR(energy() / e0, 1.0, 1e-3);
    EXPECT_GT(std::fabs(g_att_state.omega[0] - 0.1), 1e-3);  // the body did tumble
}

TEST_F(AttDynamics, ConstantJetTorqueSpinsUpLinearly)
{
    // Undisturbed isotropic body of 10 kg m2 at rest, jet torque -2 N m about x (jets act with the
    // minus sign): w = T t / I = 2 * t / 10 rad/s, exact for explicit steps. The roll advances with the
    // rate of the step before: roll(n) = sum over j < n of 0.2 j = 0.1 n (n - 1) rad (steps below pi/4).
    make_undisturbed(10.0);
    g_att.att_jet_torque[0] = -2.0;
    for (int k = 0; k < 6; ++k) {
        g_att.att_rate_init[k] = 0.0;
        g_att_point.att_iner_angles[k] = 0.0;
    }
    init_att_sim_state();
    double date = g_sim_control.sim_date_start;
    for (int n = 1; n <= 4; ++n) {
        const double dt = 1.0;
        integrate_att_step(dt, date);
        date += dt / 86400.0;
        for (int k = 0; k < 3; ++k) {
            ASSERT_NEAR(g_att_torque.ctot[k], 0.0, 1e-18) << "no disturbance, axis " << k;
        }
        EXPECT_NEAR(g_att_state.omega[0], 0.2 * n, 1e-13) << "step " << n;
        EXPECT_NEAR(g_att_state.omega[3], 0.2, 1e-15);
        EXPECT_NEAR(g_att_state.omega[1], 0.0, 1e-15);
        EXPECT_NEAR(g_att_state.omega[2], 0.0, 1e-15);
        EXPECT_NEAR(g_att_state.yi[0], 0.1 * n * (n - 1), 1e-13) << "step " << n;
        EXPECT_NEAR(g_att_state.yi[3], 0.2 * n, 1e-13);
        EXPECT_NEAR(g_att_state.att_wheel_acc_rel[0], -0.2, 1e-15);
        for (int k = 0; k < 6; ++k) {
            EXPECT_TRUE(std::isfinite(g_att_state.yd[k])) << k;
        }
    }
}

TEST_F(AttDynamics, SteadySpinRollStaysContinuousAcrossTheSeam)
{
    // Undisturbed body spinning at 0.5 rad/s about x, pitch and yaw zero: after n steps of 1 s the
    // inertial roll is 0.5 n brought into (-pi, pi] (0.5 n - 2 pi from n = 7 on), never shifted by a
    // quarter turn since each step is below pi/4.
    make_undisturbed(10.0);
    for (int k = 0; k < 6; ++k) {
        g_att.att_rate_init[k] = 0.0;
        g_att_point.att_iner_angles[k] = 0.0;
    }
    g_att.att_rate_init[0] = 0.5;
    init_att_sim_state();
    double date = g_sim_control.sim_date_start;
    for (int n = 1; n <= 16; ++n) {
        integrate_att_step(1.0, date);
        date += 1.0 / 86400.0;
        double expected = 0.5 * n;
        while (expected > k_pi) {
            expected -= 2 * k_pi;
        }
        EXPECT_NEAR(g_att_state.yi[0], expected, 1e-12) << "step " << n;
        EXPECT_NEAR(g_att_state.omega[0], 0.5, 1e-15);
        EXPECT_GE(g_att_state.yd[0], -k_pi);
        EXPECT_LE(g_att_state.yd[0], k_pi);
    }
}

TEST_F(AttDynamics, SingularSystemLeavesTheMotionUnchanged)
{
    // All inertias zero and no damper: the body equations have no solution. The motion state stays as
    // it was over any number of steps, while the actual dipole is refreshed:
    // 2 * 1.5 + 0.5 = 3.5 A m2 on x.
    set_inertia(0, 0, 0);
    set_rates(0.1, 0.2, 0.3);
    g_att_state.yi[0] = 0.4;
    g_att_state.yi[3] = 0.05;
    g_att_state.yd[2] = -0.3;
    g_att_state.yd[4] = 0.01;
    g_att.att_mtq_cmd[0] = 2;
    g_att.att_dip_mtq[0] = 1.5;
    g_att.att_dip_res[0] = 0.5;
    const att_state_rec before = g_att_state;
    for (int n = 0; n < 3; ++n) {
        integrate_att_step(10.0, g_sim_control.sim_date_start);
    }
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(g_att_state.omega[k], before.omega[k]) << k;
        EXPECT_EQ(g_att_state.yi[k], before.yi[k]) << k;
        EXPECT_EQ(g_att_state.yd[k], before.yd[k]) << k;
    }
    EXPECT_DOUBLE_EQ(g_att.att_dip_actual[0], 3.5);
}

TEST(AttKinematics, AngleReductions)
{
    // Inertial angles into (-pi, pi], local-frame angles into [-pi, pi].
    struct red_case {
        double y, iner, local;  // [rad]
    };
    const red_case cases[] = {
        {3.2, 3.2 - 2 * k_pi, 3.2 - 2 * k_pi},
        {-k_pi, k_pi, -k_pi},
        {k_pi, k_pi, k_pi},
        {7.0, 7.0 - 2 * k_pi, 7.0 - 2 * k_pi},
        {-3.2, -3.2 + 2 * k_pi, -3.2 + 2 * k_pi},
        {0.0, 0.0, 0.0},
        {-1.0, -1.0, -1.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(reduce_att_iner_angle(c.y), c.iner, 1e-13) << c.y;
        EXPECT_NEAR(reduce_att_local_angle(c.y), c.local, 1e-13) << c.y;
    }
}

TEST(AttKinematics, NearestQuarterTurnAndSeamRates)
{
    // prev 0.1, angle 1.2: 1.2 - pi/2 is 0.47 away against 1.1 for 1.2 itself.
    EXPECT_NEAR(choose_att_nearest_angle(1.2, 0.1), 1.2 - k_pi / 2, 1e-13);
    // prev 3.1, angle 3.2 - 2 pi after reduction: the full turn back, 3.2, is 0.1 away.
    EXPECT_NEAR(choose_att_nearest_angle(3.2 - 2 * k_pi, 3.1), 3.2, 1e-13);
    EXPECT_NEAR(choose_att_nearest_angle(0.3, 0.25), 0.3, 1e-15);

    struct rate_case {
        double now, old, dt, rate;  // [rad], [rad], [s], [rad/s]
    };
    // Across the seam the short way: from 3.1 to -3.1 is +(2 pi - 6.2); from -2.7 to 2.7 is -(2 pi - 5.4)
    // ... with the sign of the travel; a jump of 5.0 (below 5 pi / 3) counts as it stands.
    const rate_case cases[] = {
        {-3.1, 3.1, 1.0, 2 * k_pi - 6.2},
        {3.1, -3.1, 1.0, 6.2 - 2 * k_pi},
        {-2.7, 2.7, 2.0, (2 * k_pi - 5.4) / 2.0},
        {-2.5, 2.5, 1.0, -5.0},
        {0.2, 0.1, 0.5, 0.2},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(compute_att_seam_rate(c.now, c.old, c.dt), c.rate, 1e-13) << c.now << " " << c.old;
    }
}

TEST_F(AttDynamics, ZeroStepKeepsLocalRatesFinite)
{
    // A step of 0 s has no finite-difference rate: the local rates stay as they were.
    make_undisturbed(10.0);
    init_att_sim_state();
    g_att_state.yd[3] = 0.01;
    g_att_state.yd[4] = 0.02;
    g_att_state.yd[5] = 0.03;
    integrate_att_step(0.0, g_sim_control.sim_date_start);
    EXPECT_EQ(g_att_state.yd[3], 0.01);
    EXPECT_EQ(g_att_state.yd[4], 0.02);
    EXPECT_EQ(g_att_state.yd[5], 0.03);
}

}  // namespace
