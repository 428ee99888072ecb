#include "orbit/orb_trajecto.h"

#include "common/constants.h"
#include "common/math_angles.h"
#include "common/matrices.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"
#include "power/power_records.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace {

constexpr double seconds_per_day = 86400.0;
// Precession of the node in right ascension: 12.81161661111 degrees per 365250 days.
constexpr double node_precession_deg = 12.81161661111;
constexpr double node_precession_days = 365250.0;

// Newton passes allowed to the position solver before it falls back on bisection.
constexpr int kepler_newton_passes = 50;
constexpr int kepler_bisection_passes = 200;

bool all_finite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// The elements describe a closed orbit the model can propagate.
bool is_ellipse(const double& a, const double& e)
{
    return std::isfinite(a) && a > 0.0 && std::isfinite(e) && std::fabs(e) < 1.0;
}

// Kepler's equation by bisection: E - e sin E - m is non-decreasing for |e| <= 1 and changes sign on
// [m - |e|, m + |e|].
double kepler_by_bisection(const double& m, const double& e)
{
    double lo = m - std::fabs(e);
    double hi = m + std::fabs(e);
    for (int pass = 0; pass < kepler_bisection_passes && hi - lo > 0.0; ++pass) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) break;
        if (mid - e * std::sin(mid) - m < 0.0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

} // namespace

double compute_orb_node_1950_deg(const double& raan)
{
    // The node at the epoch turned back by the precession of the equinoxes since 1950.
    double o = raan - ((g_orb.orb_epoch_year - 1950) * 365.25 + (g_orb.orb_epoch_day - 1.0)) * node_precession_deg /
                          node_precession_days;
    if (o < 0.0) o += 360.0;
    return o;
}

void update_orb_sat_sun_eclipse(const double& t)
{
    compute_sun_position(t);

    double i = g_orb.orb_inclination;
    if (i == 0.0) i = 5e-6;
    double e = g_orb.orb_eccentricity;
    if (e == 0.0) e = 1e-7;
    double argp = g_orb.orb_arg_perigee;
    double m0 = g_orb.orb_mean_anomaly;
    const double a = g_orb.orb_semi_major_axis;
    const double day0 = g_orb.orb_epoch_day - 1.0;

    double raan = compute_orb_node_1950_deg(g_orb.orb_raan);

    propagate_orb_to_date(t, a, e, i, argp, raan, m0, day0, g_orb.orb_epoch_year);

    double* pos = g_orb_state.orb_pos;
    const double r = std::sqrt(math_square(pos[0]) + math_square(pos[1]) + math_square(pos[2]));
    if (!(r > 0.0) || !std::isfinite(r)) return;  // no position yet: directions and eclipse kept

    for (int k = 0; k < 3; ++k) g_orb_state.orb_earth_dir[k] = -pos[k] / r;

    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = g_orb_state.sun_pos[k] - pos[k];
    const double dn = mat_norm(d);
    if (!(dn > 0.0) || !std::isfinite(dn)) return;
    for (int k = 0; k < 3; ++k) g_orb_state.orb_sun_dir[k] = d[k] / dn;

    // Eclipse: the Sun's centre strictly inside the disk of the 6428-km sphere seen from the satellite,
    // whose angular radius rho has cos rho = sqrt(r^2 - R^2) / r. Inside that sphere the Sun is hidden.
    const double c = mat_dot(g_orb_state.orb_earth_dir, g_orb_state.orb_sun_dir);
    const double r2 = r * r - orb_eclipse_radius * orb_eclipse_radius;
    if (r2 < 0.0) {
        g_env_state.env_eclipse = -1;
    } else {
        const double cos_rho = std::sqrt(r2) / r;
        g_env_state.env_eclipse = (cos_rho < c) ? -1 : 0;
    }
}

