// Aerodynamic, gravity-gradient and solar-radiation torques. Single-face cases worked by hand from
// the free-molecular and radiation-pressure force laws, the gravity gradient 3 mu / r^3 (u x J u) by
// hand for a tilted body, and the sums of the four torques.

#include "attitude/att_atmosphere.h"
#include "attitude/att_couples.h"
#include "attitude/att_global.h"
#include "attitude/att_records.h"
#include "attitude/att_torques_now.h"
#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"
#include "power/power_records.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <cmath>

namespace {

constexpr double kNormals[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
constexpr double kDims[3] = {1, 2, 3};  // face areas: +-X 6 m2, +-Y 3 m2, +-Z 2 m2
// Only the +X face has a lever arm: its centre at (0.5, 0.2, 0) m from the centre of mass.
constexpr double kFacePos[6][3] = {{0.5, 0.2, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
constexpr double kSigmaN[6] = {0.8, 0.8, 0.8, 0.8, 0.8, 0.8};
constexpr double kSigmaT[6] = {0.6, 0.6, 0.6, 0.6, 0.6, 0.6};
constexpr double kCr[6] = {0.3, 0.3, 0.3, 0.3, 0.3, 0.3};
constexpr double kCd[6] = {0.2, 0.2, 0.2, 0.2, 0.2, 0.2};
constexpr double kThreeMu = 1195803.9;  // [km3/s2] 3 x 398601.3

void expect_vec(const double* got, const double (&want)[3], double tol, const char* why)
{
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << why << " axis " << k;
}

struct program_folder {
    QString saved = app_base_path;
    explicit program_folder(const QString& dir) { app_base_path = dir; }
    ~program_folder() { app_base_path = saved; }
};

} // namespace

TEST(AttAeroTorque, RotationFactorOfTheAtmosphere)
{
    // 1 + 0.4 (h - 100) / 300 under 400 km, 1.4 up to 600 km, 1.4 - 0.4 (h - 600) / 200 above.
    struct Case { double alt, f; };
    const Case cases[] = {{0, 1 - 0.4 / 3}, {100, 1.0},  {300, 1 + 0.8 / 3}, {400, 1.4}, {500, 1.4},
                          {600, 1.4},        {800, 1.0}, {1000, 0.6},        {1300, 0.0}, {1500, -0.4}};
    for (const Case& c : cases) EXPECT_NEAR(compute_att_atm_rotation_factor(c.alt), c.f, 1e-12) << c.alt;
}

TEST(AttAeroTorque, SingleFaceByHand)
{
    // rho = 1e-12, V = 7.5 km/s: q = 0.5 rho V^2 1e7 = 2.8125e-4. Lever of +X: 6 m2 x (0.5, 0.2, 0) = (3, 1.2, 0).
    // Head-on: F = -2 q (2 - 0.8) (1, 0, 0) = (-6.75e-4, 0, 0), no shear; T = lever x F = (0, 0, 8.1e-4).
    // At 45 deg in X-Y (the +Y face also sees the flow but has no lever): cos = sin = 1/sqrt 2,
    // F = -q [1.2 n + 0.6 t] = (-3.375e-4, -1.6875e-4, 0), T_z = 3 (-1.6875e-4) - 1.2 (-3.375e-4) = -1.0125e-4.
    // Flow along -X exposes only -X (no lever): zero. Flow along +Z grazes +X (cos 0): zero.
    const double s = 7.5 / std::sqrt(2.0);
    struct Case { double v[3]; double rho; double t[3]; const char* why; };
    const Case cases[] = {
        {{7.5, 0, 0}, 1e-12, {0, 0, 8.1e-4}, "head-on"},
        {{s, s, 0}, 1e-12, {0, 0, -1.0125e-4}, "45 deg with shear"},
        {{-7.5, 0, 0}, 1e-12, {0, 0, 0}, "face turned away"},
        {{0, 0, 7.5}, 1e-12, {0, 0, 0}, "grazing face"},
        {{7.5, 0, 0}, 1e-20, {0, 0, 0}, "8.1e-12 N m is cleaned to 0"},
        {{0, 0, 0}, 1e-12, {0, 0, 0}, "no relative velocity"},
    };
    for (const Case& c : cases) {
        double t[3] = {9, 9, 9};
        compute_att_aero_torque_body(c.v, c.rho, kDims, kNormals, kFacePos, kSigmaN, kSigmaT, t);
        expect_vec(t, c.t, 1e-15, c.why);
    }
}

TEST(AttSolarTorque, SingleFaceByHand)
{
    // F = -2.322e-6 A c [2 (CR c + CD / 3) n + (1 - CR) s], T = r x F with r = (0.5, 0.2, 0).
    // Sun along +X: c = 1, F_x = -1.3932e-5 (0.7333 + 0.7) = -1.99692e-5, T = (0, 0, -0.2 F_x) = (0, 0, 3.99384e-6).
    // Sun at 60 deg in X-Y: c = 0.5, F = -6.966e-6 (0.78333, 0.60622, 0) = (-5.4567e-6, -4.22291e-6, 0),
    // T_z = 0.5 F_y - 0.2 F_x = -1.020117e-6.
    struct Case { double s[3]; double t[3]; const char* why; };
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 3.99384e-6}, "Sun on the normal"},
        {{0.5, std::sqrt(3.0) / 2, 0}, {0, 0, -1.0201165e-6}, "Sun at 60 deg"},
        {{-1, 0, 0}, {0, 0, 0}, "face turned away"},
        {{0, 1, 0}, {0, 0, 0}, "Sun in the face plane"},
    };
    for (const Case& c : cases) {
        double t[3] = {9, 9, 9};
        compute_att_solar_torque_body(c.s, kDims, kNormals, kFacePos, kCr, kCd, t);
        expect_vec(t, c.t, 1e-12, c.why);
    }
}

