#include "power/power_bat.h"

#include <cmath>

#include "common/message.h"
#include "common/utilitaires.h"
#include "power/power_records.h"

std::function<void()> show_power_conf_battery_tab;

namespace {

// Absolute tolerance of the three solvers (V or W/Ah).
constexpr double solver_tolerance = 1e-5;
// Smallest rate a solver evaluates: a non-positive iterate or start is replaced by it.
constexpr double rate_floor = 1e-6;
// Secant steps before a solver gives up and returns its best point (convergence takes far fewer).
constexpr int solver_max_steps = 1000;

bool charge_curve_error_shown = false;

double log10_rate(double i) { return std::log(i) / std::log(10.0); }

// Level (fraction) of a curve point at the temperature t, lg the decimal logarithm of the rate.
double point_level(const float p[6], double lg, double t)
{
    return ((t - 25.0) * p[1] + p[0] + p[2] * lg) / 100.0;
}

// Cell voltage (V) of a curve point at the temperature t, lg the decimal logarithm of the rate, kept in
// single precision.
double point_voltage(const float p[6], double lg, double t)
{
    return static_cast<float>((t - 25.0) * p[4] + p[3] + p[5] * lg);
}

// Parabola a u^2 + b u + v0 from v0 at u = 0 joining the straight part (v1, slope m) at u = x1.
double start_parabola(double u, double x1, double v0, double v1, double m)
{
    const double a = (x1 * m + v0 - v1) / x1 / x1;
    const double b = m - 2.0 * x1 * a;
    return a * u * u + b * u + v0;
}

// Levels (fractions, points 1 and 2 kept within [0, 1]) and voltages of the four points of a curve at
// the rate i and temperature t, and the slope of its straight part.
struct curve_points {
    double x1, x2, x3;
    double v0, v1, v2, v3;
    double m;
};

curve_points make_curve_points(const float p0[6], const float p1[6], const float p2[6], const float p3[6], double i,
                               double t)
{
    const double lg = log10_rate(i);
    curve_points c{};
    c.x1 = point_level(p1, lg, t);
    c.x2 = point_level(p2, lg, t);
    clamp(c.x1, 0.0, 1.0);
    clamp(c.x2, 0.0, 1.0);
    c.x3 = point_level(p3, lg, t);
    c.v0 = point_voltage(p0, lg, t);
    c.v1 = point_voltage(p1, lg, t);
    c.v2 = point_voltage(p2, lg, t);
    c.v3 = point_voltage(p3, lg, t);
    c.m = (c.v2 - c.v1) / (c.x2 - c.x1);
    return c;
}

curve_points charge_points(double i, double t)
{
    const bat_rec& b = g_bat;
    return make_curve_points(b.bat_ch_pt0, b.bat_ch_pt1, b.bat_ch_pt2, b.bat_ch_pt3, i, t);
}

curve_points discharge_points(double i, double t)
{
    const bat_rec& b = g_bat;
    return make_curve_points(b.bat_dch_pt0, b.bat_dch_pt1, b.bat_dch_pt2, b.bat_dch_pt3, i, t);
}

// Denominator of the end parabola of the discharge curve, -(1 - x2)^2 as the curve forms it.
double discharge_end_den(double x2) { return 2.0 * x2 - 1.0 - x2 * x2; }

// Charge curve; false when its parameters leave it undefined at (i, t, soc).
bool eval_charge_curve(double i, double t, double soc, double& v)
{
    if (!(i > 0.0) || !std::isfinite(i))
        return false;
    const curve_points c = charge_points(i, t);
    if (c.x2 == c.x1)
        return false;
    if (soc < c.x1) {
        if (c.x1 == 0.0)
            return false;
        v = start_parabola(soc, c.x1, c.v0, c.v1, c.m);
    } else if (soc <= c.x2) {
        v = (soc - c.x1) * c.m + c.v1;
    } else {
        if (c.x3 == c.x2)
            return false;
        double k[4];
        calc_cubic_coefs(c.m, c.x2, c.x3, c.v2, c.v3, k);
        v = k[0] * soc * soc * soc + k[1] * soc * soc + k[2] * soc + k[3];
    }
    return std::isfinite(v);
}

// Discharge curve at the depth of discharge dod; false where it has no finite value.
bool eval_discharge_curve(double i, double t, double dod, double& v)
{
    const curve_points c = discharge_points(i, t);
    if (dod < c.x1) {
        v = start_parabola(dod, c.x1, c.v0, c.v1, c.m);
    } else if (dod <= c.x2) {
        v = (dod - c.x1) * c.m + c.v1;
    } else {
        const double a = ((c.v2 - c.v3) + (1.0 - c.x2) * c.m) / discharge_end_den(c.x2);
        const double b = c.m - 2.0 * c.x2 * a;
        const double k = (2.0 * c.x2 - 1.0) * a - c.m + c.v3;
        v = a * dod * dod + b * dod + k;
    }
    return std::isfinite(v);
}

// Secant iteration on r(i) = target - value(i) as the voltage solver runs it: the second point
// 0.99 i0 is tested first, then each new iterate.
template <class F>
double secant_on_value(F f, double target, double i0)
{
    double ia = i0, fa = f(ia);
    double ib = 0.99 * i0, fb = f(ib);
    if (std::fabs(fb - target) <= solver_tolerance)
        return i0;
    double best_i = ib, best_err = std::fabs(fb - target);
    for (int n = 0; n < solver_max_steps; ++n) {
        const double den = fb - fa;
        double i = ia + (target - fa) * (ib - ia) / den;
        if (den == 0.0 || !std::isfinite(i))
            break;
        ia = ib;
        fa = fb;
        if (i <= 0.0)
            i = rate_floor;
        ib = i;
        fb = f(ib);
        const double err = std::fabs(fb - target);
        if (err <= solver_tolerance)
            return i;
        if (err < best_err) {
            best_err = err;
            best_i = ib;
        }
    }
    return best_i;
}

double start_rate(double i0) { return (i0 > 0.0 && std::isfinite(i0)) ? i0 : rate_floor; }

// Secant iteration on the power p(i) = i V(i) as the power solvers run it: the convergence test is on
// the power just evaluated and the answer is the iterate computed from it. A target power within the
// tolerance of zero gives back the caller's start (when finite) without iterating, unless the start
// gives more than the target. Without convergence the answer is the point closest to the target among those that do not exceed it
// (a battery that cannot give or take the power asked gives or takes less, never more); when every
// point lies above the target, the point of least power.
template <class F>
double secant_on_power(F p, double target, double i_start)
{
    const double i0 = start_rate(i_start);
    double ia = i0, pa = p(ia);
    double ib = 1.1 * i0, pb = 0.0;
    // A start giving more (the previous step's current, on a curve since moved) is not kept: the
    // iteration looks for a rate that does not exceed the target.
    if (std::fabs(pb - target) <= solver_tolerance) {
        const double kept = std::isfinite(i_start) ? i_start : i0;
        if (kept != i0 || !(pa > target + solver_tolerance))
            return kept;
    }
    double best_i = ia, best_err = 0.0, least_i = ia, least_p = pa;
    bool below = false;
    const auto consider = [&](double i, double pi) {
        if (!std::isfinite(pi))
            return;
        if (pi <= target + solver_tolerance && (!below || std::fabs(pi - target) < best_err)) {
            below = true;
            best_err = std::fabs(pi - target);
            best_i = i;
        }
        if (!(pi >= least_p)) {
            least_p = pi;
            least_i = i;
        }
    };
    consider(ia, pa);
    for (int n = 0; n < solver_max_steps; ++n) {
        pb = p(ib);
        consider(ib, pb);
        const double den = pb - pa;
        double i = ia + (target - pa) * (ib - ia) / den;
        if (den == 0.0 || !std::isfinite(i))
            break;
        ia = ib;
        pa = pb;
        if (i <= 0.0)
            i = rate_floor;
        ib = i;
        if (std::fabs(pa - target) <= solver_tolerance)
            return i;
    }
    return below ? best_i : least_i;
}

}  // namespace

