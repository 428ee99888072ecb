#include "attitude/att_couples.h"

#include "attitude/att_atmosphere.h"
#include "attitude/att_records.h"
#include "common/constants.h"
#include "common/math_angles.h"
#include "common/matrices.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"
#include "power/power_records.h"

#include <cmath>

namespace {

constexpr double geomag_ref_radius = 6371.0;  // [km]
constexpr int geomag_degree = 6;
constexpr int geomag_terms = 28;
// Colatitude kept this far from a pole, where the east component is a 0 / 0 limit [rad].
constexpr double pole_offset = 1e-10;

struct geomag_term {
    double g;       // [nT]
    double g_rate;  // [nT/yr]
    double h;       // [nT]
    double h_rate;  // [nT/yr]
};

// Gauss coefficients and secular variation, time origin day count 16425, index n (n + 1) / 2 + m.
constexpr geomag_term geomag_table[geomag_terms] = {
    {0, 0, 0, 0},
    {-29682, 17.6, 0, 0},        // 1 0
    {-1789, 13.0, 5318, -18.3},  // 1 1
    {-2197, -13.2, 0, 0},        // 2 0
    {3074, 3.7, -2356, -15.0},   // 2 1
    {1685, -0.8, -425, -8.8},    // 2 2
    {1329, 1.5, 0, 0},           // 3 0
    {-2268, -6.4, -263, 4.1},    // 3 1
    {1249, -0.2, 302, 2.2},      // 3 2
    {769, -8.1, -406, -12.1},    // 3 3
    {941, 0.8, 0, 0},            // 4 0
    {782, 0.9, 262, 1.8},        // 4 1
    {291, -6.9, -232, 1.2},      // 4 2
    {-421, 0.5, 98, 2.7},        // 4 3
    {116, -4.6, -301, -1.0},     // 4 4
    {-210, 0.8, 0, 0},           // 5 0
    {352, 0.1, 44, 0.2},         // 5 1
    {237, -1.5, 157, 1.2},       // 5 2
    {-122, -2.0, -151.7, 0},     // 5 3
    {-167, -0.1, -64, 1.8},      // 5 4
    {-26, 2.3, 99, 0.9},         // 5 5
    {66, 0.5, 0, 0},             // 6 0
    {64, -0.4, -16, 0.3},        // 6 1
    {65, 0.6, 77, -1.6},         // 6 2
    {-172, 1.9, 67, -0.2},       // 6 3
    {2, -0.2, -57, -0.9},        // 6 4
    {17, -0.2, 4, 1.0},          // 6 5
    {-94, 0, 28, 2.2},           // 6 6
};

constexpr int idx(int n, int m) { return n * (n + 1) / 2 + m; }

} // namespace

void compute_att_geomag_coefficients(const double& jj, double g[28], double h[28])
{
    const double t = jj / 365 - 45;
    for (int k = 0; k < geomag_terms; ++k) {
        g[k] = geomag_table[k].g + geomag_table[k].g_rate * t;
        h[k] = geomag_table[k].h + geomag_table[k].h_rate * t;
    }
}

