// External panels: angle of maximum flux, maximum-flux search and the drive.
// The panel normal at angle t is (-cos t, 0, sin t) in body axes.
#include <gtest/gtest.h>

#include <cmath>

#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "power/power_env.h"
#include "power/power_pointing.h"
#include "power/power_records.h"

namespace {

constexpr double pi = 3.14159265358979;
constexpr double deg = 0.017453292519943278;

class PanelPointing : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_model_defaults();
        g_orb_state.orb_pos[0] = 7000.0;
        g_env_state.env_solar_flux = 1361.0f;
        g_env_state.env_albedo_flux = 0.0;
        g_env_state.env_eclipse = 0;
        set_nadir(0.0, 0.0, -1.0);
    }
    static void set_direction(double x, double y, double z, double& az, double& zc, double& h)
    {
        const double n = std::sqrt(x * x + y * y + z * z);
        x /= n;
        y /= n;
        z /= n;
        zc = z;
        h = std::fabs(z) < 1.0 ? std::sqrt(1.0 - z * z) : 0.0;
        // Azimuth in (-pi/2, 3pi/2], an exact x = 0 giving pi/2 (y > 0) or 3pi/2 (y <= 0).
        if (x > 0.0)
            az = std::atan(y / x);
        else if (x < 0.0)
            az = std::atan(y / x) + pi;
        else
            az = y > 0.0 ? pi / 2.0 : 3.0 * pi / 2.0;
    }
    static void set_sun(double x, double y, double z)
    {
        set_direction(x, y, z, g_env_state.env_sun_az, g_env_state.env_sun_z, g_env_state.env_sun_h);
    }
    static void set_nadir(double x, double y, double z)
    {
        set_direction(x, y, z, g_env_state.env_earth_az, g_env_state.env_earth_z, g_env_state.env_earth_h);
    }
    static void set_drive(double angle, double target, int32_t counter, int16_t moving)
    {
        g_pow_state.pan_ext_angle = angle;
        g_pow_state.pan_ext_angle_target = target;
        g_pow_state.pan_ext_lag_counter = counter;
        g_pow_state.pan_ext_moving = moving;
    }
};

}  // namespace

TEST_F(PanelPointing, OptimalAngleWithTheSunOnly)
{
    // The cells face the Sun when the normal (-cos t, 0, sin t) is the Sun direction projected on XZ.
    struct row { double x, y, z; double expected; const char* what; };
    const row rows[] = {
        {-1.0, 0.0, 1.0, pi / 4.0, "Sun 45 deg above -X"},
        {std::cos(30.0 * deg), 0.0, 0.5, 5.0 * pi / 6.0, "Sun 30 deg above +X: turned over"},
        {-1.0, 0.0, -0.5, -std::atan(0.5), "Sun below -X"},
        {0.0, 0.0, 1.0, pi / 2.0, "Sun along +Z"},
        {0.0, 0.0, -1.0, -pi / 2.0, "Sun along -Z: pi/2 turned over"},
        {-1.0, 0.0, 0.0, pan_target_undefined, "Sun along -X: undefined"},
        {1.0, 0.0, 0.0, pan_target_undefined, "Sun along +X: target 0 is never turned over"},
        {0.0, 1.0, 0.0, pan_target_undefined, "Sun along +Y: no flux at any angle"},
        {0.0, -1.0, 0.0, pan_target_undefined, "Sun along -Y"},
    };
    for (const row& r : rows) {
        set_sun(r.x, r.y, r.z);
        g_pow_state.pan_ext_angle_target = 0.123;
        compute_pan_optimal_angle();
        EXPECT_NEAR(g_pow_state.pan_ext_angle_target, r.expected, 1e-9) << r.what;
    }
}

TEST_F(PanelPointing, OptimalAngleIsUndefinedInEclipseWithoutAlbedo)
{
    set_sun(-1.0, 0.0, 1.0);
    g_env_state.env_eclipse = -1;
    compute_pan_optimal_angle();
    EXPECT_EQ(g_pow_state.pan_ext_angle_target, pan_target_undefined);
}

TEST_F(PanelPointing, OptimalAngleWithSunAndAlbedo)
{
    // Sun along -X, nadir along -Z, q = S / A: q cos t - sin t is largest where tan t = -1 / q.
    // In eclipse q = 0: the panel faces the Earth, -pi/2 (the limit of arctan(-1 / 0)).
    set_sun(-1.0, 0.0, 0.0);
    g_env_state.env_albedo_flux = 400.0;
    compute_pan_optimal_angle();
    EXPECT_NEAR(g_pow_state.pan_ext_angle_target, -std::atan(400.0 / 1361.0), 1e-9);
    g_env_state.env_eclipse = -1;
    compute_pan_optimal_angle();
    EXPECT_NEAR(g_pow_state.pan_ext_angle_target, -pi / 2.0, 1e-12);
    g_env_state.env_albedo_flux = -1.0;  // a negative albedo flux leaves the target as it was
    g_pow_state.pan_ext_angle_target = 0.7;
    compute_pan_optimal_angle();
    EXPECT_EQ(g_pow_state.pan_ext_angle_target, 0.7);
}

TEST_F(PanelPointing, MaximumFluxSearch)
{
    // Sun 30 deg below -X, nadir -Z, equal fluxes: with both incidences inside the cosine range the
    // converted flux is S (cos(t + 30 deg) + cos(t + 90 deg)), largest at t = -60 deg.
    set_sun(-std::cos(30.0 * deg), 0.0, -0.5);
    g_env_state.env_solar_flux = 400.0f;
    g_env_state.env_albedo_flux = 400.0;
    for (double start : {-0.5, -0.8, -1.3}) {
        g_pow_state.pan_ext_angle_target = start;
        EXPECT_NEAR(search_pan_max_flux_angle(), -pi / 3.0, 1e-6) << start;
        EXPECT_EQ(g_pow_state.pan_ext_angle_target, start);  // the search writes nothing
    }
    // Already there 0.1 rad further: the start itself is the answer.
    g_pow_state.pan_ext_angle_target = -pi / 3.0 - 0.1;
    EXPECT_EQ(search_pan_max_flux_angle(), -pi / 3.0 - 0.1);
}