void propagate_orb_to_date(const double& t, const double& a, const double& e, double& i, double& argp,
                           double& raan, double& m0, const double& day0, const int16_t& year)
{
    i *= deg_to_rad;
    raan *= deg_to_rad;
    argp *= deg_to_rad;
    m0 *= deg_to_rad;

    if (!is_ellipse(a, e) || !all_finite({t, i, raan, argp, m0, day0})) return;

    // Epoch as a day count: 1 January of the year (every fourth year from 1900 a leap year) plus day0.
    const int y = year - 1900;
    const int q = y / 4;
    const int rem = y % 4;
    double t0;
    if (rem > 0) {
        t0 = 4 * q * 365.25 + 365 * rem + 1 + day0;
    } else {
        t0 = 4 * q * 365.25 + day0;
    }
    t0 = t0 - 18263;

    const double n = std::sqrt(orb_mu_earth / a) / a;
    double m = (t - t0) * n * seconds_per_day + m0;
    if (!std::isfinite(m)) return;
    m = math_modulo(m, two_pi);

    g_orb_state.orb_mean_anomaly_now = m;
    conv_orb_elements_to_posvel(a, e, i, argp, raan, m);
}

void compute_sun_position(const double& t)
{
    // Low-precision solar ephemeris: distance from the mean anomaly counted from 2000-01-01 12:00,
    // ecliptic longitude from the mean longitude and the equation of centre, in the equator and
    // equinox of date, then turned about the pole back to the equinox of 1950.
    // A pure function of t: the position of the last date is kept and given again for that date.
    static double last_t = std::nan("");
    static double last_sun[3] = {0.0, 0.0, 0.0};
    if (t == last_t) {
        g_orb_state.sun_pos[0] = last_sun[0];
        g_orb_state.sun_pos[1] = last_sun[1];
        g_orb_state.sun_pos[2] = last_sun[2];
        return;
    }
    const double g0 = (t - 18262.5) * 0.01720196965 + 6.239994691;
    const double dist = (1.00014 - 0.01675 * std::cos(g0) - 0.00014 * std::cos(2 * g0)) * 149596000.0;

    const double tt = t + 18262.5;
    const double eps = ((1.8016676426329e-22 * tt - 2.14556050619e-17) * tt - 6.2179594501235e-9) * tt
        + 0.40931974744572;
    const double ec = (-9.4447419350758e-17 * tt - 1.1444216290212e-9) * tt + 0.0167104;
    const double l = (3.9640538620461e-15 * tt + 0.017202791266239) * tt + 4.881627972897;
    const double g = ((-1.0745532659839e-21 * tt - 1.962402902003e-15) * tt + 0.017201969767685) * tt
        + 6.2565835223195;
    const double lam = l + 2 * ec * std::sin(g) + 1.25 * ec * ec * std::sin(2 * g);

    const double p = t * 6.11902e-7;
    const double cl = std::cos(lam);
    const double sl = std::sin(lam);
    const double x = std::cos(p) * cl + std::sin(p) * std::cos(eps) * sl;
    const double y = -std::sin(p) * cl + std::cos(p) * std::cos(eps) * sl;
    const double z = std::sin(eps) * sl;

    g_orb_state.sun_pos[0] = dist * x;
    g_orb_state.sun_pos[1] = dist * y;
    g_orb_state.sun_pos[2] = dist * z;
    last_t = t;
    last_sun[0] = g_orb_state.sun_pos[0];
    last_sun[1] = g_orb_state.sun_pos[1];
    last_sun[2] = g_orb_state.sun_pos[2];
}

double solve_kepler(const double& m, const double& e)
{
    // Kepler's equation E - e sin E = m: a third-order starting value, then Newton steps.
    if (e < 1e-11) return m;
    const double sm = std::sin(m);
    if (std::fabs(sm) < 1e-11) return m;

    const double cm = std::cos(m);
    const double x = e * sm / std::sqrt(1 + e * e - 2 * e * cm);
    double ecc_anom = m + x - (1 - e * e) * std::pow(x, 4) * cm / (6 * sm);
    if (!std::isfinite(ecc_anom)) return m;

    for (int step = 0; step < 10; ++step) {
        const double next = ecc_anom + (e * std::sin(ecc_anom) + m - ecc_anom) / (1 - e * std::cos(ecc_anom));
        if (!std::isfinite(next)) break;
        const bool done = std::fabs(next - ecc_anom) < 1e-11;
        ecc_anom = next;
        if (done) break;
    }
    return ecc_anom;
}

