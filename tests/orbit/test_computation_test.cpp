// The main window's hidden check computation leaves the orbit state of 2000-01-01 00:00.

#include "attitude/att_records.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"
#include "shell/test_computation.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TestComputation, LeavesTheOrbitStateOfTheFirstOfJanuary2000)
{
    // Reference: the same procedures called one by one at day count 18262 (2000-01-01 00:00).
    set_model_defaults();
    update_orb_sat_sun_eclipse(18262.0);
    const orb_state_rec expected_orbit = g_orb_state;
    double lon, lat, alt;
    compute_orb_ground_point(18262.0, expected_orbit.orb_pos[0], expected_orbit.orb_pos[1],
                             expected_orbit.orb_pos[2], lon, lat, alt);

    set_model_defaults();
    update_orb_sat_sun_eclipse(18707.6);  // some other date first
    const att_torque_rec torques_before = g_att_torque;
    support_menu_test_computation();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(g_orb_state.orb_pos[k], expected_orbit.orb_pos[k]);
        EXPECT_EQ(g_orb_state.sun_pos[k], expected_orbit.sun_pos[k]);
        // The torque goes to a discarded local: the torque records are untouched.
        EXPECT_EQ(g_att_torque.att_torque_mag[k], torques_before.att_torque_mag[k]);
        EXPECT_EQ(g_att_torque.ctot[k], torques_before.ctot[k]);
        // Default dipole: the residual sqrt(3) per axis, no torquer.
        EXPECT_NEAR(g_att.att_dip_actual[k], std::sqrt(3.0), 1e-15);
    }
    EXPECT_EQ(g_orb_state.orb_ground_point[0], lon);
    EXPECT_EQ(g_orb_state.orb_ground_point[1], lat);
    EXPECT_EQ(g_orb_state.orb_ground_point[2], alt);
    // Default orbit (a = 7174 km, equatorial): altitude 7174 - 6378.137 = 795.863 km within a e.
    EXPECT_NEAR(alt, 795.863, 0.001);
    EXPECT_GT(std::fabs(g_att_torque.att_field_ecef[2]), 1e-6);  // the field of that point is kept
}
