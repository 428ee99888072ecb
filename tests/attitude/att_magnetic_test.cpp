// Geomagnetic field and magnetic torque. Coefficients against the printed table; the field on the
// equator against an independent evaluation with the standard library's associated Legendre functions
// (std::assoc_legendre, no Condon-Shortley phase) and Schmidt semi-normalisation
// sqrt(2 (n - m)! / (n + m)!); torque properties of m x B.

#include "attitude/att_couples.h"
#include "attitude/att_records.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kEpoch = 16425.0;  // time origin of the coefficients: 45 years of 365 days

// n, m, g, g rate, h, h rate (nT, nT/yr): the model's coefficient table.
struct Coef { int n, m; double g, gd, h, hd; };
const Coef kTable[] = {
    {1, 0, -29682, 17.6, 0, 0},     {1, 1, -1789, 13.0, 5318, -18.3}, {2, 0, -2197, -13.2, 0, 0},
    {2, 1, 3074, 3.7, -2356, -15.0}, {2, 2, 1685, -0.8, -425, -8.8},   {3, 0, 1329, 1.5, 0, 0},
    {3, 1, -2268, -6.4, -263, 4.1},  {3, 2, 1249, -0.2, 302, 2.2},     {3, 3, 769, -8.1, -406, -12.1},
    {4, 0, 941, 0.8, 0, 0},          {4, 1, 782, 0.9, 262, 1.8},       {4, 2, 291, -6.9, -232, 1.2},
    {4, 3, -421, 0.5, 98, 2.7},      {4, 4, 116, -4.6, -301, -1.0},    {5, 0, -210, 0.8, 0, 0},
    {5, 1, 352, 0.1, 44, 0.2},       {5, 2, 237, -1.5, 157, 1.2},      {5, 3, -122, -2.0, -151.7, 0},
    {5, 4, -167, -0.1, -64, 1.8},    {5, 5, -26, 2.3, 99, 0.9},        {6, 0, 66, 0.5, 0, 0},
    {6, 1, 64, -0.4, -16, 0.3},      {6, 2, 65, 0.6, 77, -1.6},        {6, 3, -172, 1.9, 67, -0.2},
    {6, 4, 2, -0.2, -57, -0.9},      {6, 5, 17, -0.2, 4, 1.0},         {6, 6, -94, 0, 28, 2.2},
};

double factorial(int k) { return k <= 1 ? 1.0 : k * factorial(k - 1); }

// Schmidt semi-normalised P(n, m) at x = cos(colatitude) = 0, and dP/dtheta at the equator:
// dP/dtheta = -sin(theta) dP/dx and (1 - x^2) dP(n,m)/dx = (n + m) P(n-1,m) - n x P(n,m), so at x = 0
// dP/dtheta = -(n + m) P(n-1, m) (same normalisation factor as degree n).
double schmidt(int n, int m) { return m == 0 ? 1.0 : std::sqrt(2 * factorial(n - m) / factorial(n + m)); }
double p_equator(int n, int m) { return schmidt(n, m) * std::assoc_legendre(n, m, 0.0); }
double dp_equator(int n, int m)
{
    const double prev = (m <= n - 1) ? std::assoc_legendre(n - 1, m, 0.0) : 0.0;
    return -schmidt(n, m) * (n + m) * prev;
}


