// Face centres, initial attitude simulation state and the local-frame quaternion.
#include "attitude/att_defin_attitude.h"
#include "attitude/att_global.h"
#include "attitude/att_records.h"
#include "model/model_defaults.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class AttInit : public ::testing::Test {
protected:
    void SetUp() override { set_model_defaults(); }
};

TEST_F(AttInit, FaceCentresFollowDimensionsAndCentreOfMass)
{
    // Box 1 x 2 x 3 m, centre of mass at (0.1, 0, 0): each centre is -cm plus half a side along the
    // face's own axis, e.g. +X: -0.1 + 0.5 = 0.4; -X: -0.1 - 0.5 = -0.6.
    g_att.att_body_dims[0] = 1.0;
    g_att.att_body_dims[1] = 2.0;
    g_att.att_body_dims[2] = 3.0;
    g_att.att_cm[0] = 0.1;
    g_att.att_cm[1] = 0.0;
    g_att.att_cm[2] = 0.0;
    compute_att_face_centers();
    const double expected[6][3] = {
        {0.4, 0, 0},      // +X
        {-0.1, 1, 0},     // +Y
        {-0.1, 0, 1.5},   // +Z
        {-0.6, 0, 0},     // -X
        {-0.1, -1, 0},    // -Y
        {-0.1, 0, -1.5},  // -Z
    };
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(g_att.att_face_pos[f][k], expected[f][k], 1e-15) << "face " << f << " axis " << k;
        }
    }
}

struct init_case {
    const char* name;
    double rate_init[3];   // [rad/s] att_rate_init(0..2)
    double iner[3];        // [rad] att_iner_angles: roll, pitch, yaw
    double orb[3];         // [rad] att_orb_angles: roll, yaw, pitch
    double wheel0;         // [rad/s] att_wheel_rate(0)
    double yi_rates[3];    // expected yi(3..5)
    double yd_rates[3];    // expected yd(3..5): roll, pitch, yaw rates
    double om0;            // expected om(0)
};