TEST(AttGravityTorque, TiltedBodyByHand)
{
    // 3 mu / r^3 at 7000 km = 1195803.9 / 3.43e11 = 3.486309e-6 s^-2.
    // diag(10, 20, 30), u = (sin 30, 0, cos 30): u x J u = (0, (10 - 30) sin 30 cos 30, 0) -> T_y = -3.019232e-5.
    // Product of inertia I_xy = 5 (J_xy = -5), u = (1, 0, 0): J u = (10, -5, 0), u x J u = (0, 0, -5) -> T_z = -1.743154e-5.
    // Equal moments: zero in any direction.
    const double diag[3][3] = {{10, 0, 0}, {0, 20, 0}, {0, 0, 30}};
    const double prod[3][3] = {{10, 5, 0}, {5, 20, 0}, {0, 0, 30}};
    const double equal[3][3] = {{7, 0, 0}, {0, 7, 0}, {0, 0, 7}};
    const double a = 3.141592653589793 / 6;
    struct Case { const double (*j)[3]; double u[3]; double r; double t[3]; const char* why; };
    const Case cases[] = {
        {diag, {std::sin(a), 0, std::cos(a)}, 7000, {0, -3.0192319e-5, 0}, "tilted 30 deg"},
        {prod, {1, 0, 0}, 7000, {0, 0, -1.7431544e-5}, "product of inertia"},
        {equal, {0.48, 0.6, 0.64}, 7000, {0, 0, 0}, "equal moments"},
        {diag, {0, 0, 1}, 7000, {0, 0, 0}, "principal axis on the vertical"},
        {diag, {0, 0, 0}, 0, {0, 0, 0}, "at the Earth's centre"},
    };
    for (const Case& c : cases) {
        double t[3] = {9, 9, 9};
        compute_att_gravity_torque_body(c.u, c.r, c.j, t);
        expect_vec(t, c.t, 1e-12, c.why);
    }
    EXPECT_NEAR(kThreeMu / std::pow(7000.0, 3), 3.486309e-6, 1e-12);
}

TEST(AttGravityTorque, PitchedBodyOnTheOrbit)
{
    // With no pointing angle the body axes are the local orbital axes (z radial), so a diagonal
    // inertia feels no torque; pitched by 30 deg the vertical lies in the X-Z plane at 30 deg from Z,
    // giving |T_y| = 3 mu / r^3 (30 - 10) sin 30 cos 30 with r the orbit radius.
    set_model_defaults();
    update_orb_sat_sun_eclipse(19000.25);
    const double* p = g_orb_state.orb_pos;
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) g_att.att_inertia_total[i][j] = (i == j) ? 10.0 * (i + 1) : 0.0;
    }
    double t[3];
    compute_att_gravity_torque(t);
    expect_vec(t, {0, 0, 0}, 1e-12, "local orbital attitude");  // scale of the torque 7e-5 N m
    g_att_point.att_pitch_cur_deg = 30.0;
    compute_att_gravity_torque(t);
    EXPECT_NEAR(std::fabs(t[1]), kThreeMu / (r * r * r) * 20 * 0.5 * std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(t[0], 0.0, 1e-12);
    EXPECT_NEAR(t[2], 0.0, 1e-12);
}

