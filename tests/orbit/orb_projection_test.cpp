// Frame changes: expected components from the frame definitions worked by hand (axes of the local
// frames at a chosen point of the orbit, elementary rotations by 90 degrees), and invariants
// (radial position, inverse chains).

#include "attitude/att_defin_attitude.h"
#include "attitude/att_records.h"
#include "model/model_defaults.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;

// An orbit with its epoch on 1950-01-01 00:00, where the node referred to 1950 equals the node as
// entered, so both local-frame forms see the same orbit plane.
void set_orbit_1950(double incl, double raan, double ecc, double argp, double m0)
{
    set_model_defaults();
    g_orb.orb_inclination = incl;
    g_orb.orb_raan = raan;
    g_orb.orb_eccentricity = ecc;
    g_orb.orb_arg_perigee = argp;
    g_orb.orb_mean_anomaly = m0;
    g_orb.orb_epoch_year = 1950;
    g_orb.orb_epoch_day = 1.0;
    g_orb.orb_semi_major_axis = 7000.0;
}

} // namespace

TEST(OrbProjection, MatrixFormLocalAxesByHand)
{
    // Node 0, inclination 0 (plane = inertial axes), perigee 90 deg, e = 0, mean anomaly 0: the
    // satellite is at argument of latitude 90 deg, on +y. Local axes (matrix form): 1 orbit normal = +z,
    // 2 minus along-track = -(-1, 0, 0) = +x, 3 radial = +y. So (1, 2, 3) has components (3, 1, 2).
    set_orbit_1950(0.0, 0.0, 0.0, 90.0, 0.0);
    g_orb_state.orb_mean_anomaly_now = 0.0;
    double v[3] = {1.0, 2.0, 3.0};
    rotate_orb_inertial_to_plane_mat(v);
    rotate_orb_plane_to_local_mat(v);
    EXPECT_NEAR(v[0], 3.0, 1e-12);
    EXPECT_NEAR(v[1], 1.0, 1e-12);
    EXPECT_NEAR(v[2], 2.0, 1e-12);

    // Inclination 90 deg, node 90 deg: the plane's x (node) is inertial +y, its normal
    // (sin i sin O, -sin i cos O, cos i) = +x, its y = normal x node = +z.
    set_orbit_1950(90.0, 90.0, 0.0, 0.0, 0.0);
    double w[3] = {1.0, 2.0, 3.0};
    rotate_orb_inertial_to_plane_mat(w);
    EXPECT_NEAR(w[0], 2.0, 1e-12);
    EXPECT_NEAR(w[1], 3.0, 1e-12);
    EXPECT_NEAR(w[2], 1.0, 1e-12);
}

TEST(OrbProjection, MatrixFormTakesTheNodeAsEnteredVectorFormRefersItTo1950)
{
    // Epoch 2001 day 80.55001: node of 1950 = node - ((2001 - 1950) x 365.25 + 79.55001) x 12.81161661111
    // / 365250 = node - 18707.30001 x 3.50763e-5 = node - 0.656183 deg.
    // Polar orbit (i = 90), node 100 deg: the inertial unit vector toward 100 deg is the node itself in
    // the matrix form, (1, 0, 0). In the vector form the plane axes are x = (cos O, sin O, 0),
    // y = +z, normal = (sin O, -cos O, 0) with O = 100 - 0.656183 deg, so the vector has the components
    // (cos 0.656183, 0, -sin 0.656183) = (0.999934, 0, -0.011452).
    set_model_defaults();
    g_orb.orb_inclination = 90.0;
    g_orb.orb_raan = 100.0;
    g_orb.orb_epoch_year = 2001;
    g_orb.orb_epoch_day = 80.55001;
    const double u[3] = {std::cos(100 * kDeg), std::sin(100 * kDeg), 0.0};
    double v[3] = {u[0], u[1], u[2]};
    rotate_orb_inertial_to_plane_mat(v);
    EXPECT_NEAR(v[0], 1.0, 1e-12);
    EXPECT_NEAR(v[1], 0.0, 1e-12);
    EXPECT_NEAR(v[2], 0.0, 1e-12);
    double xo, yo, zo;
    rotate_orb_inertial_to_plane_vec(g_orb.orb_raan, g_orb.orb_inclination, u[0], u[1], u[2], xo, yo, zo);
    EXPECT_NEAR(xo, 0.999934, 1e-6);
    EXPECT_NEAR(yo, 0.0, 1e-12);
    EXPECT_NEAR(zo, -0.011452, 1e-6);
    double x, y, z;
    rotate_orb_plane_to_inertial_vec(g_orb.orb_raan, g_orb.orb_inclination, xo, yo, zo, x, y, z);
    EXPECT_NEAR(x, u[0], 1e-12);
    EXPECT_NEAR(y, u[1], 1e-12);
    EXPECT_NEAR(z, u[2], 1e-12);
}

