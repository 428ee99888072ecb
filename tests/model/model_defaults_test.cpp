// Start-up state of the models: the defaults table, the attitude set-up run on it and the clock.
#include "attitude/att_records.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "power/power_records.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ModelDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dirty a few values first: the defaults must clear what a previous run left.
        g_sim_control.sim_date_current = 12345.0;
        g_gst.gst_bus_voltage = 28.0f;
        g_gst.gst_regulated = 1;
        g_att_point.att_spin_rate = 3.0;
        g_att_point.att_sun_face = 4;
        g_att.att_mtq_cmd[1] = 7;
        g_thex.thex_mass[1] = 9.0f;
        cel_eol = -1;
        pow_file_name = QStringLiteral("x.pwr");
        att_file_name = QStringLiteral("x.att");
        set_model_defaults();
    }
};

struct float_case {
    const char* name;
    float actual;
    float expected;  // the single nearest to the decimal default
};

TEST_F(ModelDefaults, SinglePrecisionParametersHoldTheNearestSingle)
{
    const float_case cases[] = {
        {"cel_isc", g_cel.cel_isc, 0.53f},
        {"cel_imp", g_cel.cel_imp, 0.5f},
        {"cel_vmp", g_cel.cel_vmp, 0.86f},
        {"cel_dvoc_dt", g_cel.cel_dvoc_dt, -0.002f},
        {"cel_disc_dt", g_cel.cel_disc_dt, 0.0003f},
        {"cel_dimp_dt", g_cel.cel_dimp_dt, 0.00025f},
        {"cel_surface", g_cel.cel_surface, 16.0f},
        {"cel_temp_ref", g_cel.cel_temp_ref, 28.0f},
        {"cel_incidence_max", g_cel.cel_incidence_max, 75.0f},
        {"thex_panel_area", g_thex.thex_panel_area, 0.5f},
        {"thex_alpha_lim[0]", g_thex.thex_alpha_lim[0], 0.77f},
        {"thex_epsilon[1]", g_thex.thex_epsilon[1], 0.85f},
        {"thex_alpha_init[7]", g_thex.thex_alpha_init[7], 0.3f},
        {"thex_mass[0]", g_thex.thex_mass[0], 20.0f},
        {"thex_mass[7]", g_thex.thex_mass[7], 10.0f},
        {"thex_mass[8]", g_thex.thex_mass[8], 40.0f},
        {"thex_cond[5]", g_thex.thex_cond[5], 0.01f},
        {"thex_rad[0]", g_thex.thex_rad[0], 0.005f},
        {"thex node 1 temp", g_thex.thex_temp_init[1], 0.0f},
        {"thex node 1 cspec", g_thex.thex_cspec[1], 0.0f},
        {"thex node 1 mass", g_thex.thex_mass[1], 0.0f},
        {"thbd_alpha_lim[2]", g_thbd.thbd_alpha_lim[2], 0.4f},
        {"thbd_mass[0]", g_thbd.thbd_mass[0], 5.0f},
        {"thbd_cond_cyl", g_thbd.thbd_cond_cyl, 0.001f},
        {"pan_body_height", g_pan_geometry.pan_body_height, 0.8f},
        {"pan_body_width", g_pan_geometry.pan_body_width, 0.4f},
        {"pan_ext_gap", g_pan_geometry.pan_ext_gap, 0.5f},
        {"gst_power_demand[1]", g_gst.gst_power_demand[1], 50.0f},
        {"gst_power_dissip_pct[0]", g_gst.gst_power_dissip_pct[0], 15.0f},
        {"gst_bus_voltage (no default)", g_gst.gst_bus_voltage, 0.0f},
        {"bat_charge_vmax", g_gst.bat_charge_vmax, 1.5f},
        {"bat_recharge_coef", g_gst.bat_recharge_coef, 1.05f},
        {"bat_trickle_current", g_gst.bat_trickle_current, 0.001f},
        {"env_albedo_month[11]", g_env.env_albedo_month[11], 0.38f},
        {"env_ir_month[0]", g_env.env_ir_month[0], 237.0f},
        {"bat_capacity_nom", g_bat.bat_capacity_nom, 10.0f},
        {"bat_ch_pt3[0]", g_bat.bat_ch_pt3[0], 120.0f},
        {"bat_ch_pt3[3]", g_bat.bat_ch_pt3[3], 1.59f},
        {"bat_ch_pt1[4]", g_bat.bat_ch_pt1[4], -0.001f},
        {"bat_dch_pt2[2]", g_bat.bat_dch_pt2[2], -2.0f},
        {"bat_dch_pt1[5]", g_bat.bat_dch_pt1[5], -0.01f},
        {"bat_dch_pt3[3]", g_bat.bat_dch_pt3[3], 1.0f},
        {"bat_cmax_ratio", g_bat.bat_cmax_ratio, 1.2f},
        {"bat_temp_min", g_bat.bat_temp_min, -50.0f},
        {"bat_selfdis_tau50", g_bat.bat_selfdis_tau50, 15.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
}

struct int_case {
    const char* name;
    long long actual;
    long long expected;
};

TEST_F(ModelDefaults, CountsFlagsAndWholeNumbers)
{
    const int_case cases[] = {
        // Days 1950-01-01 -> 1999-01-01: 49 x 365 + 12 leap days (1952 .. 1996) = 17897.
        {"th_date_init", g_thex.th_date_init, 17897},
        {"thex_t99[3]", g_thex.thex_t99[3], 20000},
        {"thbd_t99[1]", g_thbd.thbd_t99[1], 20000},
        {"cel_type", g_cel.cel_type, 0},
        {"pan_external (true)", g_pan_geometry.pan_external, -1},
        {"pan_ext_fixed", g_pan_geometry.pan_ext_fixed, 0},
        {"pan_body_shape", g_pan_geometry.pan_body_shape, 0},
        {"pan_body_face_count", g_pan_geometry.pan_body_face_count, 4},
        {"pan_ext_lag", g_pan_geometry.pan_ext_lag, 2},
        {"gst_regulated (no default)", g_gst.gst_regulated, 0},
        {"bat_type", g_bat.bat_type, 0},
        {"bat_cells_series", g_bat.bat_cells_series, 10},
        {"bat_cells_parallel", g_bat.bat_cells_parallel, 1},
        {"cel_eol", cel_eol, 0},
        {"orb_epoch_year", g_orb.orb_epoch_year, 2001},
        {"att_mtq_cmd[1]", g_att.att_mtq_cmd[1], 0},
        {"att_sun_face (no default)", g_att_point.att_sun_face, 0},
        {"att_sim_flag", g_att_state.att_sim_flag, 3},
        {"sim_step", g_sim_control.sim_step, 120},
        {"sim_state (stopped)", g_sim_control.sim_state, 1},
        {"sim_realtime", g_sim_control.sim_realtime, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
    EXPECT_TRUE(pow_file_name.isEmpty());
    EXPECT_TRUE(att_file_name.isEmpty());
}

struct double_case {
    const char* name;
    double actual;
    double expected;
    double tol;
};

TEST_F(ModelDefaults, DoublePrecisionParameters)
{
    const double root3 = 1.7320508075688772;  // sqrt(3)
    const double_case cases[] = {
        {"env_solar_luminosity", g_env.env_solar_luminosity, 3.8e26, 0.0},
        {"orb_mean_motion", g_orb.orb_mean_motion, 15.0, 0.0},
        {"orb_epoch_day", g_orb.orb_epoch_day, 80.55001, 0.0},
        {"orb_semi_major_axis", g_orb.orb_semi_major_axis, 7174.0, 0.0},
        {"orb_inclination", g_orb.orb_inclination, 0.0, 0.0},
        {"att_mass_total", g_att.att_mass_total, 50.0, 0.0},
        {"att_mass_body", g_att.att_mass_body, 50.0, 0.0},
        {"att_body_dims[2]", g_att.att_body_dims[2], 0.45, 0.0},
        {"att_inertia_total xx", g_att.att_inertia_total[0][0], 2.188, 0.0},
        {"att_inertia_total yy", g_att.att_inertia_total[1][1], 2.347, 0.0},
        {"att_inertia_body zz", g_att.att_inertia_body[2][2], 2.541, 0.0},
        {"att_face_cr -Y", g_att.att_face_cr[4], 0.45, 0.0},
        {"att_face_cd +Y", g_att.att_face_cd[1], 0.2, 0.0},
        {"att_face_sigma_n -X", g_att.att_face_sigma_n[3], 0.81, 0.0},
        {"att_face_sigma_t -Z", g_att.att_face_sigma_t[5], 0.77, 0.0},
        {"att_dip_res[0]", g_att.att_dip_res[0], root3, 1e-15},
        {"att_dip_actual[2] (= residual)", g_att.att_dip_actual[2], root3, 1e-15},
        {"att_dip_mtq[0]", g_att.att_dip_mtq[0], 0.0, 0.0},
        {"att_spin_rate (no default)", g_att_point.att_spin_rate, 0.0, 0.0},
        {"sim_date_current (no default)", g_sim_control.sim_date_current, 0.0, 0.0},
        // The square prism's faces, derived at start-up: +X, +Y, -X, -Y (whole degrees times the
        // degree factor 0.017453292519943278), all at elevation 0.
        {"pan_face_azimuth[0]", g_pan_geometry.pan_face_azimuth[0], 0.0, 0.0},
        {"pan_face_azimuth[1]", g_pan_geometry.pan_face_azimuth[1], 1.570796326794895, 1e-15},
        {"pan_face_azimuth[2]", g_pan_geometry.pan_face_azimuth[2], 3.14159265358979, 1e-15},
        {"pan_face_azimuth[3]", g_pan_geometry.pan_face_azimuth[3], 4.712388980384685, 1e-15},
        {"pan_face_elevation[3]", g_pan_geometry.pan_face_elevation[3], 0.0, 0.0},
        // Shown cell efficiency: Vmp Imp / (1368 W/m2 x 16 cm2) = 0.86 x 0.5 / 2.1888 = 0.196455.
        {"cel_eff", g_cel.cel_eff, 0.86 * 0.5 / 2.1888, 1e-7},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.actual, c.expected, c.tol) << c.name;
    }
}

TEST_F(ModelDefaults, InertiaTensorsAreSymmetricWithZeroProducts)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(g_att.att_inertia_total[i][j], g_att.att_inertia_total[j][i]) << i << "," << j;
            EXPECT_EQ(g_att.att_inertia_body[i][j], g_att.att_inertia_total[i][j]) << i << "," << j;
            if (i != j) {
                EXPECT_EQ(g_att.att_inertia_total[i][j], 0.0) << i << "," << j;
            }
        }
    }
}

