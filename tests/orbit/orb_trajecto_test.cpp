// Two-body propagation, Sun position, eclipse and ground point against independent values:
// Kepler's third law with the published GM, the Astronomical Almanac's low-precision solar
// coordinates, the IAU 1982 sidereal time, the WGS-84 forward conversion and a separate geometric
// eclipse computation.

#include "model/model_defaults.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"
#include "power/power_records.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;
constexpr double kGmPublished = 398600.4418;   // [km3/s2] IERS / WGS-84 value of GM
constexpr double kAu = 149597870.7;            // [km] IAU 2012 astronomical unit
// Precession in right ascension m = 3.07496 s/yr = 46.1244 arcsec/yr (IAU 1976), in rad per day.
constexpr double kPrecRaPerDay = 46.1244 / 3600.0 * kDeg / 365.25;

// Day count of 2001-03-21 13:12:00.864, the default epoch (day 80.55001 of 2001): 2001-01-01 is
// 18628 days after 1950-01-01 (51 years, 13 leap days), plus 79.55001 days.
constexpr double kDefaultEpoch = 18628.0 + 79.55001;

void set_circular_orbit(double a)
{
    set_model_defaults();
    g_orb.orb_inclination = 0.0;
    g_orb.orb_raan = 0.0;
    g_orb.orb_eccentricity = 0.0;
    g_orb.orb_arg_perigee = 0.0;
    g_orb.orb_mean_anomaly = 0.0;
    g_orb.orb_semi_major_axis = a;
}

double norm3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double angle_between(const double* a, const double* b)
{
    const double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (norm3(a) * norm3(b));
    return std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
}

// Astronomical Almanac low-precision Sun (accuracy 0.01 deg, 1950-2050), equator and equinox of date,
// turned about the pole back to the 1950 equinox by the accumulated precession in right ascension.
// t: day count; returns the Sun's position in km.
void almanac_sun_1950(double t, double out[3])
{
    const double n = t - 18262.5;  // days from J2000.0 (2000-01-01 12:00)
    const double l = (280.460 + 0.9856474 * n) * kDeg;
    const double g = (357.528 + 0.9856003 * n) * kDeg;
    const double lam = l + (1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * kDeg;
    const double eps = (23.439 - 0.0000004 * n) * kDeg;
    const double r = (1.00014 - 0.01671 * std::cos(g) - 0.00014 * std::cos(2 * g)) * kAu;
    const double x = std::cos(lam), y = std::cos(eps) * std::sin(lam), z = std::sin(eps) * std::sin(lam);
    const double p = kPrecRaPerDay * t;
    out[0] = r * (std::cos(p) * x + std::sin(p) * y);
    out[1] = r * (-std::sin(p) * x + std::cos(p) * y);
    out[2] = r * z;
}

// IAU 1982 Greenwich mean sidereal time (Meeus, Astronomical Algorithms 12.4) of the day count t,
// minus the precession in right ascension since 1950: the angle from the x axis of the 1950 frame.
double sidereal_from_1950_equinox(double t)
{
    const double jd = t + 2433282.5;  // JD of 1950-01-01 00:00 is 2433282.5
    const double tc = (jd - 2451545.0) / 36525.0;
    double gmst = 280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * tc * tc
        - tc * tc * tc / 38710000.0;
    double th = gmst * kDeg - kPrecRaPerDay * t;
    th = std::fmod(th, 2 * kPi);
    if (th < 0) th += 2 * kPi;
    return th;
}

double wrap_pi(double a)
{
    a = std::fmod(a, 2 * kPi);
    if (a <= -kPi) a += 2 * kPi;
    if (a > kPi) a -= 2 * kPi;
    return a;
}

} // namespace