double norm3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Independent spherical components (up, south, east) [nT] at any point, with the standard library's
// Legendre functions: P = S(n,m) P_n^m(cos theta), dP/dtheta = S(n,m) (n x P_n^m - (n + m) P_{n-1}^m) /
// sin theta (from (1 - x^2) dP_n^m/dx = (n + m) P_{n-1}^m - n x P_n^m); coefficients value + rate
// (date / 365 - 45); B_r = sum (n+1) rho^(n+2) sum (g cos m lon + h sin m lon) P,
// B_theta = -sum rho^(n+2) sum (g cos + h sin) dP/dtheta, B_phi = -sum rho^(n+2) sum m (-g sin + h cos) P
// / sin theta, rho = 6371 / r; theta = 90 deg - latitude.
void reference_field(double date, double r, double lat, double lon, double& br, double& bt, double& bp)
{
    const double yrs = date / 365.0 - 45.0;
    const double theta = kPi / 2 - lat;
    const double x = std::cos(theta), st = std::sin(theta);
    br = bt = bp = 0.0;
    for (const Coef& c : kTable) {
        const double g = c.g + c.gd * yrs, h = c.h + c.hd * yrs;
        const double rho = std::pow(6371.0 / r, c.n + 2);
        const double pnm = std::assoc_legendre(c.n, c.m, x);
        const double pprev = (c.m <= c.n - 1) ? std::assoc_legendre(c.n - 1, c.m, x) : 0.0;
        const double p = schmidt(c.n, c.m) * pnm;
        const double dp = schmidt(c.n, c.m) * (c.n * x * pnm - (c.n + c.m) * pprev) / st;
        const double cm = std::cos(c.m * lon), sm = std::sin(c.m * lon);
        br += (c.n + 1) * rho * (g * cm + h * sm) * p;
        bt -= rho * (g * cm + h * sm) * dp;
        bp -= rho * c.m * (-g * sm + h * cm) * p / st;
    }
}

} // namespace

TEST(AttMagnetic, CoefficientsAtTheirEpochAndOneYearLater)
{
    double g[28], h[28];
    compute_att_geomag_coefficients(kEpoch, g, h);
    for (const Coef& c : kTable) {
        const int k = c.n * (c.n + 1) / 2 + c.m;
        EXPECT_NEAR(g[k], c.g, 1e-9) << c.n << "," << c.m;
        EXPECT_NEAR(h[k], c.h, 1e-9) << c.n << "," << c.m;
    }
    compute_att_geomag_coefficients(kEpoch + 365.0, g, h);
    for (const Coef& c : kTable) {
        const int k = c.n * (c.n + 1) / 2 + c.m;
        EXPECT_NEAR(g[k], c.g + c.gd, 1e-9) << c.n << "," << c.m;
        EXPECT_NEAR(h[k], c.h + c.hd, 1e-9) << c.n << "," << c.m;
    }
    EXPECT_NEAR(g[1], -29664.4, 1e-9);  // g(1,0) = -29682 + 17.6
    EXPECT_NEAR(h[19], -62.2, 1e-9);    // h(5,4) = -64 + 1.8
    EXPECT_NEAR(h[18], -151.7, 1e-9);   // h(5,3) has no rate
    EXPECT_NEAR(g[27], -94.0, 1e-9);    // g(6,6) has no rate
}

TEST(AttMagnetic, FieldOnTheEquatorAtLongitudeZero)
{
    // Up = +x, east = +y, north = +z there: B_x = B_r, B_y = B_phi, B_z = -B_theta, with (cos m lon = 1,
    // sin m lon = 0) B_r = sum (n+1) rho^(n+2) sum g P, B_theta = -sum rho^(n+2) sum g dP/dtheta,
    // B_phi = -sum rho^(n+2) sum m h P, rho = 6371 / r. Within 1e-12 T (1e-3 nT).
    for (double r : {6371.0, 7000.0, 42164.0}) {
        double br = 0, bt = 0, bp = 0;
        for (const Coef& c : kTable) {
            const double rho = std::pow(6371.0 / r, c.n + 2);
            br += (c.n + 1) * rho * c.g * p_equator(c.n, c.m);
            bt -= rho * c.g * dp_equator(c.n, c.m);
            bp -= rho * c.m * c.h * p_equator(c.n, c.m);
        }
        double b[3];
        compute_att_geomag_field(kEpoch, r, 0.0, 0.0, b);
        EXPECT_NEAR(b[0], br * 1e-9, 1e-12) << r;
        EXPECT_NEAR(b[1], bp * 1e-9, 1e-12) << r;
        EXPECT_NEAR(b[2], -bt * 1e-9, 1e-12) << r;
    }
    // Size check: at the reference radius the equatorial field is about 30000 nT, pointing north.
    double b[3];
    compute_att_geomag_field(kEpoch, 6371.0, 0.0, 0.0, b);
    EXPECT_GT(b[2], 25000e-9);
    EXPECT_LT(norm3(b), 40000e-9);
}