TEST(OrbProjection, PositionIsRadialAndVelocityAlongTrackInBothForms)
{
    // Eccentric inclined orbit (epoch 1950 so both forms share the node): the propagated position has
    // local components (0, 0, r) in both forms. In the vector form the velocity has no normal component
    // and a positive along-track one; in the matrix form the along-track axis is axis 2, reversed.
    struct Case { double i, raan, e, argp, m0, dt; };
    const Case cases[] = {{51.6, 40.0, 0.1, 30.0, 70.0, 0.013}, {98.0, 300.0, 0.3, 250.0, 10.0, 0.21},
                          {10.0, 0.0, 0.6, 0.0, 200.0, 0.5}};
    for (const Case& c : cases) {
        set_orbit_1950(c.i, c.raan, c.e, c.argp, c.m0);
        update_orb_sat_sun_eclipse(c.dt);
        const double* p = g_orb_state.orb_pos;
        const double* vel = g_orb_state.orb_vel;
        const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);

        double m[3] = {p[0], p[1], p[2]};
        rotate_orb_inertial_to_plane_mat(m);
        rotate_orb_plane_to_local_mat(m);
        EXPECT_NEAR(m[0], 0.0, 1e-6 * r) << c.i;
        EXPECT_NEAR(m[1], 0.0, 1e-6 * r) << c.i;
        EXPECT_NEAR(m[2], r, 1e-6 * r) << c.i;
        double mv[3] = {vel[0], vel[1], vel[2]};
        rotate_orb_inertial_to_plane_mat(mv);
        rotate_orb_plane_to_local_mat(mv);
        EXPECT_NEAR(mv[0], 0.0, 1e-9) << c.i;
        EXPECT_LT(mv[1], 0.0) << c.i;

        double xb, yb, zb;
        rotate_orb_inertial_to_body_vec(p[0], p[1], p[2], xb, yb, zb);
        EXPECT_NEAR(xb, 0.0, 1e-6 * r);
        EXPECT_NEAR(yb, 0.0, 1e-6 * r);
        EXPECT_NEAR(zb, r, 1e-6 * r);
        rotate_orb_inertial_to_body_vec(vel[0], vel[1], vel[2], xb, yb, zb);
        EXPECT_GT(xb, 0.0);
        EXPECT_NEAR(yb, 0.0, 1e-9);
    }
}

TEST(OrbProjection, DefaultOrbitPositionIsRadialInBodyAxes)
{
    // With all body angles 0, the body axes are the vector-form local axes: orb_pos is (0, 0, |orb_pos|).
    set_model_defaults();
    g_orb.orb_inclination = 28.5;
    g_orb.orb_raan = 123.0;
    for (double t : {18707.6, 18708.1, 19000.37}) {
        update_orb_sat_sun_eclipse(t);
        const double* p = g_orb_state.orb_pos;
        const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        double xb, yb, zb;
        rotate_orb_inertial_to_body_vec(p[0], p[1], p[2], xb, yb, zb);
        EXPECT_NEAR(xb, 0.0, 1e-9 * r);
        EXPECT_NEAR(yb, 0.0, 1e-9 * r);
        EXPECT_NEAR(zb, r, 1e-9 * r);
    }
}