TEST(OrbTrajecto, CircularOrbitRadiusSpeedAndPeriod)
{
    // Period T = 2 pi sqrt(a^3 / GM) and speed sqrt(GM / a) with the published GM; the model's own GM
    // (398601.3) differs by 2.2e-6, inside the tolerances. e = 0 is propagated as 1e-7 (radius within
    // a e < 0.005 km of a).
    struct Case { double a; double period_s; double speed; };
    const Case cases[] = {
        {6878.137, 5676.978, 7.612608},  // 500-km altitude
        {7174.0, 6047.182, 7.453980},
        {42164.0, 86163.571, 3.074666},  // geostationary radius: one sidereal day (86164.09 s)
    };
    for (const Case& c : cases) {
        set_circular_orbit(c.a);
        const double t0 = kDefaultEpoch;
        update_orb_sat_sun_eclipse(t0);
        EXPECT_NEAR(norm3(g_orb_state.orb_pos), c.a, 0.005) << c.a;
        EXPECT_NEAR(norm3(g_orb_state.orb_vel), c.speed, c.speed * 1e-5) << c.a;
        EXPECT_NEAR(g_orb_state.orb_mean_anomaly_now, 0.0, 1e-9) << c.a;

        // A quarter of the period later the mean anomaly has advanced pi/2.
        update_orb_sat_sun_eclipse(t0 + c.period_s / 4 / 86400.0);
        EXPECT_NEAR(g_orb_state.orb_mean_anomaly_now, kPi / 2, 2e-5) << c.a;
        EXPECT_NEAR(norm3(g_orb_state.orb_pos), c.a, 0.005) << c.a;

        // After a whole period the satellite is back where it started (within 2e-5 of the orbit).
        double p0[3];
        update_orb_sat_sun_eclipse(t0);
        for (int k = 0; k < 3; ++k) p0[k] = g_orb_state.orb_pos[k];
        update_orb_sat_sun_eclipse(t0 + c.period_s / 86400.0);
        EXPECT_LT(angle_between(p0, g_orb_state.orb_pos), 2e-5) << c.a;
    }
}

TEST(OrbTrajecto, DefaultOrbitApogeeAndPeriodFromItsElements)
{
    // Defaults: a = 7174 km, e = 0 (propagated as 1e-7): apogee a (1 + e) = 7174.0007 km.
    // Period from a, not from the 15 rev/day mean motion: 2 pi sqrt(7174^3 / 398600.4418)
    // = 2 pi sqrt(369219064024 / 398600.4418) = 6047.18 s (100.8 min, where 15 rev/day is 96 min).
    set_model_defaults();
    const double period_days = 6047.182 / 86400.0;
    double r_max = 0.0;
    double r_min = 1e300;
    for (int k = 0; k <= 360; ++k) {
        update_orb_sat_sun_eclipse(kDefaultEpoch + period_days * k / 360.0);
        const double r = norm3(g_orb_state.orb_pos);
        r_max = std::fmax(r_max, r);
        r_min = std::fmin(r_min, r);
    }
    EXPECT_NEAR(r_max, 7174.0007, 0.001);
    EXPECT_NEAR(r_min, 7173.9993, 0.001);

    // Half a period after the epoch the mean anomaly is pi; the record keeps its zeros.
    update_orb_sat_sun_eclipse(kDefaultEpoch + period_days / 2);
    EXPECT_NEAR(g_orb_state.orb_mean_anomaly_now, kPi, 2e-5);
    EXPECT_EQ(g_orb.orb_eccentricity, 0.0);
    EXPECT_EQ(g_orb.orb_inclination, 0.0);
}

TEST(OrbTrajecto, MeanAnomalyAtAndBeforeTheEpoch)
{
    // At the epoch M is the epoch mean anomaly; 360 deg gives 0. One second before it, M lies just
    // below 2 pi: n = sqrt(GM / a^3) = 1.0390e-3 rad/s for a = 7174 km.
    set_model_defaults();
    g_orb.orb_mean_anomaly = 360.0;
    update_orb_sat_sun_eclipse(kDefaultEpoch);
    EXPECT_NEAR(g_orb_state.orb_mean_anomaly_now, 0.0, 1e-9);
    g_orb.orb_mean_anomaly = 0.0;
    update_orb_sat_sun_eclipse(kDefaultEpoch - 1.0 / 86400.0);
    EXPECT_NEAR(g_orb_state.orb_mean_anomaly_now, 2 * kPi - 1.0390e-3, 1e-6);
}

TEST(OrbTrajecto, SunAgainstAlmanacLowPrecisionFormula)
{
    // Direction within 0.02 deg (the almanac formula is good to 0.01 deg), distance within 2e-4.
    const double dates[] = {
        18262.5,   // 2000-01-01 12:00
        18707.55,  // 2001-03-21 13:12, near the March equinox
        21914.0,   // 2010-01-01 00:00
        14777.25,  // 1990-06-15 06:00 (day count 14610 of 1990-01-01 plus 166.25)
        26845.75,  // 2023-07-01 18:00
    };
    for (double t : dates) {
        compute_sun_position(t);
        double ref[3];
        almanac_sun_1950(t, ref);
        EXPECT_LT(angle_between(g_orb_state.sun_pos, ref) / kDeg, 0.02) << t;
        EXPECT_NEAR(norm3(g_orb_state.sun_pos) / norm3(ref), 1.0, 2e-4) << t;
    }
}

