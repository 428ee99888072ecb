// Power environment at a date and the fluxes on a flat surface.
#include <gtest/gtest.h>

#include <cmath>

#include "attitude/att_records.h"
#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "power/power_env.h"
#include "power/power_records.h"

namespace {

constexpr double pi = 3.14159265358979;
constexpr double deg = pi / 180.0;
constexpr double earth_radius = 6378.137;

class PowerEnvironment : public ::testing::Test {
protected:
    void SetUp() override { set_model_defaults(); }

    // Sun and nadir directions set by hand, as a unit vector each (body axes).
    static void set_direction(double x, double y, double z, double& az, double& zc, double& h)
    {
        zc = z;
        h = std::sqrt(x * x + y * y);
        az = std::atan2(y, x);
        if (az <= -pi / 2.0)
            az += 2.0 * pi;
    }
    static void set_sun(double x, double y, double z)
    {
        set_direction(x, y, z, g_env_state.env_sun_az, g_env_state.env_sun_z, g_env_state.env_sun_h);
    }
    static void set_nadir(double x, double y, double z)
    {
        set_direction(x, y, z, g_env_state.env_earth_az, g_env_state.env_earth_z, g_env_state.env_earth_h);
    }
};

// Solar flux at the Earth-Sun distance of 21 March 2001 (0.9961 au, almanac) for the default
// luminosity 3.8e26 W: 3.8e26 / (4 pi (1.495978707e11 m)^2) = 1351.210 W/m2 at 1 au, / 0.9961^2.
constexpr double flux_21_march_2001 = 1351.2101798726715 / (0.9961 * 0.9961);

}  // namespace

TEST_F(PowerEnvironment, SolarFluxFollowsTheInverseSquareLaw)
{
    // IAU 2015 nominal values: luminosity 3.828e26 W gives the total solar irradiance 1361 W/m2 at
    // 1 au = 149597870.7 km.
    g_env.env_solar_luminosity = 3.828e26;
    struct row { double d_km, expected; };
    const row rows[] = {
        {149597870.7, 1361.0},
        {2.0 * 149597870.7, 1361.0 / 4.0},
        {149597870.7 * 1.0167, 1361.0 / (1.0167 * 1.0167)},  // aphelion
    };
    for (const row& r : rows)
        EXPECT_NEAR(compute_solar_flux_at_distance(r.d_km), r.expected, 0.3) << r.d_km;
}

TEST_F(PowerEnvironment, MonthlyTablesOfTheEnvironmentTab)
{
    // Albedo sine of amplitude 0.1 about 0.3 through the mean in March (month 2): 0.3 + 0.1 sin(k pi/6)
    // k months later, so 0.4 in June, 0.3 in September, 0.2 in December, 0.35 in April (sin 30 deg).
    struct albedo_row { int month; double expected; };
    const albedo_row albedo[] = {{2, 0.3}, {3, 0.35}, {5, 0.4}, {8, 0.3}, {11, 0.2}, {0, 0.3 - 0.1 * 0.8660254037844386}};
    for (const albedo_row& r : albedo)
        EXPECT_NEAR(compute_env_albedo_sine(0.3f, 0.1f, 2, r.month), r.expected, 1e-7) << r.month;

    // Isothermal Earth at the start-up albedo 0.38 and luminosity 3.8e26 W in July, 152063368.430357 km
    // from the Sun: F = 3.8e26 / (4 pi (1.52063368430357e11 m)^2) = 1307.75 W/m2, and the emitted
    // infrared (1 - 0.38) F / 4 = 202.70 W/m2.
    const double d_m = 152063368.430357e3;
    const double flux = 3.8e26 / (4.0 * pi * d_m * d_m);
    EXPECT_NEAR(flux, 1307.75, 0.01);
    EXPECT_NEAR(compute_env_iso_earth_ir(0.38f, 6), 0.62 * flux / 4.0, 1e-3);
}