void reset_charge_curve_error() { charge_curve_error_shown = false; }

void calc_cubic_coefs(double s, double x1, double x2, double y1, double y2, double coef[4])
{
    // Slope s at x1 and 0 at x2 give two linear equations in a, b, solved by Cramer's rule.
    const double d1 = x1 * x1 * x1 + 2.0 * x2 * x2 * x2 - 3.0 * x2 * x2 * x1;
    const double d2 = (x1 - x2) * (x1 - x2);
    const double e1 = 3.0 * (x1 * x1 - x2 * x2);
    const double e2 = 2.0 * (x1 - x2);
    const double det = d2 * e1 - d1 * e2;
    const double a = (d2 * s - (y1 - y2) * e2) / det;
    const double b = ((y1 - y2) * e1 - d1 * s) / det;
    const double c = -3.0 * x2 * x2 * a - 2.0 * x2 * b;
    const double d = y2 - x2 * x2 * x2 * a - x2 * x2 * b - x2 * c;
    coef[0] = a;
    coef[1] = b;
    coef[2] = c;
    coef[3] = d;
}

double compute_bat_cap_factor_current(double i)
{
    // Usable capacity falls linearly with the decimal logarithm of the discharge rate (Peukert-like).
    if (i <= 0.1)
        return g_bat.bat_cmax_ratio;
    const double r = 1.0 - (1.0 - g_bat.bat_c10_ratio) * log10_rate(i);
    if (!std::isfinite(r))
        return g_bat.bat_cmax_ratio;
    if (static_cast<float>(r) <= g_bat.bat_cmax_ratio)
        return r;
    return g_bat.bat_cmax_ratio;
}