TEST_F(ModelDefaults, FaceCentresAndNormalsLieOnTheOwnOutwardAxis)
{
    // Centre of mass 0 and 0.45 m sides: each face centre at 0.45 / 2 = 0.225 m along its own normal.
    const double expected_pos[6][3] = {
        {0.225, 0, 0}, {0, 0.225, 0}, {0, 0, 0.225}, {-0.225, 0, 0}, {0, -0.225, 0}, {0, 0, -0.225}};
    const double expected_normal[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(g_att.att_face_pos[f][k], expected_pos[f][k], 1e-15) << "face " << f << " axis " << k;
            EXPECT_EQ(g_att_state.att_face_normal[f][k], expected_normal[f][k]) << "face " << f << " axis " << k;
        }
    }
}

TEST_F(ModelDefaults, AttitudeStateStartsAtRestWithTheIdentityQuaternion)
{
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(g_att_state.omega[i], 0.0) << i;
        EXPECT_EQ(g_att_state.yi[i], 0.0) << i;
        EXPECT_EQ(g_att_state.yd[i], 0.0) << i;
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(g_att_state.om[k], 0.0) << k;
        EXPECT_EQ(g_att_state.att_wheel_rate_ref[k], 0.0) << k;
        EXPECT_EQ(g_att_state.att_damp_pos[k], 0.0) << k;
    }
    // Zero angles: quaternion (1, 0, 0, 0) in elements 4..7, rates 0 in 0..3.
    const double expected[8] = {0, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g_att_state.att_quat_block[i], expected[i]) << i;
    }
}