TEST_F(PowerEnvironment, CellResponseFollowsTheCosineThenItsParabola)
{
    // Default 50 and 75 degrees. Between them R(u) = cos 50 - sin 50 u + alpha u^2, u = i - 50 deg,
    // alpha = (sin 50 w - cos 50) / w^2, w = 25 deg: at u = w / 2, 0.75 cos 50 - 0.25 sin 50 w.
    struct row { double i_deg, expected; };
    const row rows[] = {
        {0.0, 1.0},
        {30.0, std::cos(30.0 * deg)},
        {50.0, std::cos(50.0 * deg)},
        {55.0, 0.5635961143},
        {62.5, 0.75 * std::cos(50.0 * deg) - 0.25 * std::sin(50.0 * deg) * 25.0 * deg},  // 0.3985282
        {75.0, 0.0},
        {89.0, 0.0},
        {120.0, 0.0},
    };
    for (const row& r : rows)
        EXPECT_NEAR(compute_cel_angular_response(r.i_deg * deg), r.expected, 1e-7) << r.i_deg;
}

TEST_F(PowerEnvironment, ResponseDerivativeMatchesTheNumericalSlope)
{
    // d/dtheta of R(incidence(theta)) by central differences, for the Sun and for the Earth.
    const double n = std::sqrt(std::cos(20.0 * deg) * std::cos(20.0 * deg) + 0.09 + std::sin(20.0 * deg) * std::sin(20.0 * deg));
    set_sun(-std::cos(20.0 * deg) / n, 0.3 / n, std::sin(20.0 * deg) / n);
    set_nadir(0.2, 0.0, -std::sqrt(1.0 - 0.04));
    for (int16_t sun : {int16_t(-1), int16_t(0)}) {
        for (double theta_deg : {-80.0, -40.0, -10.0, 0.0, 25.0, 60.0, 95.0, 140.0}) {
            const double th = theta_deg * deg;
            const double h = 1e-6;
            auto r = [&](double t) {
                return compute_cel_angular_response(sun ? compute_sun_incidence_angle(t, pi)
                                                        : compute_earth_incidence_angle(t, pi));
            };
            const double numeric = (r(th + h) - r(th - h)) / (2.0 * h);
            EXPECT_NEAR(compute_cel_angular_response_deriv(th, pi, sun), numeric, 1e-5)
                << "sun " << sun << " theta " << theta_deg;
        }
    }
}

TEST_F(PowerEnvironment, EarthViewFactorAsFitted)
{
    // At r = 2 x 6378.137 km: rho = 30 deg, K = (0.664 + 0.521 rho - 0.203 rho^2) sin^2 rho = 0.2202853,
    // ln h = ln 6378.137 = 8.760631. a < 90: K (1 - 0.0031 a - 0.0668 / 90 a ln h); a >= 90:
    // K ((2.395 - 0.02345 a + 5.367e-5 a^2) - ln h (0.1091 - 0.000215 a - 2.833e-6 a^2)); below 0.001: 0.
    g_orb_state.orb_pos[0] = 2.0 * earth_radius;
    g_orb_state.orb_pos[1] = 0.0;
    g_orb_state.orb_pos[2] = 0.0;
    struct row { double a, expected; };
    const row rows[] = {
        {0.0, 0.2202853399},
        {45.0, 0.1250989241},
        {89.999, 0.0299146235},
        {90.0, 0.0295167318},
        {100.0, 0.0148598721},
        {120.0, 0.0},  // the fit goes negative (-0.00408) between about 110 and 165 degrees
        {150.0, 0.0},
        {180.0, 0.0220926140},  // and rises again facing away: (-0.087092 + 8.760631 x 0.0213892) K
    };
    for (const row& r : rows)
        EXPECT_NEAR(compute_earth_view_factor(r.a), r.expected, 1e-9) << r.a;
    EXPECT_NEAR(g_env_state.env_earth_ang_radius, pi / 6.0, 1e-12);
}

TEST_F(PowerEnvironment, EarthViewFactorJustAboveTheSurface)
{
    // Altitudes under 1 km keep their own logarithm. rho = arcsin(R / (R + h)), K as above; at a = 45:
    // K (1 - 0.1395 - 0.0334 ln h). h = 0.5 km: rho = 1.5582753, K = 0.9827783, ln h = -0.6931472,
    // F = 0.9827783 x 0.8836511 = 0.8684331. h = 2 km: rho = 1.5457568, K = 0.9836814,
    // F = 0.9836814 x 0.8373489 = 0.8236845.
    struct row { double h_km, expected; };
    const row rows[] = {
        {0.5, 0.8684331313},
        {2.0, 0.8236845059},
    };
    for (const row& r : rows) {
        g_orb_state.orb_pos[0] = 0.0;
        g_orb_state.orb_pos[1] = earth_radius + r.h_km;
        g_orb_state.orb_pos[2] = 0.0;
        EXPECT_NEAR(compute_earth_view_factor(45.0), r.expected, 1e-7) << r.h_km;
    }
}