TEST(OrbProjection, BodyRotationsBy90DegreesByHand)
{
    // v_body = Rx(roll) Ry(pitch) Rz(yaw) v_local. Yaw +90: local x is seen along body -y.
    // Pitch +90: local x along body +z. Roll +90: local y along body -z.
    struct Case { double yaw, pitch, roll; double v[3]; double expect[3]; };
    const Case cases[] = {
        {90, 0, 0, {1, 0, 0}, {0, -1, 0}},
        {0, 90, 0, {1, 0, 0}, {0, 0, 1}},
        {0, 0, 90, {0, 1, 0}, {0, 0, -1}},
        {90, 0, 90, {1, 0, 0}, {0, 0, 1}},  // yaw turns x to -y, roll turns -y to +z
        {0, 0, 0, {0.3, -0.4, 0.5}, {0.3, -0.4, 0.5}},
    };
    for (const Case& c : cases) {
        double xb, yb, zb;
        rotate_att_to_body(c.yaw, c.pitch, c.roll, c.v[0], c.v[1], c.v[2], xb, yb, zb);
        EXPECT_NEAR(xb, c.expect[0], 1e-12) << c.yaw << c.pitch << c.roll;
        EXPECT_NEAR(yb, c.expect[1], 1e-12);
        EXPECT_NEAR(zb, c.expect[2], 1e-12);
        double x, y, z;
        rotate_att_from_body(c.yaw, c.pitch, c.roll, xb, yb, zb, x, y, z);
        EXPECT_NEAR(x, c.v[0], 1e-12);
        EXPECT_NEAR(y, c.v[1], 1e-12);
        EXPECT_NEAR(z, c.v[2], 1e-12);
    }
}

TEST(OrbProjection, InertialBodyRoundTripWithPointing)
{
    set_model_defaults();
    g_orb.orb_inclination = 63.4;
    g_orb.orb_raan = 200.0;
    update_orb_sat_sun_eclipse(18800.123);
    g_att_point.att_yaw_cur_deg = 100.0;
    g_att_point.att_pitch_cur_deg = -20.0;
    g_att_point.att_roll_cur_deg = 30.0;
    const double v[3] = {1234.5, -678.9, 42.0};
    double xb, yb, zb, x, y, z;
    rotate_orb_inertial_to_body_vec(v[0], v[1], v[2], xb, yb, zb);
    rotate_orb_body_to_inertial_vec(xb, yb, zb, x, y, z);
    EXPECT_NEAR(x, v[0], 1e-9);
    EXPECT_NEAR(y, v[1], 1e-9);
    EXPECT_NEAR(z, v[2], 1e-9);
    // A rotation keeps the length.
    EXPECT_NEAR(std::sqrt(xb * xb + yb * yb + zb * zb), std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1e-9);
}

TEST(OrbProjection, NoPositionGivesFiniteLocalFrame)
{
    // No propagated position yet (orb_pos = 0): the in-plane angle is taken as 0, no NaN.
    set_model_defaults();
    g_orb_state = orb_state_rec{};
    double xb, yb, zb;
    rotate_orb_inertial_to_body_vec(1.0, 2.0, 3.0, xb, yb, zb);
    EXPECT_TRUE(std::isfinite(xb) && std::isfinite(yb) && std::isfinite(zb));
}

TEST(OrbProjection, EarthFixedAndInertialAreInverse)
{
    double xe, ye, ze, x, y, z;
    rotate_orb_to_earth_fixed(18262.37, 100.0, -200.0, 50.0, xe, ye, ze);
    rotate_orb_to_inertial(18262.37, xe, ye, ze, x, y, z);
    EXPECT_NEAR(x, 100.0, 1e-10);
    EXPECT_NEAR(y, -200.0, 1e-10);
    EXPECT_NEAR(z, 50.0, 1e-10);
    EXPECT_EQ(ze, 50.0);
}

