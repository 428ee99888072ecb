#include "orbit/orb_ephemeris.h"

#include "common/constants.h"
#include "common/math_angles.h"
#include "orbit/orb_records.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace {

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

bool is_ellipse(const double& a, const double& e)
{
    return std::isfinite(a) && a > 0.0 && std::isfinite(e) && std::fabs(e) < 1.0;
}

double compute_orb_epoch_day_count(const int16_t& year, const double& day0)
{
    // 1 January of the year (every fourth year from 1900 a leap year) plus day0.
    const int y = year - 1900;
    const int q = y / 4;
    const int rem = y % 4;
    double t0;
    if (rem > 0) {
        t0 = 4 * q * 365.25 + 365 * rem + 1 + day0;
    } else {
        t0 = 4 * q * 365.25 + day0;
    }
    return t0 - 18263;
}

double compute_orb_node_1950_deg(const double& raan)
{
    // The node at the epoch turned back by the precession of the equinoxes since 1950.
    double o = raan - ((g_orb.orb_epoch_year - 1950) * 365.25 + (g_orb.orb_epoch_day - 1.0)) * node_precession_deg /
                          node_precession_days;
    if (o < 0.0) o += 360.0;
    return o;
}

void propagate_orb_to_date(const double& t, const double& a, const double& e, double& i, double& argp,
                           double& raan, double& m0, const double& day0, const int16_t& year)
{
    i *= deg_to_rad;
    raan *= deg_to_rad;
    argp *= deg_to_rad;
    m0 *= deg_to_rad;

    if (!is_ellipse(a, e) || !all_finite({t, i, raan, argp, m0, day0})) return;

    const double t0 = compute_orb_epoch_day_count(year, day0);

    const double n = std::sqrt(orb_mu_earth / a) / a;
    double m = (t - t0) * n * seconds_per_day + m0;
    if (!std::isfinite(m)) return;
    m = math_modulo(m, two_pi);

    g_orb_state.orb_mean_anomaly_now = m;
    conv_orb_elements_to_posvel(a, e, i, argp, raan, m);
}

void compute_sun_position_at(const double& t, double sun[3])
{
    // Low-precision solar ephemeris: distance from the mean anomaly counted from 2000-01-01 12:00,
    // ecliptic longitude from the mean longitude and the equation of centre, in the equator and
    // equinox of date, then turned about the pole back to the equinox of 1950.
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

    sun[0] = dist * x;
    sun[1] = dist * y;
    sun[2] = dist * z;
}

void compute_sun_position(const double& t)
{
    compute_sun_position_at(t, g_orb_state.sun_pos);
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

void compute_orb_perifocal_axes(const double& raan, const double& argp, const double& i, double p[3], double q[3])
{
    const double co = std::cos(raan), so = std::sin(raan);
    const double cw = std::cos(argp), sw = std::sin(argp);
    const double ci = std::cos(i), si = std::sin(i);
    p[0] = cw * co - sw * so * ci;
    p[1] = cw * so + sw * co * ci;
    p[2] = sw * si;
    q[0] = -sw * co - cw * so * ci;
    q[1] = -sw * so + cw * co * ci;
    q[2] = cw * si;
}

bool compute_orb_posvel_on_axes(const double& a, const double& e, const double p[3], const double q[3], double& m,
                                double pos[3], double vel[3])
{
    // Keplerian ellipse: eccentric anomaly from Kepler's equation, then position and velocity on the
    // perifocal axes P (toward perigee) and Q.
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

    const double ce = std::cos(ecc_anom), se = std::sin(ecc_anom);
    const double root = std::sqrt(1 - e * e);
    const double e_dot = n / (1 - e * ce);
    double ps[3], vs[3];
    for (int k = 0; k < 3; ++k) {
        ps[k] = a * ((ce - e) * p[k] + root * se * q[k]);
        vs[k] = a * e_dot * (root * ce * q[k] - se * p[k]);
    }
    if (!all_finite({ps[0], ps[1], ps[2], vs[0], vs[1], vs[2]})) return false;
    for (int k = 0; k < 3; ++k) {
        pos[k] = ps[k];
        vel[k] = vs[k];
    }
    return true;
}

void conv_orb_elements_to_posvel(const double& a, const double& e, const double& i, const double& argp,
                                 const double& raan, double& m)
{
    // Position and velocity on the perifocal axes turned by node, inclination and argument of perigee.
    if (!is_ellipse(a, e) || !all_finite({i, argp, raan, m})) return;
    double p[3], q[3];
    compute_orb_perifocal_axes(raan, argp, i, p, q);
    compute_orb_posvel_on_axes(a, e, p, q, m, g_orb_state.orb_pos, g_orb_state.orb_vel);
}