TEST_F(PowerEnvironment, EarthViewFactorBelowTheSurfaceStaysFinite)
{
    for (double r : {earth_radius, 6000.0, 0.0}) {
        g_orb_state.orb_pos[0] = r;
        g_orb_state.orb_pos[1] = 0.0;
        g_orb_state.orb_pos[2] = 0.0;
        for (double a : {0.0, 90.0, 150.0})
            EXPECT_TRUE(std::isfinite(compute_earth_view_factor(a))) << r << " " << a;
        EXPECT_TRUE(std::isfinite(g_env_state.env_earth_ang_radius));
    }
}

TEST_F(PowerEnvironment, AlbedoAndInfraredAtNadirAndEdgeOn)
{
    // Nadir along body -Z; the view factors of the table above at r = 2 R.
    g_orb_state.orb_pos[0] = 2.0 * earth_radius;
    set_nadir(0.0, 0.0, -1.0);
    g_env_state.env_albedo_flux = 400.0;
    g_env_state.env_ir_flux = 237.0;
    struct row { double theta, phi, factor; };
    const row rows[] = {
        {-pi / 2.0, 0.0, 0.2202853399},   // facing nadir
        {0.0, 0.0, 0.0295167318},         // edge-on (90 degrees)
        {0.0, 2.0, 0.0295167318},
        {pi / 4.0, 0.0, 0.0},             // 135 degrees from nadir: the fit is negative there
        {pi / 2.0, 0.0, 0.0220926140},    // facing away, where the fit rises again
    };
    for (const row& r : rows) {
        EXPECT_NEAR(compute_pan_flux_albedo(r.theta, r.phi), 400.0 * r.factor, 1e-6);
        EXPECT_NEAR(compute_pan_flux_ir(r.theta, r.phi), 237.0 * r.factor, 1e-6);
    }
}

TEST_F(PowerEnvironment, SunFluxesOnASurface)
{
    g_orb_state.orb_pos[0] = 2.0 * earth_radius;
    set_sun(1.0, 0.0, 0.0);
    set_nadir(0.0, 0.0, -1.0);
    g_env_state.env_solar_flux = 1361.0f;
    g_env_state.env_albedo_flux = 0.0;
    struct row { double theta, phi, cosine_law, through_cells; };
    const row rows[] = {
        {0.0, 0.0, 1361.0, 1361.0},                                   // facing the Sun
        {0.0, 40.0 * deg, 1361.0 * std::cos(40.0 * deg), 1361.0 * std::cos(40.0 * deg)},
        {0.0, 62.5 * deg, 1361.0 * std::cos(62.5 * deg), 1361.0 * 0.3985282213},
        {80.0 * deg, 0.0, 1361.0 * std::cos(80.0 * deg), 0.0},        // beyond the maximum incidence
        {0.0, pi, 0.0, 0.0},                                          // back to the Sun
    };
    for (const row& r : rows) {
        EXPECT_NEAR(compute_pan_flux_sun_cos(r.theta, r.phi), r.cosine_law, 1e-6);
        EXPECT_NEAR(compute_pan_flux_sun_albedo(r.theta, r.phi), r.through_cells, 1e-6);
        EXPECT_NEAR(compute_pan_flux_absorbed_solar(r.theta, r.phi), r.cosine_law, 1e-6);
    }
    // In eclipse the direct Sun is gone; albedo is not gated by the eclipse flag.
    g_env_state.env_eclipse = -1;
    g_env_state.env_albedo_flux = 100.0;
    EXPECT_EQ(compute_pan_flux_sun_cos(0.0, 0.0), 0.0);
    EXPECT_NEAR(compute_pan_flux_sun_albedo(-pi / 2.0, 0.0), 100.0, 1e-9);
    EXPECT_NEAR(compute_pan_flux_absorbed_solar(-pi / 2.0, 0.0), 100.0 * 0.2202853399, 1e-6);
}