TEST(OrbProjection, InertialAnglesToLocalAnglesByHand)
{
    // Node 0, inclination 90 deg: plane axes are inertial (x, z, -y). Perigee 90 deg, e = 0, M = 0:
    // argument of latitude 90 deg, so the matrix-form local axes in plane axes are (z, x, y), i.e. in
    // inertial axes: normal = -y, minus along-track = +x, radial = +z. The body whose axes are these
    // has the matrix rows (0, -1, 0), (1, 0, 0), (0, 0, 1) = Rz(-90 deg): inertial angles
    // (roll 0, pitch 0, yaw -pi/2). Relative to the local frame it is (0, 0, 0), second set (pi, pi, pi).
    set_orbit_1950(90.0, 0.0, 0.0, 90.0, 0.0);
    g_orb_state.orb_mean_anomaly_now = 0.0;
    struct Case { double ang[3]; double sol1[3]; };
    const Case cases[] = {
        {{0.0, 0.0, -kPi / 2}, {0.0, 0.0, 0.0}},
        // Then rolled by -90 deg about x: Rx(-90) Rz(-90), inertial angles (-pi/2, 0, -pi/2).
        {{-kPi / 2, 0.0, -kPi / 2}, {-kPi / 2, 0.0, 0.0}},
        // Pitched by 30 deg: Ry(30) Rz(-90).
        {{0.0, 30 * kDeg, -kPi / 2}, {0.0, 30 * kDeg, 0.0}},
        // Yawed by 45 deg: Rz(-45) relative to inertial.
        {{0.0, 0.0, -kPi / 4}, {0.0, 0.0, kPi / 4}},
    };
    for (const Case& c : cases) {
        double sol1[3], sol2[3];
        conv_att_iner_to_local_angles(c.ang, sol1, sol2);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(sol1[k], c.sol1[k], 1e-9) << k;
        }
        EXPECT_NEAR(sol2[0], sol1[0] + kPi, 1e-12);
        EXPECT_NEAR(sol2[1], kPi - sol1[1], 1e-12);
        EXPECT_NEAR(sol2[2], sol1[2] + kPi, 1e-12);
    }
}

TEST(OrbProjection, AvoidSingularAngle)
{
    // pi/2 steps of the literal 3.14159265358979 / 2.
    const double h = 3.14159265358979 / 2;
    struct Case { double in; double out; };
    const Case cases[] = {
        {0.3, 0.3}, {-1.0, -1.0}, {0.0, 0.0}, {h, h - 1e-11}, {-2 * h, -2 * h + 1e-11},
        {3 * h, 3 * h - 1e-11}, {h - 1e-13, h - 1e-13}, {-h - 0.5, -h - 0.5},
    };
    for (const Case& c : cases) {
        double a = c.in;
        avoid_att_singular_angle(a);
        EXPECT_NEAR(a, c.out, 1e-15) << c.in;
    }
    double big = 1e300;
    avoid_att_singular_angle(big);  // must return (no endless reduction)
    EXPECT_TRUE(std::isfinite(big));
}

TEST(OrbProjection, EulerRatesByHand)
{
    // 3-2-1 kinematics: at zero angles the angle rates are the body rates; at roll 90 deg the y body
    // rate drives the yaw: roll' = p + tan(pitch) q, pitch' = -r, yaw' = q / cos(pitch).
    const double w[3] = {0.01, 0.02, -0.03};
    struct Case { double angles[3]; double rates[3]; };
    const double h = 3.14159265358979 / 2;
    const Case cases[] = {
        {{0.0, 0.0, 0.0}, {0.01, 0.02, -0.03}},
        {{h, 0.3, 1.0}, {0.01 + std::tan(0.3) * 0.02, 0.03, 0.02 / std::cos(0.3)}},
    };
    for (const Case& c : cases) {
        double s[6] = {c.angles[0], c.angles[1], c.angles[2], 9, 9, 9};
        double s2[6] = {c.angles[0], c.angles[1], c.angles[2], 9, 9, 9};
        compute_att_euler_rates(w, s);
        compute_att_euler_rates_2(w, s2);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(s[3 + k], c.rates[k], 1e-9) << k;
            EXPECT_EQ(s[k], c.angles[k]);
            EXPECT_EQ(s2[3 + k], s[3 + k]);
        }
    }
    // Middle angle exactly pi/2: taken as pi/2 - 1e-11, finite rates of about 1e11 times the rates.
    double s[6] = {0.0, h, 0.0, 0, 0, 0};
    compute_att_euler_rates(w, s);
    for (int k = 3; k < 6; ++k) EXPECT_TRUE(std::isfinite(s[k]));
    EXPECT_NEAR(s[5] * 1e-11, -0.03, 1e-3);
}
