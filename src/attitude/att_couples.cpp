#include "attitude/att_couples.h"

#include "attitude/att_records.h"
#include "common/constants.h"
#include "common/math_angles.h"
#include "common/matrices.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"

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

void compute_att_magnetic_torque(const double& jj, double torque[3])
{
    // Torque of a magnetic dipole m in the field B: T = m x B, with B turned from Earth-fixed to
    // inertial axes by the sidereal angle and then into body axes.
    const double* pos = g_orb_state.orb_pos;
    const double r = std::sqrt(pos[1] * pos[1] + pos[0] * pos[0] + pos[2] * pos[2]);
    const double* gp = g_orb_state.orb_ground_point;
    double* b_ecef = g_att_torque.att_field_ecef;
    compute_att_geomag_field(jj, r, gp[0], gp[1], b_ecef);

    double bi[3], bb[3];
    rotate_orb_to_inertial(jj, b_ecef[0], b_ecef[1], b_ecef[2], bi[0], bi[1], bi[2]);
    rotate_orb_inertial_to_body_vec(bi[0], bi[1], bi[2], bb[0], bb[1], bb[2]);

    for (int i = 0; i < 3; ++i) {
        g_att.att_dip_actual[i] = g_att.att_mtq_cmd[i] * g_att.att_dip_mtq[i] + g_att.att_dip_res[i];
    }
    double t[3];
    mat_cross(g_att.att_dip_actual, bb, t);
    for (int i = 0; i < 3; ++i) torque[i] = t[i];
}