double compute_bat_cap_factor_temp(double t)
{
    // Usable capacity rises exponentially with temperature from c at bat_temp_min towards 1:
    // f = c + (1 - c)(1 - exp(-k (t - Tmin))), k set so that f = 0.999 at bat_temp_999.
    const double c = g_bat.bat_cmin_pct / 100.0;
    const double k = std::log(1000.0 * (1.0 - c)) / (g_bat.bat_temp_999 - g_bat.bat_temp_min);
    const double f = (1.0 - c) * (1.0 - std::exp(-(t - g_bat.bat_temp_min) * k)) + c;
    return std::isfinite(f) ? f : 1.0;
}

double compute_bat_voltage_discharge(double i, double t, double soc)
{
    // Discharge voltage against depth of discharge: a parabola from point 0, a straight part between
    // points 1 and 2, a parabola down to point 3 at depth 1, joined with equal value and slope.
    if (soc <= 0.0)
        return 0.0;
    double v = 0.0;
    return eval_discharge_curve(i, t, 1.0 - soc, v) ? v : 0.0;
}

bool compute_bat_discharge_curve(double i, double t, double dod, double& v)
{
    return eval_discharge_curve(i, t, dod, v);
}

bool compute_bat_charge_curve(double i, double t, double soc, double& v)
{
    return eval_charge_curve(i, t, soc, v);
}

bool bat_charge_curve_complete(double i, double t)
{
    if (!(i > 0.0) || !std::isfinite(i))
        return false;
    const curve_points c = charge_points(i, t);
    return c.x1 != 0.0 && c.x2 != c.x1 && c.x3 != c.x2;
}

bool bat_discharge_curve_complete(double i, double t)
{
    const curve_points c = discharge_points(i, t);
    return c.x1 != 0.0 && c.x2 != c.x1 && discharge_end_den(c.x2) != 0.0;
}

double compute_bat_selfdis_time_constant(double t)
{
    // Exponential in temperature through the constants at 0 and 50 degC.
    const double tau0 = g_bat.bat_selfdis_tau0;
    const double tau50 = g_bat.bat_selfdis_tau50;
    return tau0 * std::pow(tau50 / tau0, t / 50.0);
}

double compute_bat_selfdis_level(double days, double tau)
{
    // Charge left after a rest of days, decaying as exp(-days / tau) [% of the starting charge].
    return 100.0 * std::exp(-days / tau);
}

double compute_bat_voltage_charge(double i, double t, double soc)
{
    // Charge voltage against state of charge: a parabola from point 0, a straight part between points
    // 1 and 2, then a cubic leaving it with its slope and flattening at point 3 (overcharge).
    double v = 0.0;
    if (eval_charge_curve(i, t, soc, v))
        return v;
    if (!charge_curve_error_shown) {
        charge_curve_error_shown = true;
        show_message(QStringLiteral("Incompatibilité entre les paramètres de charge des batteries !!"),
                     msg_icon::critical);
        if (show_power_conf_battery_tab)
            show_power_conf_battery_tab();
    }
    return 0.0;
}

double solve_bat_current_charge_at_voltage(double soc, double v_target, double i0, double t)
{
    return secant_on_value([&](double i) { return compute_bat_voltage_charge(i, t, soc); }, v_target,
                           start_rate(i0));
}

double solve_bat_current_charge_at_power(double soc, double p_target, double i0, double t)
{
    return secant_on_power([&](double i) { return i * compute_bat_voltage_charge(i, t, soc); }, p_target, i0);
}

double solve_bat_current_discharge_at_power(double soc, double p_target, double i0, double t)
{
    if (soc <= 0.0)
        return 0.0;
    return secant_on_power([&](double i) { return i * compute_bat_voltage_discharge(i, t, soc); }, p_target,
                           i0);
}