TEST(OrbTrajecto, SunNearTheMarchEquinoxLiesAlongX)
{
    // 2001 March equinox: 20 March 13:31 UT (day count 18706.563); the Sun of date is then along +x,
    // turned in the 1950 frame by the precession in right ascension since 1950:
    // 46.1244 arcsec/yr x 18706.563 / 365.25 yr = 2362.3 arcsec = 0.656 deg.
    compute_sun_position(18706.563);
    const double* s = g_orb_state.sun_pos;
    const double ra = std::atan2(s[1], s[0]) / kDeg;
    const double dec = std::asin(s[2] / norm3(s)) / kDeg;
    EXPECT_NEAR(ra, -0.656, 0.02);
    EXPECT_NEAR(dec, 0.0, 0.02);
}

TEST(OrbTrajecto, NodeReferredTo1950ByThePrecessionInRightAscension)
{
    // Polar circular orbit, perigee 0, mean anomaly 0: at its epoch the satellite is at the ascending
    // node, whose inertial longitude is the node of the epoch turned back by the precession in right
    // ascension since 1950-01-01 (46.1244 arcsec/yr, IAU 1976). Epoch day counts by hand:
    // 1 January 2001 = 18628 (51 years, 13 leap days), 1 January 1975 = 9131 (25 years, 6 leap days),
    // 1 January 1950 = 0. Within 2e-4 deg (the model's 12.81161661111 deg per 1000 years).
    struct Case { int16_t year; double day; double raan; double epoch_jj; };
    const Case cases[] = {
        {2001, 80.55001, 100.0, 18628.0 + 79.55001},
        {1975, 200.25, 250.0, 9131.0 + 199.25},
        {2001, 80.55001, 0.3, 18628.0 + 79.55001},  // node of 1950 below 0: one turn added
        {1950, 1.0, 42.0, 0.0},
    };
    for (const Case& c : cases) {
        set_circular_orbit(7000.0);
        g_orb.orb_inclination = 90.0;
        g_orb.orb_raan = c.raan;
        g_orb.orb_epoch_year = c.year;
        g_orb.orb_epoch_day = c.day;
        update_orb_sat_sun_eclipse(c.epoch_jj);
        EXPECT_NEAR(g_orb_state.orb_mean_anomaly_now, 0.0, 1e-9) << c.year;
        const double* p = g_orb_state.orb_pos;
        const double node = c.raan * kDeg - kPrecRaPerDay * c.epoch_jj;
        EXPECT_NEAR(wrap_pi(std::atan2(p[1], p[0]) - node) / kDeg, 0.0, 2e-4) << c.year << " " << c.raan;
        EXPECT_NEAR(p[2], 0.0, 1e-6) << c.year;
        EXPECT_GT(g_orb_state.orb_vel[2], 0.0) << c.year;  // ascending
    }
}