namespace {

struct perifocal_axes {
    uint64_t key[3] = {~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}};  // NaN bits: nothing kept yet
    double p[3] = {};
    double q[3] = {};

    void update(double raan, double argp, double i)
    {
        const uint64_t k[3] = {std::bit_cast<uint64_t>(raan), std::bit_cast<uint64_t>(argp),
                               std::bit_cast<uint64_t>(i)};
        if (k[0] == key[0] && k[1] == key[1] && k[2] == key[2]) return;
        const double co = std::cos(raan), so = std::sin(raan);
        const double cw = std::cos(argp), sw = std::sin(argp);
        const double ci = std::cos(i), si = std::sin(i);
        p[0] = cw * co - sw * so * ci;
        p[1] = cw * so + sw * co * ci;
        p[2] = sw * si;
        q[0] = -sw * co - cw * so * ci;
        q[1] = -sw * so + cw * co * ci;
        q[2] = cw * si;
        key[0] = k[0];
        key[1] = k[1];
        key[2] = k[2];
    }
};

}  // namespace

void conv_orb_elements_to_posvel(const double& a, const double& e, const double& i, const double& argp,
                                 const double& raan, double& m)
{
    // Keplerian ellipse: eccentric anomaly from Kepler's equation, then position and velocity on the
    // perifocal axes P (toward perigee) and Q, turned by node, inclination and argument of perigee.
    if (!is_ellipse(a, e) || !all_finite({i, argp, raan, m})) return;

    const double n = std::sqrt(orb_mu_earth / (a * a * a));
    m = m - 2 * std::floor(m / two_pi) * pi;

    double ecc_anom = m;
    bool converged = false;
    for (int pass = 0; pass < kepler_newton_passes; ++pass) {
        const double next = ecc_anom - (ecc_anom - e * std::sin(ecc_anom) - m) / (1 - e * std::cos(ecc_anom));
        if (!std::isfinite(next)) break;
        const bool done = std::fabs(next - ecc_anom) < 1e-12;
        ecc_anom = next;
        if (done) {
            converged = true;
            break;
        }
    }
    if (!converged) ecc_anom = kepler_by_bisection(m, e);

    // The axes P and Q move only when the node, inclination or perigee do (never within a run): kept
    // for the last three angles, told apart by their bits.
    thread_local perifocal_axes axes;
    const double* p = axes.p;
    const double* q = axes.q;
    axes.update(raan, argp, i);

    const double ce = std::cos(ecc_anom), se = std::sin(ecc_anom);
    const double root = std::sqrt(1 - e * e);
    const double e_dot = n / (1 - e * ce);
    double pos[3], vel[3];
    for (int k = 0; k < 3; ++k) {
        pos[k] = a * ((ce - e) * p[k] + root * se * q[k]);
        vel[k] = a * e_dot * (root * ce * q[k] - se * p[k]);
    }
    if (!all_finite({pos[0], pos[1], pos[2], vel[0], vel[1], vel[2]})) return;
    for (int k = 0; k < 3; ++k) {
        g_orb_state.orb_pos[k] = pos[k];
        g_orb_state.orb_vel[k] = vel[k];
    }
}

void compute_orb_ground_point(const double& t, const double& x, const double& y, const double& z,
                              double& lon, double& lat, double& alt)
{
    double xe = 0.0, ye = 0.0, ze = 0.0;
    rotate_orb_to_earth_fixed(t, x, y, z, xe, ye, ze);
    conv_orb_earth_fixed_to_geodetic(xe, ye, ze, lon, lat, alt);
}