TEST(AttMagnetic, FieldAnywhereAgainstStandardLegendreFunctions)
{
    // Off the equator, at any longitude (negative ones reduced into [0, 2 pi)) and away from the
    // coefficient epoch: Earth-fixed components from the reference spherical components with the
    // geodetic latitude d: B_x = (B_r cos d + B_theta sin d) cos lon - B_phi sin lon,
    // B_y = (B_r cos d + B_theta sin d) sin lon + B_phi cos lon, B_z = B_r sin d - B_theta cos d.
    // Within 1e-10 of |B| (rounding of two different evaluations).
    struct Case { double date, r, lat_deg, lon_deg; };
    const Case cases[] = {
        {18262.0, 7000.0, 35.0, 120.0},  {kEpoch + 3650.0, 6800.0, -62.0, -110.0},
        {17000.5, 8000.0, 80.0, -10.0},  {19000.0, 6371.0, -5.0, 179.9},
        {18500.0, 42164.0, 50.5, 0.5},   {15000.0, 6500.0, -89.0, 300.0},
    };
    for (const Case& c : cases) {
        const double lat = c.lat_deg * kPi / 180, lon = c.lon_deg * kPi / 180;
        double br, bt, bp;
        reference_field(c.date, c.r, lat, lon, br, bt, bp);
        const double horiz = br * std::cos(lat) + bt * std::sin(lat);
        const double expect[3] = {(horiz * std::cos(lon) - bp * std::sin(lon)) * 1e-9,
                                  (horiz * std::sin(lon) + bp * std::cos(lon)) * 1e-9,
                                  (br * std::sin(lat) - bt * std::cos(lat)) * 1e-9};
        double b[3];
        compute_att_geomag_field(c.date, c.r, lon, lat, b);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(b[k], expect[k], 1e-10 * norm3(expect)) << c.lat_deg << " " << c.lon_deg << " k " << k;
        }
    }
}

TEST(AttMagnetic, TorqueSignAndFrameOnAnEquatorialOrbit)
{
    // Default orbit (equatorial, propagated at 5e-6 deg), body angles 0: body axes are along-track
    // (east), orbit normal (north) and radial (up), so the body field is (B_phi, -B_theta, B_r) of the
    // reference at the ground point. T = m x B: m = (0, 0, 1) gives (B_theta, B_phi, 0);
    // m = (1, 0, 0) gives (0, -B_r, -B_theta); m = (0, 2, 0) gives (2 B_r, 0, -2 B_phi).
    // Within 1e-11 T per A m2 (the 1e-7 rad latitude of the orbit, rounding).
    struct Case { double date; double m[3]; };
    const Case cases[] = {
        {18262.0, {0, 0, 1}}, {18262.0, {1, 0, 0}}, {18700.3, {0, 2, 0}}, {19123.77, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        set_model_defaults();
        g_att_point.att_yaw_cur_deg = g_att_point.att_pitch_cur_deg = g_att_point.att_roll_cur_deg = 0.0;
        update_orb_sat_sun_eclipse(c.date);
        double* p = g_orb_state.orb_pos;
        double* gp = g_orb_state.orb_ground_point;
        compute_orb_ground_point(c.date, p[0], p[1], p[2], gp[0], gp[1], gp[2]);
        for (int k = 0; k < 3; ++k) {
            g_att.att_dip_res[k] = c.m[k];
            g_att.att_mtq_cmd[k] = 0;
        }
        double br, bt, bp;
        reference_field(c.date, norm3(p), gp[1], gp[0], br, bt, bp);
        const double bb[3] = {bp * 1e-9, -bt * 1e-9, br * 1e-9};
        const double expect[3] = {c.m[1] * bb[2] - c.m[2] * bb[1], c.m[2] * bb[0] - c.m[0] * bb[2],
                                  c.m[0] * bb[1] - c.m[1] * bb[0]};
        double torque[3];
        compute_att_magnetic_torque(c.date, torque);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(torque[k], expect[k], 1e-11 * norm3(c.m)) << c.date << " k " << k;
        }
    }
}

