#include "orbit/orb_projection.h"

#include "attitude/att_records.h"
#include "common/constants.h"
#include "common/math_angles.h"
#include "common/matrices.h"
#include "orbit/orb_records.h"
#include "orbit/orb_ephemeris.h"

#include <cmath>

namespace {

// Degree factor of the vector form and the body rotations, written as pi / 180; the matrix form
// uses deg_to_rad.

// WGS-84 ellipsoid.
constexpr double wgs_a = earth_equatorial_radius;   // [km] equatorial radius
constexpr double wgs_b = 6356.752;                  // [km] polar radius
constexpr double wgs_e2 = 0.0066943799901413165;    // first eccentricity squared
constexpr double wgs_axis_ratio = 0.9966471893352525;  // b / a
constexpr int geodetic_max_passes = 100;


// Rotation from inertial to orbit-plane axes for node o and inclination i [rad].
void plane_matrix(double o, double i, double r[3][3])
{
    const double co = std::cos(o), so = std::sin(o), ci = std::cos(i), si = std::sin(i);
    r[0][0] = co;       r[0][1] = so;       r[0][2] = 0.0;
    r[1][0] = -ci * so; r[1][1] = ci * co;  r[1][2] = si;
    r[2][0] = si * so;  r[2][1] = -si * co; r[2][2] = ci;
}

// Rotation from orbit-plane to matrix-form local axes for th = argument of latitude - pi/2.
void local_matrix(double th, double r[3][3])
{
    const double c = std::cos(th), s = std::sin(th);
    r[0][0] = 0.0; r[0][1] = 0.0; r[0][2] = 1.0;
    r[1][0] = c;   r[1][1] = s;   r[1][2] = 0.0;
    r[2][0] = -s;  r[2][1] = c;   r[2][2] = 0.0;
}

// 3-2-1 body matrix Rx(phi) Ry(theta) Rz(psi) [rad].
void body_matrix(double phi, double theta, double psi, double r[3][3])
{
    const double cf = std::cos(phi), sf = std::sin(phi);
    const double ct = std::cos(theta), st = std::sin(theta);
    const double cp = std::cos(psi), sp = std::sin(psi);
    r[0][0] = ct * cp;                r[0][1] = ct * sp;                r[0][2] = -st;
    r[1][0] = sf * st * cp - cf * sp; r[1][1] = sf * st * sp + cf * cp; r[1][2] = sf * ct;
    r[2][0] = cf * st * cp + sf * sp; r[2][1] = cf * st * sp - sf * cp; r[2][2] = cf * ct;
}

void transpose(const double a[3][3], double t[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[j][i] = a[i][j];
}

// Argument of latitude minus pi/2 at the current mean anomaly: perigee + true anomaly - pi/2 [rad].
double local_frame_angle()
{
    const double m = g_orb_state.orb_mean_anomaly_now;
    const double e = g_orb.orb_eccentricity;
    const double ecc_anom = solve_kepler(m, e);
    const double tan_half = std::tan(ecc_anom / 2);
    double nu;
    if (e >= 1.0) {
        nu = (tan_half == 0.0) ? 0.0 : pi;  // radial limit of the ellipse: at perigee, else at apogee
    } else if (e <= -1.0) {
        nu = 0.0;
    } else {
        nu = 2 * std::atan(std::sqrt((1 + e) / (1 - e)) * tan_half);
    }
    nu = math_modulo(nu, two_pi);
    return g_orb.orb_arg_perigee * deg_to_rad + nu - half_pi;
}

// In-plane angle of the satellite position (x, y) in plane axes; 0 on the orbit normal.
double in_plane_angle(const double& x, const double& y)
{
    const double rho = std::sqrt(y * y + x * x);
    if (!(rho > 0.0)) return 0.0;
    return math_atan2(y / rho, x / rho);
}

} // namespace

double compute_orb_sidereal_angle(const double& t)
{
    // Greenwich sidereal angle: a linear sidereal rate from the reference day count 11689, the
    // fraction of the day adding a full turn per day, plus a fixed offset.
    const double d = t - 11689;
    const double f = d - std::floor(d);
    double th = 0.017202179573701 * d + 1.74664770861787 + two_pi * f;
    th = th - std::floor(th / two_pi) * two_pi;
    th = th + 0.0143472072435316;
    if (th < 0.0) th += two_pi;
    if (th > two_pi) th -= two_pi;
    return th;
}

void rotate_orb_to_earth_fixed(const double& s, const double& c, const double& x, const double& y, const double& z,
                               double& xe, double& ye, double& ze)
{
    const double rx = c * x + s * y;
    const double ry = -s * x + c * y;
    const double rz = z;
    xe = rx;
    ye = ry;
    ze = rz;
}

void rotate_orb_to_inertial(const double& s, const double& c, const double& x, const double& y, const double& z,
                            double& xi, double& yi, double& zi)
{
    const double rx = c * x - s * y;
    const double ry = s * x + c * y;
    const double rz = z;
    xi = rx;
    yi = ry;
    zi = rz;
}

void rotate_orb_to_earth_fixed(const double& t, const double& x, const double& y, const double& z,
                               double& xe, double& ye, double& ze)
{
    const double th = compute_orb_sidereal_angle(t);
    rotate_orb_to_earth_fixed(std::sin(th), std::cos(th), x, y, z, xe, ye, ze);
}

void rotate_orb_to_inertial(const double& t, const double& x, const double& y, const double& z,
                            double& xi, double& yi, double& zi)
{
    const double th = compute_orb_sidereal_angle(t);
    rotate_orb_to_inertial(std::sin(th), std::cos(th), x, y, z, xi, yi, zi);
}

void conv_orb_earth_fixed_to_geodetic(const double& x, const double& y, const double& z, double& lon,
                                      double& lat, double& alt)
{
    // Geodetic coordinates on the WGS-84 ellipsoid by fixed-point iteration on latitude and height:
    // N = a / sqrt(1 - e2 sin^2 lat), h = rho / cos lat - N, tan lat = (z / rho) / (1 - e2 N / (N + h)).
    if (x == 0.0) {
        lon = (y > 0.0) ? half_pi : -half_pi;
    } else if (y == 0.0) {
        lon = (x > 0.0) ? 0.0 : pi;
    } else {
        lon = std::atan(y / x);
        if (x < 0.0 && y >= 0.0) lon += pi;
        if (x < 0.0 && y < 0.0) lon -= pi;
    }

    const double rho2 = x * x + y * y;
    const double rho = std::sqrt(rho2);

    if (rho2 < wgs_a * wgs_a * 1e-18) {
        if (z > 0.0) {
            alt = z - wgs_b;
            lat = half_pi;
        } else if (z < 0.0) {
            alt = -z - wgs_b;
            lat = -half_pi;
        }
        return;
    }
    if (z == 0.0) {
        lat = 0.0;
        alt = rho - wgs_a;
        return;
    }

    double h = std::sqrt(x * x + y * y + z * z) - wgs_a * std::sqrt(wgs_axis_ratio);
    double phi = std::atan((z / rho) / (1 - wgs_a * wgs_e2 / (wgs_a + h)));
    for (int pass = 0; pass < geodetic_max_passes; ++pass) {
        const double sp = std::sin(phi);
        const double n = wgs_a / std::sqrt(1 - wgs_e2 * sp * sp);
        const double h_next = rho / std::cos(phi) - n;
        const double phi_next = std::atan((z / rho) / (1 - wgs_e2 * n / (n + h_next)));
        if (!std::isfinite(h_next) || !std::isfinite(phi_next)) break;
        const bool done = std::fabs(h_next - h) < 6.378137e-7 && std::fabs(phi_next - phi) < 1e-10;
        h = h_next;
        phi = phi_next;
        alt = h;
        lat = phi;
        if (done) break;
    }
}

void rotate_orb_inertial_to_plane_mat(double v[3])
{
    double r_mat[3][3];
    plane_matrix(g_orb.orb_raan * deg_to_rad, g_orb.orb_inclination * deg_to_rad, r_mat);
    double r[3];
    mat_times_vector(r_mat, v, r, 3, 3);
    for (int k = 0; k < 3; ++k) v[k] = r[k];
}

void rotate_orb_plane_to_local_mat(double v[3])
{
    double r_mat[3][3];
    local_matrix(local_frame_angle(), r_mat);
    double r[3];
    mat_times_vector(r_mat, v, r, 3, 3);
    for (int k = 0; k < 3; ++k) v[k] = r[k];
}

void conv_att_iner_to_local_angles(const double ang[3], double sol1[3], double sol2[3])
{
    // Attitude relative to the local frame: G = A B C turns local components into body components,
    // with A inertial -> body, B plane -> inertial, C local -> plane; the 3-2-1 angles are read off G.
    double a[3][3], p[3][3], b[3][3], l[3][3], c[3][3], d[3][3], g[3][3];
    body_matrix(ang[0], ang[1], ang[2], a);
    plane_matrix(g_orb.orb_raan * deg_to_rad, g_orb.orb_inclination * deg_to_rad, p);
    transpose(p, b);
    local_matrix(local_frame_angle(), l);
    transpose(l, c);
    mat_multiply(a, b, d);
    mat_multiply(d, c, g);

    if (std::fabs(g[0][2]) > 1.0) g[0][2] = (g[0][2] > 0.0 ? 1.0 : -1.0) * 0.999999999999999;

    const double s1 = -math_arcsin(g[0][2]);
    const double s0 = orb_atan2_var(g[1][2], g[2][2]);
    const double s2 = orb_atan2_var(g[0][1], g[0][0]);
    sol1[0] = s0;
    sol1[1] = s1;
    sol1[2] = s2;
    sol2[0] = s0 + pi;
    sol2[1] = pi - s1;
    sol2[2] = s2 + pi;
}

void rotate_orb_plane_to_local_vec(const double& x, const double& y, const double& z, const double& a,
                                   const double& b, const double& c, double& o1, double& o2, double& o3)
{
    apply_orb_plane_to_local(prepare_orb_plane_to_local(x, y), a, b, c, o1, o2, o3);
}

void rotate_orb_local_to_plane_vec(const double& x, const double& y, const double& z, const double& a,
                                   const double& b, const double& c, double& o1, double& o2, double& o3)
{
    const double u = in_plane_angle(x, y);
    const double cu = std::cos(u), su = std::sin(u);
    const double r1 = cu * c - su * a;
    const double r2 = su * c + cu * a;
    const double r3 = b;
    o1 = r1;
    o2 = r2;
    o3 = r3;
}

void rotate_att_to_body(const double& a0, const double& a1, const double& a2, const double& x,
                        const double& y, const double& z, double& xb, double& yb, double& zb)
{
    double r[3][3];
    body_matrix(a2 * deg_to_rad, a1 * deg_to_rad, a0 * deg_to_rad, r);
    const double v[3] = {x, y, z};
    double o[3];
    for (int i = 0; i < 3; ++i) o[i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
    xb = o[0];
    yb = o[1];
    zb = o[2];
}

void rotate_att_from_body(const double& a0, const double& a1, const double& a2, const double& xb,
                          const double& yb, const double& zb, double& x, double& y, double& z)
{
    double r[3][3];
    body_matrix(a2 * deg_to_rad, a1 * deg_to_rad, a0 * deg_to_rad, r);
    const double v[3] = {xb, yb, zb};
    double o[3];
    for (int i = 0; i < 3; ++i) o[i] = r[0][i] * v[0] + r[1][i] * v[1] + r[2][i] * v[2];
    x = o[0];
    y = o[1];
    z = o[2];
}

void rotate_orb_inertial_to_plane_vec(const double& raan, const double& incl, const double& x,
                                      const double& y, const double& z, double& xo, double& yo, double& zo)
{
    apply_orb_inertial_to_plane(prepare_orb_inertial_to_plane(raan, incl), x, y, z, xo, yo, zo);
}

void rotate_orb_plane_to_inertial_vec(const double& raan, const double& incl, const double& xo,
                                      const double& yo, const double& zo, double& x, double& y, double& z)
{
    const double o = compute_orb_node_1950_deg(raan) * deg_to_rad;
    const double i = incl * deg_to_rad;
    const double co = std::cos(o), so = std::sin(o), ci = std::cos(i), si = std::sin(i);
    const double r1 = co * xo - so * ci * yo + si * so * zo;
    const double r2 = so * xo + ci * co * yo - si * co * zo;
    const double r3 = si * yo + ci * zo;
    x = r1;
    y = r2;
    z = r3;
}

void rotate_orb_inertial_to_body_vec(const double& x, const double& y, const double& z, double& xb,
                                     double& yb, double& zb)
{
    const double& raan = g_orb.orb_raan;
    const double& incl = g_orb.orb_inclination;
    double px, py, pz;
    rotate_orb_inertial_to_plane_vec(raan, incl, x, y, z, px, py, pz);
    const double* pos = g_orb_state.orb_pos;
    double sx, sy, sz;
    rotate_orb_inertial_to_plane_vec(raan, incl, pos[0], pos[1], pos[2], sx, sy, sz);
    double l1, l2, l3;
    rotate_orb_plane_to_local_vec(sx, sy, sz, px, py, pz, l1, l2, l3);
    rotate_att_to_body(g_att_point.att_yaw_cur_deg, g_att_point.att_pitch_cur_deg,
                       g_att_point.att_roll_cur_deg, l1, l2, l3, xb, yb, zb);
}

void rotate_orb_body_to_inertial_vec(const double& xb, const double& yb, const double& zb, double& x,
                                     double& y, double& z)
{
    const double& raan = g_orb.orb_raan;
    const double& incl = g_orb.orb_inclination;
    double l1, l2, l3;
    rotate_att_from_body(g_att_point.att_yaw_cur_deg, g_att_point.att_pitch_cur_deg,
                         g_att_point.att_roll_cur_deg, xb, yb, zb, l1, l2, l3);
    const double* pos = g_orb_state.orb_pos;
    double sx, sy, sz;
    rotate_orb_inertial_to_plane_vec(raan, incl, pos[0], pos[1], pos[2], sx, sy, sz);
    double p1, p2, p3;
    rotate_orb_local_to_plane_vec(sx, sy, sz, l1, l2, l3, p1, p2, p3);
    rotate_orb_plane_to_inertial_vec(raan, incl, p1, p2, p3, x, y, z);
}

orb_inertial_to_plane_rot prepare_orb_inertial_to_plane(const double& raan, const double& incl)
{
    const double o = compute_orb_node_1950_deg(raan) * deg_to_rad;
    const double i = incl * deg_to_rad;
    orb_inertial_to_plane_rot r;
    r.so = std::sin(o);
    r.co = std::cos(o);
    r.si = std::sin(i);
    r.ci = std::cos(i);
    return r;
}

orb_plane_to_local_rot prepare_orb_plane_to_local(const double& x, const double& y)
{
    const double u = in_plane_angle(x, y);
    return {std::cos(u), std::sin(u)};
}

att_to_body_rot prepare_att_to_body(const double& a0, const double& a1, const double& a2)
{
    att_to_body_rot r;
    body_matrix(a2 * deg_to_rad, a1 * deg_to_rad, a0 * deg_to_rad, r.m);
    return r;
}

const att_to_body_rot& att_to_body_keeper::current(const double& a0, const double& a1, const double& a2)
{
    if (!formed_ || !same_value(angles_[0], a0) || !same_value(angles_[1], a1) || !same_value(angles_[2], a2)) {
        rot_ = prepare_att_to_body(a0, a1, a2);
        angles_[0] = a0;
        angles_[1] = a1;
        angles_[2] = a2;
        formed_ = true;
    }
    return rot_;
}