void compute_att_geomag_field(const double& jj, const double& r, const double& lon, const double& lat,
                              double b_ecef[3])
{
    // Spherical-harmonic main field of degree and order 6 (Schmidt semi-normalised Gauss coefficients,
    // Gauss-normalised associated Legendre functions of the colatitude):
    // B_r = sum (n+1) (a/r)^(n+2) sum (g cos m lon + h sin m lon) P(n,m),
    // B_theta = -sum (a/r)^(n+2) sum (g cos m lon + h sin m lon) dP(n,m)/dtheta,
    // B_phi = -sum (a/r)^(n+2) sum m (-g sin m lon + h cos m lon) P(n,m) / sin theta.
    b_ecef[0] = 0.0;
    b_ecef[1] = 0.0;
    b_ecef[2] = 0.0;
    if (!(r > 0.0) || !std::isfinite(r)) return;

    double g[geomag_terms] = {};
    double h[geomag_terms] = {};
    double sch[geomag_terms] = {};
    double p[geomag_terms] = {};
    double dp[geomag_terms] = {};
    compute_att_geomag_coefficients(jj, g, h);

    sch[0] = 1.0;
    for (int n = 1; n <= geomag_degree; ++n) {
        int k = idx(n, 0);
        sch[k] = sch[idx(n - 1, 0)] * (2.0 * n - 1) / n;
        g[k] *= sch[k];
        h[k] *= sch[k];
        k = idx(n, 1);
        sch[k] = sch[idx(n, 0)] * std::sqrt(2.0 * n) / std::sqrt(n + 1.0);
        g[k] *= sch[k];
        h[k] *= sch[k];
        for (int m = 2; m <= n; ++m) {
            k = idx(n, m);
            sch[k] = sch[idx(n, m - 1)] * std::sqrt(n - m + 1.0) / std::sqrt(static_cast<double>(n + m));
            g[k] *= sch[k];
            h[k] *= sch[k];
        }
    }

    double theta = half_pi - lat;
    if (std::fabs(std::sin(theta)) < pole_offset) theta = (theta < half_pi) ? pole_offset : pi - pole_offset;
    const double lam = math_modulo(lon, two_pi);
    const double ct = std::cos(theta), st = std::sin(theta);

    p[idx(0, 0)] = 1.0;
    p[idx(1, 0)] = ct;
    dp[idx(0, 0)] = 0.0;
    dp[idx(1, 0)] = -st;
    for (int n = 1; n <= geomag_degree; ++n) {
        if (n >= 2) {
            for (int m = 0; m <= n - 1; ++m) {
                const double kf = ((n - 1.0) * (n - 1.0) - 1.0 * m * m) / ((2.0 * n - 1) * (2.0 * n - 3));
                const double p2 = (m <= n - 2) ? p[idx(n - 2, m)] : 0.0;
                const double dp2 = (m <= n - 2) ? dp[idx(n - 2, m)] : 0.0;
                p[idx(n, m)] = ct * p[idx(n - 1, m)] - kf * p2;
                dp[idx(n, m)] = ct * dp[idx(n - 1, m)] - st * p[idx(n - 1, m)] - kf * dp2;
            }
        }
        p[idx(n, n)] = st * p[idx(n - 1, n - 1)];
        dp[idx(n, n)] = st * dp[idx(n - 1, n - 1)] + ct * p[idx(n - 1, n - 1)];
    }

    const double cl = std::cos(lam), sl = std::sin(lam);
    double b_r = 0.0, b_t = 0.0, b_p = 0.0;
    for (int n = 1; n <= geomag_degree; ++n) {
        const double rho = std::pow(geomag_ref_radius / r, n + 2);
        double s0 = 0.0, s1 = 0.0, s2 = 0.0;
        double c_m = 1.0, s_m = 0.0;
        for (int m = 0; m <= n; ++m) {
            const int k = idx(n, m);
            const double gh = g[k] * c_m + h[k] * s_m;
            s0 += gh * p[k];
            s1 += gh * dp[k];
            s2 += m * (-g[k] * s_m + h[k] * c_m) * p[k];
            const double c_next = cl * c_m - sl * s_m;
            const double s_next = sl * c_m + cl * s_m;
            c_m = c_next;
            s_m = s_next;
        }
        b_r += (n + 1) * rho * s0;
        b_t -= rho * s1;
        b_p -= rho * s2 / st;
    }
    b_r *= 1e-9;
    b_t *= 1e-9;
    b_p *= 1e-9;

    // Spherical (up, south, east) to Earth-fixed axes with the geodetic latitude.
    const double cd = std::cos(lat), sd = std::sin(lat);
    const double horiz = b_r * cd + b_t * sd;
    b_ecef[0] = horiz * cl - b_p * sl;
    b_ecef[1] = horiz * sl + b_p * cl;
    b_ecef[2] = b_r * sd - b_t * cd;
}

att_body_frame prepare_att_body_frame()
{
    return prepare_att_body_frame(prepare_orb_inertial_to_plane(g_orb.orb_raan, g_orb.orb_inclination));
}

att_body_frame prepare_att_body_frame(const orb_inertial_to_plane_rot& plane)
{
    return prepare_att_body_frame(plane, prepare_att_to_body(g_att_point.att_yaw_cur_deg,
                                                             g_att_point.att_pitch_cur_deg,
                                                             g_att_point.att_roll_cur_deg));
}