TEST(OrbTrajecto, EclipseEntryAndExitOfTheDefaultOrbit)
{
    // The run of 1-s steps over one orbit from the epoch finds one entry and one exit. Independent
    // geometry: equatorial circular orbit at u = n (t - epoch) from the equinox of date (node 0, perigee
    // 0, M0 0), almanac Sun of date; in eclipse when the satellite-to-Sun direction is within
    // asin(6428 / r) of the direction of the Earth's centre. Edges found by bisection.
    set_model_defaults();
    const double a = 7174.0;
    const double n = std::sqrt(kGmPublished / (a * a * a));
    auto shadow_margin = [&](double t) {
        const double u = n * (t - kDefaultEpoch) * 86400.0;
        const double sat[3] = {a * std::cos(u), a * std::sin(u), 0.0};
        const double nn = t - 18262.5;
        const double l = (280.460 + 0.9856474 * nn) * kDeg;
        const double g = (357.528 + 0.9856003 * nn) * kDeg;
        const double lam = l + (1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * kDeg;
        const double eps = (23.439 - 0.0000004 * nn) * kDeg;
        const double rs = (1.00014 - 0.01671 * std::cos(g) - 0.00014 * std::cos(2 * g)) * kAu;
        const double sun[3] = {rs * std::cos(lam), rs * std::cos(eps) * std::sin(lam),
                               rs * std::sin(eps) * std::sin(lam)};
        const double to_sun[3] = {sun[0] - sat[0], sun[1] - sat[1], sun[2] - sat[2]};
        const double to_earth[3] = {-sat[0], -sat[1], -sat[2]};
        return std::asin(6428.0 / a) - angle_between(to_sun, to_earth);  // > 0 in shadow
    };
    auto edge = [&](double lo, double hi) {
        for (int k = 0; k < 60; ++k) {
            const double mid = 0.5 * (lo + hi);
            if ((shadow_margin(mid) > 0) == (shadow_margin(lo) > 0)) lo = mid; else hi = mid;
        }
        return 0.5 * (lo + hi);
    };

    const double start = kDefaultEpoch;
    int entries = 0, exits = 0;
    double entry_t = 0, exit_t = 0;
    update_orb_sat_sun_eclipse(start);
    int16_t prev = g_env_state.env_eclipse;
    EXPECT_EQ(prev, 0);  // the satellite starts on the Sun's side (Sun near +x, satellite at +x)
    for (int s = 1; s <= 6048; ++s) {
        const double t = start + s / 86400.0;
        update_orb_sat_sun_eclipse(t);
        const int16_t now = g_env_state.env_eclipse;
        if (prev == 0 && now == -1) { ++entries; entry_t = t; }
        if (prev == -1 && now == 0) { ++exits; exit_t = t; }
        prev = now;
    }
    ASSERT_EQ(entries, 1);
    ASSERT_EQ(exits, 1);

    const double geo_entry = edge(entry_t - 30 / 86400.0, entry_t + 30 / 86400.0);
    const double geo_exit = edge(exit_t - 30 / 86400.0, exit_t + 30 / 86400.0);
    // The step finds the first second past the edge: within 1 s plus 0.5 s for the Sun's accuracy.
    EXPECT_NEAR((entry_t - geo_entry) * 86400.0, 0.5, 1.0);
    EXPECT_NEAR((exit_t - geo_exit) * 86400.0, 0.5, 1.0);
    // Shadow length for a Sun in the orbit plane: 2 asin(6428 / 7174) / n = 2 * 1.1115 / 1.0390e-3 s.
    EXPECT_NEAR((exit_t - entry_t) * 86400.0, 2 * std::asin(6428.0 / a) / n, 3.0);
}

TEST(OrbTrajecto, InsideTheShadowSphereIsEclipse)
{
    // A satellite closer than 6428 km to the Earth's centre (a = 3200 km, accepted by the orbit
    // window) is inside the shadowing sphere: always in eclipse, never NaN.
    set_circular_orbit(3200.0);
    for (int k = 0; k < 24; ++k) {
        update_orb_sat_sun_eclipse(kDefaultEpoch + k / 24.0);
        EXPECT_EQ(g_env_state.env_eclipse, -1);
        EXPECT_NEAR(norm3(g_orb_state.orb_pos), 3200.0, 0.001);
        EXPECT_NEAR(norm3(g_orb_state.orb_earth_dir), 1.0, 1e-12);
    }
}

TEST(OrbTrajecto, KeplerSolverSatisfiesKeplersEquation)
{
    // E - e sin E = m within 1e-10 rad for every case (the equation itself is the reference).
    struct Case { double m; double e; };
    const Case cases[] = {{1.0, 0.1}, {0.5, 0.5}, {2.5, 0.7}, {4.0, 0.3}, {5.9, 0.6}, {3.0, 0.95}};
    for (const Case& c : cases) {
        const double ecc = solve_kepler(c.m, c.e);
        EXPECT_NEAR(ecc - c.e * std::sin(ecc), c.m, 1e-10) << c.m << " " << c.e;
    }
    // m = 0, or e below 1e-11: m itself.
    EXPECT_EQ(solve_kepler(0.0, 0.5), 0.0);
    EXPECT_EQ(solve_kepler(1.25, 1e-12), 1.25);
}

TEST(OrbTrajecto, HighEccentricityStaysFiniteAndOnTheEllipse)
{
    // For e from 0 to just below 1, position and velocity are finite and the radius lies between
    // perigee a (1 - e) and apogee a (1 + e); the vis-viva energy v^2 / 2 - GM / r = -GM / (2 a).
    const double eccs[] = {0.0, 0.5, 0.9, 0.99, 0.999999, 0.9999999999, 1.0 - 1e-15};
    const double a = 8000.0;
    for (double e : eccs) {
        set_circular_orbit(a);
        g_orb.orb_eccentricity = e;
        for (int k = 0; k < 200; ++k) {
            const double t = kDefaultEpoch + k * 0.0137 + 1e-7 * k * k;
            update_orb_sat_sun_eclipse(t);
            const double r = norm3(g_orb_state.orb_pos);
            const double v = norm3(g_orb_state.orb_vel);
            ASSERT_TRUE(std::isfinite(r) && std::isfinite(v)) << e << " " << k;
            ASSERT_TRUE(std::isfinite(g_orb_state.orb_mean_anomaly_now));
            const double e_used = (e == 0.0) ? 1e-7 : e;  // a zero eccentricity is propagated as 1e-7
            EXPECT_GE(r, a * (1 - e_used) - 1e-6) << e;
            EXPECT_LE(r, a * (1 + e_used) + 1e-6) << e;
            if (e <= 0.99 && std::isfinite(v)) {
                EXPECT_NEAR(v * v / 2 - orb_mu_earth / r, -orb_mu_earth / (2 * a), 1e-8 * orb_mu_earth / a) << e;
            }
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(std::isfinite(g_orb_state.orb_earth_dir[i]));
                ASSERT_TRUE(std::isfinite(g_orb_state.orb_sun_dir[i]));
            }
        }
    }
}