TEST_F(ModelDefaults, ClockSpansOneOrbitalPeriodFromTheEpochCutToTheSecond)
{
    date_rec start;
    date_rec end;
    set_model_defaults(start, end);

    // Day 80.55001 of 2001: 79 days after 1 January + 0.55001 day = 21 March 13:12:00.864; the 0.864 s
    // are dropped. 1950-01-01 -> 2001-01-01 = 51 x 365 + 13 leap days = 18628; + 79 = 18707;
    // 13:12:00 = 0.55 day.
    // End: start + 1/15 day (96 min) is a hair below 14:48:00 in double arithmetic, so 14:47:59;
    // 14:47:59 = 53279 s = 0.6166550925926 day.
    const struct {
        const char* name;
        const date_rec& rec;
        int fields[7];  // year, month, day, hour, minute, second, millisecond
        double jj;      // hand day count
        double jj_actual;
    } cases[] = {
        {"start", start, {2001, 3, 21, 13, 12, 0, 0}, 18707.55, g_sim_control.sim_date_start},
        {"end", end, {2001, 3, 21, 14, 47, 59, 0}, 18707.0 + 53279.0 / 86400.0, g_sim_control.sim_date_end},
    };
    for (const auto& c : cases) {
        const int got[7] = {c.rec.year, c.rec.month, c.rec.day, c.rec.hour, c.rec.minute, c.rec.second,
                            c.rec.millisecond};
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(got[k], c.fields[k]) << c.name << " field " << k;
        }
        EXPECT_EQ(c.jj_actual, conv_date_to_jj(c.rec)) << c.name;
        EXPECT_NEAR(c.jj_actual, c.jj, 1e-9) << c.name;  // 1e-9 day = 86 us
    }
    // Both dates sit on whole seconds: 0.1 s later they read as those seconds.
    EXPECT_EQ(conv_jj_to_str(g_sim_control.sim_date_start + 0.1 / 86400), QStringLiteral("21/03/2001 13:12:00"));
    EXPECT_EQ(conv_jj_to_str(g_sim_control.sim_date_end + 0.1 / 86400), QStringLiteral("21/03/2001 14:47:59"));
}

}  // namespace