att_body_frame prepare_att_body_frame(const orb_inertial_to_plane_rot& plane, const att_to_body_rot& body)
{
    const double* pos = g_orb_state.orb_pos;
    att_body_frame f;
    f.plane = plane;
    double sx, sy, sz;
    apply_orb_inertial_to_plane(f.plane, pos[0], pos[1], pos[2], sx, sy, sz);
    f.local = prepare_orb_plane_to_local(sx, sy);
    f.body = body;
    return f;
}

void compute_att_magnetic_torque(const double& jj, double torque[3])
{
    compute_att_magnetic_torque(held_orb_date_env(jj), prepare_att_body_frame(), torque);
}

void compute_att_magnetic_torque(const orb_date_env& env, const att_body_frame& frame, double torque[3])
{
    // Torque of a magnetic dipole m in the field B: T = m x B, with B turned from Earth-fixed to
    // inertial axes by the sidereal angle and then into body axes.
    const double* pos = g_orb_state.orb_pos;
    const double r = std::sqrt(pos[1] * pos[1] + pos[0] * pos[0] + pos[2] * pos[2]);
    const double* gp = g_orb_state.orb_ground_point;
    double* b_ecef = g_att_torque.att_field_ecef;
    compute_att_geomag_field(env.t, r, gp[0], gp[1], b_ecef);

    double bi[3], bb[3];
    rotate_orb_to_inertial(env.sin_sidereal, env.cos_sidereal, b_ecef[0], b_ecef[1], b_ecef[2], bi[0], bi[1], bi[2]);
    apply_att_body_frame(frame, bi[0], bi[1], bi[2], bb[0], bb[1], bb[2]);

    for (int i = 0; i < 3; ++i) {
        g_att.att_dip_actual[i] = g_att.att_mtq_cmd[i] * g_att.att_dip_mtq[i] + g_att.att_dip_res[i];
    }
    double t[3];
    mat_cross(g_att.att_dip_actual, bb, t);
    for (int i = 0; i < 3; ++i) torque[i] = t[i];
}

// ---- Aerodynamic, gravity-gradient and solar-radiation torques ----

namespace {

constexpr double three_mu_earth = 3 * orb_mu_earth;      // [km3/s2]
constexpr double solar_pressure = 2.322e-6;              // [N/m2] radiation pressure constant
constexpr double earth_rate_deg = 0.004178079012116429;  // [deg/s] 360 / 86164
constexpr double aero_clean_limit = 1e-10;               // [N m] components at most this are set to 0

void face_areas(const double dims[3], double area[6])
{
    area[0] = area[3] = dims[1] * dims[2];
    area[1] = area[4] = dims[0] * dims[2];
    area[2] = area[5] = dims[0] * dims[1];
}

} // namespace

double compute_att_atm_rotation_factor(const double& alt)
{
    // Super-rotation of the thermosphere: 1 at 100 km rising to 1.4 over 400-600 km, then falling
    // linearly by 0.4 per 200 km.
    if (alt < 400) return 1 + 0.4 * (alt - 100) / 300;
    if (alt <= 600) return 1.4;
    return 1.4 - 0.4 * (alt - 600) / 200;
}

