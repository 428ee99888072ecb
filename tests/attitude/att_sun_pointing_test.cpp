// Sun pointing: the Sun placed by hand in the local orbital frame, the expected angles from the
// geometry of that direction (A its angle about x from the y-z components, B its angle from x).

#include "attitude/att_records.h"
#include "attitude/att_sun_pointing.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;
constexpr double kDate = 18707.55;

// Node 0, inclination 0, perigee 90 deg, e = 0, mean anomaly 0: the matrix-form local axes (orbit
// normal, minus along-track, radial) are the inertial z, x, y. The satellite is placed so that the
// satellite-to-Sun direction has the local components s_local (unit vector).
void place_sun_in_local_frame(const double s_local[3])
{
    set_model_defaults();
    g_orb.orb_inclination = 0.0;
    g_orb.orb_raan = 0.0;
    g_orb.orb_eccentricity = 0.0;
    g_orb.orb_arg_perigee = 90.0;
    g_orb_state.orb_mean_anomaly_now = 0.0;
    compute_sun_position(kDate);
    const double s_inertial[3] = {s_local[1], s_local[2], s_local[0]};
    const double d = 1.4e8;  // [km] any distance
    for (int k = 0; k < 3; ++k) g_orb_state.orb_pos[k] = g_orb_state.sun_pos[k] - d * s_inertial[k];
}

} // namespace

TEST(AttSunPointing, AngleAboutXByHand)
{
    // Measured from -Z (0 deg) toward +Y (90 deg), +Z at 180 deg, -Y at 270 deg.
    const double r = 1 / std::sqrt(2.0);
    struct Case { double v[3]; double angle; };
    const Case cases[] = {
        {{0, r, r}, 3 * kPi / 4}, {{0, r, -r}, kPi / 4}, {{0, -r, -r}, 7 * kPi / 4}, {{0, -r, r}, 5 * kPi / 4},
        {{0, std::cos(10 * kDeg), -std::sin(10 * kDeg)}, 80 * kDeg},
    };
    for (const Case& c : cases) {
        double angle = -1.0;
        compute_att_angle_about_x(c.v, angle);
        EXPECT_NEAR(angle, c.angle, 1e-7) << c.v[1] << " " << c.v[2];
    }
    // On an axis no case applies: the angle keeps its value.
    double angle = 0.123;
    const double y_axis[3] = {0, 1, 0};
    compute_att_angle_about_x(y_axis, angle);
    EXPECT_EQ(angle, 0.123);
}

TEST(AttSunPointing, SixFacesWithTheSunPlacedByHand)
{
    // Sun 1: s = (cos 60, sin 60 cos 30, sin 60 sin 30): A = 30, B = 60.
    // Sun 2: s = (cos 120, sin 120 cos 200, sin 120 sin 200): A = 200, B = 120.
    // Expected (roll yd0, yaw yd1, pitch yd2) per face: +X (A, B, 0); +Y (A, B + 270, 0);
    // +Z ((A + 270) mod 360, 0, 90 - B); -X (A, B + 180, 0); -Y (A, B + 90, 0);
    // -Z ((A + 270) mod 360, 0, 270 - B); other faces all 0. Angles are not reduced.
    struct Sun { double a, b; };
    const Sun suns[] = {{30, 60}, {200, 120}};
    struct Case { int sun; int16_t face; double yd[3]; };
    const Case cases[] = {
        {0, 1, {30, 60, 0}},   {0, 2, {30, 330, 0}}, {0, 3, {300, 0, 30}},  {0, 4, {30, 240, 0}},
        {0, 5, {30, 150, 0}},  {0, 6, {300, 0, 210}}, {0, 0, {0, 0, 0}},    {0, 7, {0, 0, 0}},
        {1, 1, {200, 120, 0}}, {1, 2, {200, 390, 0}}, {1, 3, {110, 0, -30}}, {1, 4, {200, 300, 0}},
        {1, 5, {200, 210, 0}}, {1, 6, {110, 0, 150}},
    };
    for (const Case& c : cases) {
        const Sun& sun = suns[c.sun];
        const double s_local[3] = {std::cos(sun.b * kDeg), std::sin(sun.b * kDeg) * std::cos(sun.a * kDeg),
                                   std::sin(sun.b * kDeg) * std::sin(sun.a * kDeg)};
        place_sun_in_local_frame(s_local);
        g_att_point.att_sun_face = c.face;
        g_att_state.yd[0] = g_att_state.yd[1] = g_att_state.yd[2] = 55.0;
        compute_att_sun_pointing(kDate);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(g_att_state.yd[k], c.yd[k], 1e-6) << "sun " << c.sun << " face " << c.face << " k " << k;
        }
    }
}

TEST(AttSunPointing, SunInTheLocalYZPlane)
{
    // s_x = 0: B = 90, the +X face gets yaw 90 and the -Y face yaw 180.
    const double s_local[3] = {0.0, std::cos(40 * kDeg), std::sin(40 * kDeg)};
    place_sun_in_local_frame(s_local);
    g_att_point.att_sun_face = 1;
    compute_att_sun_pointing(kDate);
    EXPECT_NEAR(g_att_state.yd[1], 90.0, 1e-6);
    g_att_point.att_sun_face = 5;
    compute_att_sun_pointing(kDate);
    EXPECT_NEAR(g_att_state.yd[1], 180.0, 1e-6);
}

TEST(AttSunPointing, SunAlongTheOrbitNormalIsFinite)
{
    // Sun exactly along the orbit normal: no angle about x (A = 0), B = 0 or 180, never NaN.
    struct Case { double sx; double b; };
    const Case cases[] = {{1.0, 0.0}, {-1.0, 180.0}};
    for (const Case& c : cases) {
        const double s_local[3] = {c.sx, 0.0, 0.0};
        place_sun_in_local_frame(s_local);
        g_att_point.att_sun_face = 1;
        compute_att_sun_pointing(kDate);
        EXPECT_NEAR(g_att_state.yd[0], 0.0, 1e-3);
        EXPECT_NEAR(g_att_state.yd[1], c.b, 1e-3);
        EXPECT_EQ(g_att_state.yd[2], 0.0);
    }
}