TEST_F(PowerEnvironment, EdgeOnFacesTakeTheViewFactorBranchOfTheirAngles)
{
    // A horizontal nadir (z = 0, h = 1) whose azimuth the environment found with math_atan2 on an
    // exact zero x (pi/2 or 3 pi/2 with the 15-digit pi), and lateral faces at 0, pi/2, pi, 3 pi/2:
    // cos i = h cos(az - phi) is a few 1e-15 away from 0, and its sign picks the branch of the view
    // factor fit at 90 degrees. Worked with the same 15-digit angles (cos(az - phi), then
    // a = (pi/2 + atan(-x / sqrt(1.0000000001 - x^2))) x 180 / pi):
    //   az pi/2:   phi 0 and pi give x = +1.6155e-15, a = 89.99999999999991: a < 90;
    //   az 3 pi/2: phi 0 gives x = -4.6246e-15, a = 90.00000000000027: a >= 90;
    //              phi pi gives x = +1.3935e-15, a = 89.99999999999993: a < 90.
    // At r = 2 R (K = 0.2202853399, ln h = 8.760631): a < 90 at 90 gives K (0.721 - 0.0668 ln h)
    // = 0.0299125083, a >= 90 gives 0.0295167318.
    constexpr double below_90 = 0.0299125083;
    constexpr double from_90 = 0.0295167318;
    g_orb_state.orb_pos[0] = 2.0 * earth_radius;
    g_env_state.env_albedo_flux = 400.0;
    g_env_state.env_ir_flux = 237.0;
    g_env_state.env_eclipse = -1;
    g_env_state.env_earth_z = 0.0;
    g_env_state.env_earth_h = 1.0;
    struct row { double nadir_az, phi, factor; };
    const row rows[] = {
        {pi / 2.0, 0.0, below_90},
        {pi / 2.0, pi, below_90},
        {3.0 * pi / 2.0, 0.0, from_90},
        {3.0 * pi / 2.0, pi, below_90},
    };
    for (const row& r : rows) {
        g_env_state.env_earth_az = r.nadir_az;
        const pow_flux_terms terms = current_pow_flux_terms();
        double solar = 0.0;
        double ir = 0.0;
        compute_pan_fluxes_absorbed_ir(0.0, r.phi, solar, ir, terms);
        EXPECT_NEAR(ir, 237.0 * r.factor, 1e-7) << r.nadir_az << " " << r.phi;
        EXPECT_NEAR(solar, 400.0 * r.factor, 1e-7) << r.nadir_az << " " << r.phi;
        EXPECT_NEAR(compute_pan_flux_ir(0.0, r.phi), 237.0 * r.factor, 1e-7) << r.nadir_az << " " << r.phi;
    }
}

TEST_F(PowerEnvironment, DefaultOrbitAtTheStartDate)
{
    // Equatorial orbit of 7174 km with zero pointing: nadir is body -Z, the Earth's angular radius
    // arcsin(6378.137 / 7174) = 1.0952940 rad; on 21 March 2001 the Sun's declination is about
    // +0.39 deg (equinox 20 March 13:31 UT), which is the Sun's component along the orbit normal (body Y).
    for (int k = 0; k < 12; ++k) {
        g_env.env_albedo_month[k] = 0.30f + 0.01f * k;
        g_env.env_ir_month[k] = 200.0f + k;
    }
    update_pow_environment(g_sim_control.sim_date_start);
    const env_state_rec& e = g_env_state;
    EXPECT_NEAR(e.env_earth_z, -1.0, 1e-9);
    EXPECT_NEAR(e.env_earth_ang_radius, 1.0952940, 1e-5);
    EXPECT_NEAR(e.env_sun_h * std::sin(e.env_sun_az), std::sin(0.39 * deg), 0.0015);
    EXPECT_NEAR(e.env_solar_flux, flux_21_march_2001, 1.5);
    EXPECT_EQ(e.env_albedo_current, g_env.env_albedo_month[2]);  // March
    EXPECT_EQ(e.env_ir_current, g_env.env_ir_month[2]);
    EXPECT_EQ(e.env_ir_flux, static_cast<double>(g_env.env_ir_month[2]));
    // A surface whose normal points at the Sun receives the date's full flux when lit.
    if (e.env_eclipse == 0) {
        const double theta = std::asin(e.env_sun_z);
        EXPECT_NEAR(compute_pan_flux_sun_cos(theta, e.env_sun_az), e.env_solar_flux, 1e-3);
    }
}