void compute_att_aero_torque_body(const double v_body[3], const double& rho, const double dims[3],
                                  const double normal[6][3], const double face_pos[6][3],
                                  const double sigma_n[6], const double sigma_t[6], double torque[3])
{
    // Free-molecular flow on each face facing the flow (cos theta = n . u > 0), per unit area
    // F = -rho V^2 1e7 [(2 - sigma_n) cos^2 theta n + sigma_t cos theta sin theta t], applied at the
    // face centre scaled by the face area.
    torque[0] = torque[1] = torque[2] = 0.0;
    const double v = mat_norm(v_body);
    if (!(v > 0) || !std::isfinite(v) || !std::isfinite(rho)) return;
    const double q = 0.5 * rho * v * v * 1e7;
    double area[6], u[3], c[6];
    face_areas(dims, area);
    mat_scale_vector(1.0 / v, v_body, u);
    mat_times_vector3<6>(normal, u, c);
    // Component by component in locals (the same operations in the same order as the vector helpers),
    // so that the sum stays in registers.
    double t0 = 0.0, t1 = 0.0, t2 = 0.0;
    for (int i = 0; i < 6; ++i) {
        if (c[i] > 0) {
            const double* n = normal[i];
            const double l0 = face_pos[i][0] * area[i], l1 = face_pos[i][1] * area[i], l2 = face_pos[i][2] * area[i];
            const double sn = c[i] * c[i] * (-2 * q) * (2 - sigma_n[i]);
            double f0 = n[0] * sn, f1 = n[1] * sn, f2 = n[2] * sn;
            t0 = t0 + (l1 * f2 - l2 * f1);
            t1 = t1 + (l2 * f0 - l0 * f2);
            t2 = t2 + (l0 * f1 - l1 * f0);
            const double sv = -v * c[i];
            const double vt0 = v_body[0] + n[0] * sv, vt1 = v_body[1] + n[1] * sv, vt2 = v_body[2] + n[2] * sv;
            const double vt_len = std::sqrt(vt0 * vt0 + vt1 * vt1 + vt2 * vt2);
            if (vt_len != 0) {
                const double s = std::sqrt(std::max(0.0, 1 - c[i] * c[i]));
                const double ct = -2 * q * c[i] * s * sigma_t[i];
                const double k = ct / vt_len;
                f0 = vt0 * k;
                f1 = vt1 * k;
                f2 = vt2 * k;
                t0 = t0 + (l1 * f2 - l2 * f1);
                t1 = t1 + (l2 * f0 - l0 * f2);
                t2 = t2 + (l0 * f1 - l1 * f0);
            }
        }
        if (std::fabs(t0) <= aero_clean_limit) t0 = 0.0;
        if (std::fabs(t1) <= aero_clean_limit) t1 = 0.0;
        if (std::fabs(t2) <= aero_clean_limit) t2 = 0.0;
    }
    torque[0] = t0;
    torque[1] = t1;
    torque[2] = t2;
}

void compute_att_gravity_torque_body(const double u_body[3], const double& r, const double inertia[3][3],
                                     double torque[3])
{
    // Gravity gradient on a rigid body: T = 3 mu / r^3 (u x J u), u the unit nadir-to-satellite direction.
    torque[0] = torque[1] = torque[2] = 0.0;
    if (!(r > 0) || !std::isfinite(r)) return;
    double j[3][3], ju[3];
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) j[a][b] = (a == b) ? inertia[a][b] : -inertia[a][b];
    }
    mat_times_vector3<3>(j, u_body, ju);
    double t[3];
    mat_cross(u_body, ju, t);
    mat_scale_vector(three_mu_earth / (r * r * r), t, torque);
}

void compute_att_solar_torque_body(const double s_body[3], const double dims[3], const double normal[6][3],
                                   const double face_pos[6][3], const double cr[6], const double cd[6],
                                   double torque[3])
{
    // Radiation pressure on each sunlit face (cos theta = n . s > 0):
    // F = -P A cos theta [2 (CR cos theta + CD / 3) n + (1 - CR) s], applied at the face centre.
    double area[6], c[6];
    face_areas(dims, area);
    mat_times_vector3<6>(normal, s_body, c);
    // Component by component in locals, the same operations in the same order as the vector helpers.
    double t0 = 0.0, t1 = 0.0, t2 = 0.0;
    for (int i = 0; i < 6; ++i) {
        if (!(c[i] > 0)) continue;
        const double* n = normal[i];
        const double* p = face_pos[i];
        const double kn = 2 * (cr[i] * c[i] + cd[i] / 3);
        const double ks = 1 - cr[i];
        const double k = -solar_pressure * area[i] * c[i];
        const double f0 = (n[0] * kn + s_body[0] * ks) * k;
        const double f1 = (n[1] * kn + s_body[1] * ks) * k;
        const double f2 = (n[2] * kn + s_body[2] * ks) * k;
        t0 = t0 + (p[1] * f2 - p[2] * f1);
        t1 = t1 + (p[2] * f0 - p[0] * f2);
        t2 = t2 + (p[0] * f1 - p[1] * f0);
    }
    torque[0] = t0;
    torque[1] = t1;
    torque[2] = t2;
}