TEST_F(PanelPointing, MaximumFluxSearchWithoutAlbedoIsTheOptimalAngle)
{
    set_sun(-1.0, 0.0, 1.0);
    g_pow_state.pan_ext_angle_target = 0.0;
    EXPECT_NEAR(search_pan_max_flux_angle(), pi / 4.0, 1e-9);
    EXPECT_NEAR(g_pow_state.pan_ext_angle_target, pi / 4.0, 1e-9);
}

TEST_F(PanelPointing, MaximumFluxSearchAlwaysEndsOnAFiniteAngle)
{
    g_env_state.env_albedo_flux = 300.0;
    for (int a = 0; a < 360; a += 15)
        for (int e = -90; e <= 90; e += 30) {
            set_sun(std::cos(e * deg) * std::cos(a * deg), std::cos(e * deg) * std::sin(a * deg), std::sin(e * deg));
            for (double start : {0.0, 2.0, -3.0}) {
                g_pow_state.pan_ext_angle_target = start;
                ASSERT_TRUE(std::isfinite(search_pan_max_flux_angle())) << a << " " << e << " " << start;
            }
        }
}

TEST_F(PanelPointing, DriveReachesTheTargetAtItsSpeed)
{
    // 10 deg/s, no delay, 2 s steps: 20 deg = 0.3490659 rad per step, then stop on the target.
    g_pan_geometry.pan_ext_lag = 0;
    set_drive(0.0, 0.5, -1, 0);
    update_pan_rotation(2);
    EXPECT_NEAR(g_pow_state.pan_ext_angle, 20.0 * deg, 1e-12);
    EXPECT_EQ(g_pow_state.pan_ext_moving, -1);
    update_pan_rotation(2);
    EXPECT_EQ(g_pow_state.pan_ext_angle, 0.5);
    EXPECT_EQ(g_pow_state.pan_ext_moving, 0);
}

TEST_F(PanelPointing, DriveHoldsWithinTheGap)
{
    // Gap 0.5 deg: an error of 0.4 deg, or of exactly 0.5 deg, does not start the drive.
    for (double error_deg : {0.4, 0.5}) {
        set_drive(0.0, error_deg * 0.017453292519943278, -1, 0);
        update_pan_rotation(120);
        EXPECT_EQ(g_pow_state.pan_ext_angle, 0.0) << error_deg;
        EXPECT_EQ(g_pow_state.pan_ext_moving, 0);
    }
}

TEST_F(PanelPointing, DriveWaitsItsDelay)
{
    // Delay 5 s, 2 s steps: loaded at the first step (not decreased), then 3, 1; the fourth step
    // turns for 2 - 1 = 1 s, that is 10 deg.
    g_pan_geometry.pan_ext_lag = 5;
    set_drive(0.0, 1.0, -1, 0);
    const int32_t counters[] = {5, 3, 1, -1};
    const double angles[] = {0.0, 0.0, 0.0, 10.0 * deg};
    for (int k = 0; k < 4; ++k) {
        update_pan_rotation(2);
        EXPECT_EQ(g_pow_state.pan_ext_lag_counter, counters[k]) << k;
        EXPECT_NEAR(g_pow_state.pan_ext_angle, angles[k], 1e-12) << k;
    }
}

TEST_F(PanelPointing, DelayShorterThanTheStepShortensTwoSteps)
{
    // Delay 2 s, 10 s steps, 1 deg/s: 8 deg, 8 deg (counter 2 used again), then a full 10 deg.
    g_pan_geometry.pan_ext_lag = 2;
    g_pan_geometry.pan_ext_omega = 1.0f;
    set_drive(0.0, 1.0, -1, 0);
    const double angles[] = {8.0, 16.0, 26.0};
    for (double a : angles) {
        update_pan_rotation(10);
        EXPECT_NEAR(g_pow_state.pan_ext_angle, a * deg, 1e-12);
    }
}

TEST_F(PanelPointing, DriveTakesTheShortWayRound)
{
    // From 3.0 to -3.0 rad: 2 pi - 6 = 0.2831853 rad through +-pi, wrapped back into [-pi, pi].
    g_pan_geometry.pan_ext_lag = 0;
    set_drive(3.0, -3.0, -1, 0);
    update_pan_rotation(1);
    EXPECT_NEAR(g_pow_state.pan_ext_angle, 3.0 + 10.0 * deg - 2.0 * pi, 1e-12);
    update_pan_rotation(1);
    EXPECT_EQ(g_pow_state.pan_ext_angle, -3.0);
}

TEST_F(PanelPointing, UndefinedTargetOrFixedPanelsFreezeTheDrive)
{
    set_drive(0.3, pan_target_undefined, 4, -1);
    update_pan_rotation(120);
    EXPECT_EQ(g_pow_state.pan_ext_angle, 0.3);
    EXPECT_EQ(g_pow_state.pan_ext_lag_counter, 4);
    EXPECT_EQ(g_pow_state.pan_ext_moving, -1);
    g_pan_geometry.pan_ext_fixed = -1;
    set_drive(0.3, 1.0, -1, 0);
    update_pan_rotation(120);
    EXPECT_EQ(g_pow_state.pan_ext_angle, 0.3);
    EXPECT_EQ(g_pow_state.pan_ext_lag_counter, -1);
}