TEST_F(AttInit, InitialStateFromRatesAnglesAndWheels)
{
    // Euler rates of the yaw-pitch-roll sequence, roll r, pitch p, body rates w:
    //   roll' = w0 + tan p (sin r w1 + cos r w2), pitch' = cos r w1 - sin r w2,
    //   yaw' = (sin r w1 + cos r w2) / cos p.
    // Case 4: r = 0.5, p = 0, w = (0, 0.1, 0): roll' = 0, pitch' = 0.1 cos 0.5 = 0.0877582561890373,
    //   yaw' = 0.1 sin 0.5 = 0.0479425538604203. Local angles (roll 0.5, yaw 0.3, pitch 0) give the
    //   same rates only when the yaw is not taken for the pitch (tan 0.3 would add a roll rate).
    const init_case cases[] = {
        {"all zero", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.0, {0, 0, 0}, {0, 0, 0}, 0.0},
        {"roll rate 0.01 with wheel 1", {0.01, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1.0, {0.01, 0, 0}, {0.01, 0, 0}, 0.99},
        {"body z rate is the yaw rate", {0, 0, 0.02}, {0, 0, 0}, {0, 0, 0}, 0.0, {0, 0, 0.02}, {0, 0, 0.02}, 0.0},
        {"rolled body, y rate", {0, 0.1, 0}, {0.5, 0, 0}, {0.5, 0.3, 0}, 0.0,
         {0, 0.0877582561890373, 0.0479425538604203}, {0, 0.0877582561890373, 0.0479425538604203}, 0.0},
    };
    for (const auto& c : cases) {
        set_model_defaults();
        for (int k = 0; k < 3; ++k) {
            g_att.att_rate_init[k] = c.rate_init[k];
            g_att_point.att_iner_angles[k] = c.iner[k];
            g_att_point.att_orb_angles[k] = c.orb[k];
        }
        g_att.att_wheel_rate[0] = c.wheel0;
        // Leftovers of a previous run that the initialisation must clear.
        g_att_state.att_damp_pos[1] = 0.3;
        g_att_state.att_damp_vel[2] = -0.2;
        g_att_state.att_damp_acc[0] = 5.0;
        g_att.att_mtq_cmd[0] = 1;
        g_att.att_mtq_cmd[2] = -1;
        g_att.att_cmd_unused[1] = 4;
        g_att.att_dip_res[0] = 0.25;
        g_att.att_dip_actual[0] = 9.0;
        g_att_state.att_sim_flag = 0;

        init_att_sim_state();

        SCOPED_TRACE(c.name);
        EXPECT_EQ(g_att_state.att_sim_flag, 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(g_att_state.omega[k], c.rate_init[k]) << k;
            EXPECT_EQ(g_att_state.omega[3 + k], 0.0) << k;
            EXPECT_EQ(g_att_state.yi[k], c.iner[k]) << k;
            EXPECT_EQ(g_att_state.yd[k], c.orb[k]) << k;
            EXPECT_NEAR(g_att_state.yi[3 + k], c.yi_rates[k], 1e-15) << k;
            EXPECT_NEAR(g_att_state.yd[3 + k], c.yd_rates[k], 1e-15) << k;
            EXPECT_EQ(g_att_state.att_wheel_acc_rel[k], 0.0) << k;
            EXPECT_EQ(g_att_state.att_damp_pos[k], 0.0) << k;
            EXPECT_EQ(g_att_state.att_damp_vel[k], 0.0) << k;
            EXPECT_EQ(g_att_state.att_damp_acc[k], 0.0) << k;
            EXPECT_EQ(g_att.att_mtq_cmd[k], 0) << k;
            EXPECT_EQ(g_att.att_cmd_unused[k], 0) << k;
            EXPECT_EQ(g_att.att_dip_actual[k], g_att.att_dip_res[k]) << k;
        }
        EXPECT_EQ(g_att_state.att_wheel_rate_ref[0], c.wheel0);
        EXPECT_NEAR(g_att_state.om[0], c.om0, 1e-15);
    }
}

struct quat_case {
    const char* name;
    double yd[6];     // roll, yaw, pitch [deg]; roll, pitch, yaw rates [deg/s]
    double q[4];      // expected scalar, x, y, z
};

TEST_F(AttInit, QuaternionOfRollThenYawThenPitch)
{
    const double h = 0.70710678118654752;  // sin 45 deg = cos 45 deg
    // Roll 90 then yaw 90: qx(90) qz(90) = (h, h, 0, 0)(h, 0, 0, h) = (0.5, 0.5, -0.5, 0.5) by the
    // Hamilton product (w1 w2 - v1.v2, w1 v2 + w2 v1 + v1 x v2).
    const quat_case cases[] = {
        {"zero", {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0}},
        {"roll 90", {90, 0, 0, 0, 0, 0}, {h, h, 0, 0}},
        {"yaw 90 about z", {0, 90, 0, 0, 0, 0}, {h, 0, 0, h}},
        {"pitch 90 about y", {0, 0, 90, 0, 0, 0}, {h, 0, h, 0}},
        {"roll 90 then yaw 90", {90, 90, 0, 0, 0, 0}, {0.5, 0.5, -0.5, 0.5}},
        {"roll 180", {180, 0, 0, 0, 0, 0}, {0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 6; ++i) {
            g_att_state.yd[i] = c.yd[i];
        }
        conv_att_euler_to_quaternion();
        for (int i = 0; i < 4; ++i) {
            // 1e-14: the degree factor is pi/180 to 16 digits, so 180 deg is pi within ~3e-15.
            EXPECT_NEAR(g_att_state.att_quat_block[4 + i], c.q[i], 1e-14) << c.name << " element " << 4 + i;
        }
        EXPECT_EQ(g_att_state.att_quat_block[3], 0.0) << c.name;
    }
}

TEST_F(AttInit, ConvertedAnglesRatesSinesAndCosines)
{
    // Roll 60, yaw 30, pitch 45 deg; rates 1, 2, 3 deg/s. Degree factor 0.017453292519943278.
    const double d = 0.017453292519943278;
    const double yd[6] = {60, 30, 45, 1, 2, 3};
    for (int i = 0; i < 6; ++i) {
        g_att_state.yd[i] = yd[i];
    }
    conv_att_euler_to_quaternion();
    const struct {
        const char* name;
        double actual;
        double expected;
    } cases[] = {
        {"att_yd0_rad", g_att_state.att_yd0_rad, 60 * d},
        {"att_yd1_rad", g_att_state.att_yd1_rad, 30 * d},
        {"att_yd2_rad", g_att_state.att_yd2_rad, 45 * d},
        {"att_cos_yd0 = cos 60", g_att_state.att_cos_yd0, 0.5},
        {"att_sin_yd0 = sin 60", g_att_state.att_sin_yd0, 0.86602540378443865},
        {"att_cos_yd1 = cos 30", g_att_state.att_cos_yd1, 0.86602540378443865},
        {"att_sin_yd1 = sin 30", g_att_state.att_sin_yd1, 0.5},
        {"att_cos_yd2 = cos 45", g_att_state.att_cos_yd2, 0.70710678118654752},
        {"att_sin_yd2 = sin 45", g_att_state.att_sin_yd2, 0.70710678118654752},
        {"roll rate", g_att_state.att_quat_block[0], 1 * d},
        {"pitch rate", g_att_state.att_quat_block[1], 2 * d},
        {"yaw rate", g_att_state.att_quat_block[2], 3 * d},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.actual, c.expected, 1e-15) << c.name;
    }
    // Any angles give a unit quaternion.
    double n2 = 0.0;
    for (int i = 4; i < 8; ++i) {
        n2 += g_att_state.att_quat_block[i] * g_att_state.att_quat_block[i];
    }
    EXPECT_NEAR(n2, 1.0, 1e-15);
}

}  // namespace