TEST(AttMagnetic, ZeroDipoleGivesZeroTorqueButKeepsTheField)
{
    set_model_defaults();
    update_orb_sat_sun_eclipse(18262.0);
    double* p = g_orb_state.orb_pos;
    double* gp = g_orb_state.orb_ground_point;
    compute_orb_ground_point(18262.0, p[0], p[1], p[2], gp[0], gp[1], gp[2]);
    for (int k = 0; k < 3; ++k) {
        g_att.att_dip_res[k] = 0.0;
        g_att.att_mtq_cmd[k] = 0;
        g_att.att_dip_mtq[k] = 5.0;
    }
    double torque[3] = {9, 9, 9};
    compute_att_magnetic_torque(18262.0, torque);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(torque[k], 0.0);
        EXPECT_EQ(g_att.att_dip_actual[k], 0.0);
    }
    EXPECT_GT(norm3(g_att_torque.att_field_ecef), 1e-6);  // tens of microtesla at 800 km
}

TEST(AttMagnetic, TorqueIsDipoleCrossField)
{
    // att_dip_actual = cmd * torquer + residual (a command of -1 reverses the torquer); the torque is
    // perpendicular to the dipole and no larger than |m| |B| (rotations keep |B|).
    set_model_defaults();
    update_orb_sat_sun_eclipse(19000.5);
    double* p = g_orb_state.orb_pos;
    double* gp = g_orb_state.orb_ground_point;
    compute_orb_ground_point(19000.5, p[0], p[1], p[2], gp[0], gp[1], gp[2]);
    g_att.att_dip_res[0] = 1.0; g_att.att_dip_res[1] = -2.0; g_att.att_dip_res[2] = 0.5;
    g_att.att_dip_mtq[0] = 3.0; g_att.att_dip_mtq[1] = 3.0; g_att.att_dip_mtq[2] = 3.0;
    g_att.att_mtq_cmd[0] = -1; g_att.att_mtq_cmd[1] = 0; g_att.att_mtq_cmd[2] = 2;
    double torque[3];
    compute_att_magnetic_torque(19000.5, torque);
    const double* m = g_att.att_dip_actual;
    EXPECT_DOUBLE_EQ(m[0], -2.0);
    EXPECT_DOUBLE_EQ(m[1], -2.0);
    EXPECT_DOUBLE_EQ(m[2], 6.5);
    EXPECT_NEAR(torque[0] * m[0] + torque[1] * m[1] + torque[2] * m[2], 0.0, 1e-15);
    EXPECT_LE(norm3(torque), norm3(m) * norm3(g_att_torque.att_field_ecef) * (1 + 1e-12));
    EXPECT_GT(norm3(torque), 0.0);
}

TEST(AttMagnetic, FieldAtThePolesIsFiniteAndContinuous)
{
    // At latitude +-90 deg the east component is a 0 / 0 limit: the field is taken a hair from the pole.
    for (double sign : {1.0, -1.0}) {
        double at_pole[3], near_pole[3];
        compute_att_geomag_field(18262.0, 7000.0, 0.7, sign * 3.14159265358979 / 2, at_pole);
        compute_att_geomag_field(18262.0, 7000.0, 0.7, sign * (3.14159265358979 / 2 - 1e-7), near_pole);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(std::isfinite(at_pole[k]));
            EXPECT_NEAR(at_pole[k], near_pole[k], 1e-5 * norm3(near_pole)) << sign << " " << k;
        }
    }
    // No distance (nothing propagated): no field, no NaN.
    double b[3] = {1, 1, 1};
    compute_att_geomag_field(18262.0, 0.0, 0.0, 0.0, b);
    EXPECT_EQ(b[0], 0.0);
    EXPECT_EQ(b[2], 0.0);
}