void compute_att_aero_torque(const double& jj, double torque[3])
{
    compute_att_aero_torque(held_orb_date_env(jj), prepare_att_body_frame(), torque);
}

void compute_att_gravity_torque(double torque[3])
{
    compute_att_gravity_torque(prepare_att_body_frame(), torque);
}

void compute_att_solar_torque(const double& jj, double torque[3])
{
    compute_sun_position(jj);
    compute_att_solar_torque(held_orb_date_env(jj), prepare_att_body_frame(), torque);
}

void compute_att_aero_torque(const orb_date_env& env, const att_body_frame& frame, double torque[3])
{
    // Velocity relative to an atmosphere turning about the Earth's axis, v_rel = v - w x r, in body
    // axes; density from the exospheric temperature at the ground point.
    const double* gp = g_orb_state.orb_ground_point;
    const double w[3] = {0.0, 0.0, compute_att_atm_rotation_factor(gp[2]) * earth_rate_deg * deg_to_rad};
    double wr[3], vrel[3], vb[3];
    mat_cross(w, g_orb_state.orb_pos, wr);
    mat_scale_vector(-1.0, wr, wr);
    mat_add_vectors(g_orb_state.orb_vel, wr, vrel);
    apply_att_body_frame(frame, vrel[0], vrel[1], vrel[2], vb[0], vb[1], vb[2]);
    const double t = compute_atm_exo_temperature(env, gp[0], gp[1], gp[2]);
    const double rho = lookup_atm_density(t, gp[2]);
    compute_att_aero_torque_body(vb, rho, g_att.att_body_dims, g_att_state.att_face_normal, g_att.att_face_pos,
                                 g_att.att_face_sigma_n, g_att.att_face_sigma_t, torque);
}

void compute_att_gravity_torque(const att_body_frame& frame, double torque[3])
{
    const double* p = g_orb_state.orb_pos;
    const double r = std::sqrt(p[1] * p[1] + p[0] * p[0] + p[2] * p[2]);
    double ub[3] = {0.0, 0.0, 0.0};
    if (r > 0) apply_att_body_frame(frame, p[0] / r, p[1] / r, p[2] / r, ub[0], ub[1], ub[2]);
    compute_att_gravity_torque_body(ub, r, g_att.att_inertia_total, torque);
}

void compute_att_solar_torque(const orb_date_env& env, const att_body_frame& frame, double torque[3])
{
    torque[0] = torque[1] = torque[2] = 0.0;
    double s[3];
    for (int k = 0; k < 3; ++k) s[k] = env.sun_pos[k] - env.orb_pos[k];
    const double len = mat_norm(s);
    if (!(len > 0)) return;
    for (double& x : s) x /= len;
    if (env.orb_eclipse != 0) return;
    double sb[3];
    apply_att_body_frame(frame, s[0], s[1], s[2], sb[0], sb[1], sb[2]);
    compute_att_solar_torque_body(sb, g_att.att_body_dims, g_att_state.att_face_normal, g_att.att_face_pos,
                                  g_att.att_face_cr, g_att.att_face_cd, torque);
}

void compute_att_total_torque(const double& jj)
{
    compute_sun_position(jj);
    compute_att_total_torque(held_orb_date_env(jj), make_orb_frame());
}

void compute_att_total_torque(const orb_date_env& env, const orb_frame& f)
{
    att_torque_rec& t = g_att_torque;
    t.ctot[0] = t.ctot[1] = t.ctot[2] = 0.0;
    const att_body_frame frame = prepare_att_body_frame(f.plane);
    compute_att_gravity_torque(frame, t.att_torque_grav);
    compute_att_aero_torque(env, frame, t.att_torque_aero);
    compute_att_solar_torque(env, frame, t.att_torque_srp);
    compute_att_magnetic_torque(env, frame, t.att_torque_mag);
    mat_add_vectors(t.att_torque_mag, t.att_torque_aero, t.ctot);
    mat_add_vectors(t.att_torque_srp, t.ctot, t.ctot);
    mat_add_vectors(t.att_torque_grav, t.ctot, t.ctot);
}