TEST(AttSolarTorque, EclipseGivesZero)
{
    set_model_defaults();
    g_att.att_cm[0] = 0.05;
    g_att.att_cm[1] = 0.03;
    compute_att_face_centers();
    for (int f = 0; f < 6; ++f) {
        g_att.att_face_cr[f] = 0.4;
        g_att.att_face_cd[f] = 0.1;
    }
    const double jj = 19000.25;
    update_orb_sat_sun_eclipse(jj);
    struct Case { int16_t eclipse; bool zero; };
    const Case cases[] = {{-1, true}, {0, false}};
    for (const Case& c : cases) {
        g_env_state.env_eclipse = c.eclipse;
        double t[3] = {9, 9, 9};
        compute_att_solar_torque(jj, t);
        const double n = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        if (c.zero) EXPECT_EQ(n, 0.0);
        else EXPECT_GT(n, 0.0);
    }
}

TEST(AttTorqueSum, EvaluationAtTheCurrentDate)
{
    // ctot is the component sum of the four torques, with the shipped tables and without them
    // (no density table: no aerodynamic torque, nothing undefined).
    const QString shipped = QStringLiteral(VESKAN_TEST_DATA "/../../resources/data");
    QTemporaryDir empty;
    struct Case { QString dir; bool aero; };
    const Case cases[] = {{shipped, true}, {empty.path(), false}};
    for (const Case& c : cases) {
        set_model_defaults();
        const program_folder keep(c.dir);
        g_att.att_cm[0] = 0.05;
        g_att.att_cm[2] = -0.04;
        compute_att_face_centers();
        g_att.att_dip_res[0] = 0.1;
        g_sim_control.sim_date_current = 19000.3;
        eval_att_torques_now();
        const att_torque_rec& t = g_att_torque;
        for (int k = 0; k < 3; ++k) {
            const double sum = t.att_torque_aero[k] + t.att_torque_mag[k] + t.att_torque_srp[k] + t.att_torque_grav[k];
            EXPECT_TRUE(std::isfinite(t.ctot[k]));
            EXPECT_NEAR(t.ctot[k], sum, 1e-20 + 1e-12 * std::fabs(sum));
        }
        const double aero = std::fabs(t.att_torque_aero[0]) + std::fabs(t.att_torque_aero[1]) +
                            std::fabs(t.att_torque_aero[2]);
        EXPECT_EQ(aero > 0, c.aero);
        EXPECT_NE(t.att_torque_mag[0] + t.att_torque_mag[1] + t.att_torque_mag[2], 0.0);

        // Same date and orbit state through the dynamics entry point: the same four torques.
        const att_torque_rec before = g_att_torque;
        const double jj = 19000.3;
        compute_att_total_torque(jj);
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(g_att_torque.att_torque_aero[k], before.att_torque_aero[k]);
            EXPECT_DOUBLE_EQ(g_att_torque.att_torque_grav[k], before.att_torque_grav[k]);
            EXPECT_DOUBLE_EQ(g_att_torque.att_torque_srp[k], before.att_torque_srp[k]);
            EXPECT_DOUBLE_EQ(g_att_torque.att_torque_mag[k], before.att_torque_mag[k]);
            EXPECT_NEAR(g_att_torque.ctot[k], before.ctot[k], 1e-12 * std::fabs(before.ctot[k]) + 1e-20);
        }
    }
}

TEST(AttTorqueSum, KeptTurnToTheBodyFollowsThePointingAngles)
{
    // A driver that keeps its frames and calendar gives, date after date, the torques of the evaluation
    // that forms them itself, also when the pointing angles change between dates (including 0 to -0).
    set_model_defaults();
    const program_folder keep(QStringLiteral(VESKAN_TEST_DATA "/../../resources/data"));
    g_att.att_dip_res[0] = 0.1;
    // yaw, pitch, roll [deg]: each changed alone once.
    const double angles[][3] = {{0, 0, 0},    {0, 0, 0},     {30, -10, 5},  {30, -10, 5},
                                {30, -10, -5}, {30, 20, -5}, {350, 20, -5}, {-0.0, 0, -0.0}};
    orb_frame_keeper frame;
    att_eval_keeper kept;
    for (int k = 0; k < 8; ++k) {
        g_att_point.att_yaw_cur_deg = angles[k][0];
        g_att_point.att_pitch_cur_deg = angles[k][1];
        g_att_point.att_roll_cur_deg = angles[k][2];
        g_sim_control.sim_date_current = 19000.3 + k * 0.2;  // across a day: the calendar kept or not
        eval_att_torques_now();
        const att_torque_rec fresh = g_att_torque;
        eval_att_torques_now(frame, kept);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g_att_torque.ctot[i], fresh.ctot[i]) << "date " << k << " axis " << i;
            EXPECT_EQ(std::signbit(g_att_torque.att_torque_grav[i]), std::signbit(fresh.att_torque_grav[i]))
                << "date " << k << " axis " << i;
        }
    }
}