TEST(OrbTrajecto, NonEllipticElementsKeepThePreviousState)
{
    // e = 1 (accepted by the orbit window), e > 1 and a <= 0 do not describe an ellipse: the position,
    // velocity and mean anomaly keep the last propagated values, the Sun moves to the new date.
    struct Case { double e; double a; };
    const Case cases[] = {{1.0, 7174.0}, {1.5, 7174.0}, {0.1, 0.0}, {0.1, -7000.0}, {NAN, 7174.0}};
    for (const Case& c : cases) {
        set_model_defaults();
        update_orb_sat_sun_eclipse(kDefaultEpoch + 0.01);
        orb_state_rec before = g_orb_state;
        g_orb.orb_eccentricity = c.e;
        g_orb.orb_semi_major_axis = c.a;
        update_orb_sat_sun_eclipse(kDefaultEpoch + 0.3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(g_orb_state.orb_pos[k], before.orb_pos[k]) << c.e << " " << c.a;
            EXPECT_EQ(g_orb_state.orb_vel[k], before.orb_vel[k]);
            EXPECT_TRUE(std::isfinite(g_orb_state.orb_sun_dir[k]));
        }
        EXPECT_EQ(g_orb_state.orb_mean_anomaly_now, before.orb_mean_anomaly_now);
        EXPECT_NE(g_orb_state.sun_pos[0], before.sun_pos[0]);
    }
    // Nothing propagated yet and non-elliptic elements: the state stays at zero, no NaN.
    set_model_defaults();
    g_orb_state = orb_state_rec{};
    g_orb.orb_eccentricity = 1.0;
    update_orb_sat_sun_eclipse(kDefaultEpoch);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(g_orb_state.orb_pos[k], 0.0);
        EXPECT_EQ(g_orb_state.orb_earth_dir[k], 0.0);
    }
}

TEST(OrbTrajecto, SiderealAngleAgainstIau1982)
{
    // The angle is measured from the 1950 equinox: Meeus' GMST minus the precession in right ascension
    // since 1950, within 0.005 deg.
    const double dates[] = {0.0, 11689.0, 18262.0, 18707.55001, 21914.75, 26845.3};
    for (double t : dates) {
        const double th = compute_orb_sidereal_angle(t);
        EXPECT_GE(th, 0.0);
        EXPECT_LE(th, 2 * kPi);
        EXPECT_NEAR(wrap_pi(th - sidereal_from_1950_equinox(t)) / kDeg, 0.0, 0.005) << t;
    }
    // One sidereal day (86164.0905 s) later the angle is back, to within the precession of a day.
    const double t = 18262.3;
    EXPECT_NEAR(wrap_pi(compute_orb_sidereal_angle(t + 86164.0905 / 86400.0) - compute_orb_sidereal_angle(t)),
                0.0, 2e-6);
}