TEST_F(PowerEnvironment, EclipseAndAlbedoAlongOneOrbit)
{
    // Shadow of a cylinder of radius R on a circular equatorial orbit with the Sun in its plane:
    // a fraction arcsin(R / r) / pi = 0.348643 of the period 2 pi sqrt(r^3 / mu) = 6047.18 s,
    // that is 2108.3 s. Albedo: largest at the sub-solar point (phase factor 1), zero in the shadow.
    const double step_s = 5.0;
    const int steps = static_cast<int>(6047.18 / step_s);
    int shadow_steps = 0;
    double max_albedo = 0.0;
    for (int n = 0; n < steps; ++n) {
        update_pow_environment(g_sim_control.sim_date_start + n * step_s / 86400.0);
        const env_state_rec& e = g_env_state;
        ASSERT_TRUE(e.env_eclipse == 0 || e.env_eclipse == -1);
        if (e.env_eclipse) {
            ++shadow_steps;
            EXPECT_EQ(e.env_albedo_flux, 0.0);
            EXPECT_EQ(compute_pan_flux_sun_cos(std::asin(e.env_sun_z), e.env_sun_az), 0.0);
        } else {
            EXPECT_NEAR(compute_pan_flux_sun_cos(std::asin(e.env_sun_z), e.env_sun_az), e.env_solar_flux, 1e-3);
        }
        max_albedo = std::max(max_albedo, e.env_albedo_flux);
    }
    EXPECT_NEAR(shadow_steps * step_s, 2108.3, 25.0);
    EXPECT_NEAR(max_albedo, flux_21_march_2001 * 0.38, 0.01 * flux_21_march_2001 * 0.38);
}

TEST_F(PowerEnvironment, SpinTurnsTheYawReducedOnce)
{
    // 1 turn per minute: 360 deg per minute of simulated time, one 360 removed at most.
    g_att_point.att_spin_rate = 1.0;
    struct row { double minutes, yaw0, expected; };
    const row rows[] = {
        {0.0, 5.0, 5.0},
        {0.5, 5.0, 185.0},
        {1.5, 5.0, 185.0},    // 545 - 360
        {2.0, 5.0, 365.0},    // 725 reduced once only
        {0.25, -100.0, 350.0},  // -10 + 360
    };
    for (const row& r : rows) {
        g_att_point.att_yaw0_deg = r.yaw0;
        update_pow_environment(g_sim_control.sim_date_start + r.minutes / 1440.0);
        EXPECT_NEAR(g_att_point.att_yaw_cur_deg, r.expected, 1e-6) << r.minutes;
    }
    g_att_point.att_pitch_deg = 12.0;
    g_att_point.att_roll_deg = -7.0;
    update_pow_environment(g_sim_control.sim_date_start);
    EXPECT_EQ(g_att_point.att_pitch_cur_deg, 12.0);
    EXPECT_EQ(g_att_point.att_roll_cur_deg, -7.0);
}

TEST_F(PowerEnvironment, BelowTheSurfaceNothingIsUndefined)
{
    g_orb.orb_semi_major_axis = 3200.0;
    for (int n = 0; n < 60; ++n) {
        update_pow_environment(g_sim_control.sim_date_start + n / 1440.0 * 2.0);
        const env_state_rec& e = g_env_state;
        for (double v : {e.env_earth_ang_radius, e.env_cos_sun_earth_sat, double(e.env_solar_flux),
                         e.env_albedo_flux, e.env_cos_sun_nadir, e.env_sun_az, e.env_earth_az, e.env_sun_z,
                         e.env_earth_z, e.env_sun_h, e.env_earth_h})
            ASSERT_TRUE(std::isfinite(v));
        ASSERT_TRUE(std::isfinite(compute_pan_flux_ir(0.3, 1.0)));
        ASSERT_TRUE(std::isfinite(compute_pan_flux_absorbed_solar(0.3, 1.0)));
    }
}