TEST(OrbTrajecto, GroundPointOnTheEquatorAndAtThePoles)
{
    // A point on the equator: latitude 0, altitude r - 6378.137, longitude = -(sidereal angle).
    // On the polar axis: latitude +-pi/2, altitude |z| - 6356.752, longitude -pi/2.
    struct Case { double t, x, y, z; double lon, lat, alt; };
    const double t1 = 18262.0, t2 = 21914.75;
    const Case cases[] = {
        {t1, 7000.0, 0.0, 0.0, wrap_pi(-sidereal_from_1950_equinox(t1)), 0.0, 621.863},
        {t2, 0.0, -6378.137, 0.0, wrap_pi(-kPi / 2 - sidereal_from_1950_equinox(t2)), 0.0, 0.0},
        {t1, 0.0, 0.0, 7000.0, -kPi / 2, kPi / 2, 643.248},
        {t2, 0.0, 0.0, -6400.0, -kPi / 2, -kPi / 2, 43.248},
    };
    for (const Case& c : cases) {
        double lon = 99, lat = 99, alt = 99;
        compute_orb_ground_point(c.t, c.x, c.y, c.z, lon, lat, alt);
        EXPECT_NEAR(wrap_pi(lon - c.lon), 0.0, 1e-4) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(lat, c.lat, 1e-12);
        EXPECT_NEAR(alt, c.alt, 1e-9);
    }
}

TEST(OrbTrajecto, GeodeticConversionInvertsTheWgs84ForwardFormula)
{
    // Forward WGS-84: N = a / sqrt(1 - e2 sin^2 lat); x = (N + h) cos lat cos lon,
    // y = (N + h) cos lat sin lon, z = (N (1 - e2) + h) sin lat; a = 6378.137 km, f = 1 / 298.257223563.
    const double wa = 6378.137, f = 1 / 298.257223563, e2 = f * (2 - f);
    struct Case { double lat_deg, lon_deg, h; };
    const Case cases[] = {{45, 30, 500}, {-60, -120, 35786}, {89.9, 10, 400}, {10, 170, -5},
                          {-30, 179.9, 0}, {1e-6, -45, 800}, {-89.999, 90, 20000}, {60, 0, 1e6}};
    for (const Case& c : cases) {
        const double la = c.lat_deg * kDeg, lo = c.lon_deg * kDeg;
        const double nn = wa / std::sqrt(1 - e2 * std::sin(la) * std::sin(la));
        const double x = (nn + c.h) * std::cos(la) * std::cos(lo);
        const double y = (nn + c.h) * std::cos(la) * std::sin(lo);
        const double z = (nn * (1 - e2) + c.h) * std::sin(la);
        double lon = 0, lat = 0, alt = 0;
        conv_orb_earth_fixed_to_geodetic(x, y, z, lon, lat, alt);
        EXPECT_NEAR(lat, la, 1e-9) << c.lat_deg << " " << c.lon_deg;
        EXPECT_NEAR(wrap_pi(lon - lo), 0.0, 1e-12);
        EXPECT_NEAR(alt, c.h, 1e-5 + 1e-12 * std::fabs(c.h));
    }
}

TEST(OrbTrajecto, GeodeticConversionStaysFiniteEverywhere)
{
    // Deep inside the Earth, near its centre and far out: the iteration ends (capped) with finite values.
    // At the centre itself only the longitude is written.
    const double pts[][3] = {{1e-3, 0, 1e-3}, {10, 5, -30}, {30, 0, 2}, {100, 100, 100}, {-3000, 10, 4000},
                             {1e8, 1e8, 1e8}, {1e-7, 1e-7, 6000}};
    for (const auto& p : pts) {
        double lon = 0, lat = 0, alt = 0;
        conv_orb_earth_fixed_to_geodetic(p[0], p[1], p[2], lon, lat, alt);
        EXPECT_TRUE(std::isfinite(lon) && std::isfinite(lat) && std::isfinite(alt)) << p[0] << " " << p[2];
        EXPECT_LE(std::fabs(lat), kPi / 2 + 1e-12);
    }
    double lon = 7, lat = 7, alt = 7;
    conv_orb_earth_fixed_to_geodetic(0.0, 0.0, 0.0, lon, lat, alt);
    EXPECT_EQ(lon, -3.14159265358979 / 2);
    EXPECT_EQ(lat, 7);
    EXPECT_EQ(alt, 7);
}
