#include "power/power_pointing.h"

#include <cmath>

#include "common/constants.h"
#include "common/math_angles.h"
#include "power/power_env.h"
#include "power/power_records.h"

namespace {

// Normal azimuth of the external panels: cells facing -X at angle 0.
constexpr double panel_azimuth = pi;
// Secant steps of the maximum-flux search before it gives up (convergence takes far fewer).
constexpr int search_max_steps = 1000;
constexpr double search_tolerance = 1e-5;

double sgn(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

// arctan(num / den) in (-pi/2, pi/2]; a zero denominator gives the limit +-pi/2, or 0 when num is 0 too.
double atan_ratio(double num, double den)
{
    if (den == 0.0)
        return num > 0.0 ? pi / 2.0 : (num < 0.0 ? -pi / 2.0 : 0.0);
    return math_atan2(num / den, 1.0);
}

// The back of the panel, at the angle target + pi, absorbs more than the cells (sides formed at
// target): turn the panel over.
double flip_if_back_sees_more(double target, const panel_sides& sides)
{
    if (sides.back_solar > sides.front_solar)
        target = target - sgn(target) * pi;
    return target;
}

// Derivative with respect to the panel angle of the Sun-plus-albedo flux on the cells.
double flux_derivative(double theta)
{
    const env_state_rec& e = g_env_state;
    return e.env_solar_flux * compute_cel_angular_response_deriv(theta, panel_azimuth, -1) +
           e.env_albedo_flux * compute_cel_angular_response_deriv(theta, panel_azimuth, 0);
}

}  // namespace

void compute_pan_optimal_angle(const pow_flux_terms& terms)
{
    panel_sides evaluated;
    compute_pan_optimal_angle(terms, evaluated);
}

bool compute_pan_optimal_angle(const pow_flux_terms& terms, panel_sides& evaluated)
{
    // The cosine-weighted flux of Sun (and albedo) on the normal (-cos t, 0, sin t) is largest where
    // tan t = (q z_sun + z_earth) / (q h_sun cos(az_sun - pi) + h_earth cos(az_earth - pi)),
    // q the ratio of the direct to the albedo flux.
    const env_state_rec& e = g_env_state;
    double& target = g_pow_state.pan_ext_angle_target;
    const double cs = terms.panel_azimuth.sun_cos;    // cos(az_sun - pi)
    const double ce = terms.panel_azimuth.earth_cos;  // cos(az_earth - pi)

    if (e.env_albedo_flux > 0.0) {
        double q = e.env_solar_flux / e.env_albedo_flux;
        if (e.env_eclipse != 0)
            q = 0.0;
        double t = atan_ratio(q * e.env_sun_z + e.env_earth_z, e.env_sun_h * q * cs + e.env_earth_h * ce);
        evaluated = make_panel_sides(t, terms);
        target = flip_if_back_sees_more(t, evaluated);
        return true;
    }
    if (e.env_albedo_flux < 0.0)
        return false;

    // No target without the Sun: in eclipse neither side nor the flux at the angle is looked at.
    if ((std::fabs(e.env_sun_z) < 0.001 && std::fabs(e.env_sun_az - pi) < 0.001) || e.env_eclipse != 0) {
        target = pan_target_undefined;
        return false;
    }
    double t;
    if (std::fabs(e.env_sun_h) < 0.001)
        t = pi / 2.0;
    else
        t = atan_ratio(e.env_sun_z, e.env_sun_h * cs);
    evaluated = make_panel_sides(t, terms);
    const double turned = flip_if_back_sees_more(t, evaluated);
    // The flux on the cells at the angle kept, from the front's incidences when it is the one evaluated.
    const double flux = turned == t ? compute_pan_flux_sun_albedo(evaluated.front, terms)
                                    : compute_pan_flux_sun_albedo(make_surface_elevation(turned), terms.panel_azimuth, terms);
    target = flux == 0.0 ? pan_target_undefined : turned;
    return true;
}

double search_pan_max_flux_angle()
{
    // Secant search of a zero of the derivative of the converted flux, from the current target.
    const env_state_rec& e = g_env_state;
    if (e.env_albedo_flux == 0.0 || e.env_solar_flux == 0.0f) {
        compute_pan_optimal_angle();
        return g_pow_state.pan_ext_angle_target;
    }
    double ta = g_pow_state.pan_ext_angle_target;
    double tb = ta + 0.1;
    double ga = flux_derivative(ta);
    double gb = flux_derivative(tb);
    if (std::fabs(gb) <= search_tolerance)
        return ta;
    double best_t = tb, best_g = std::fabs(gb);
    for (int n = 0; n < search_max_steps; ++n) {
        const double den = gb - ga;
        const double t = ta - ga * (tb - ta) / den;
        if (den == 0.0 || !std::isfinite(t))
            break;
        ta = tb;
        ga = gb;
        tb = t;
        gb = flux_derivative(tb);
        if (std::fabs(gb) <= search_tolerance)
            return t;
        if (std::fabs(gb) < best_g) {
            best_g = std::fabs(gb);
            best_t = tb;
        }
    }
    return best_t;
}

void update_pan_rotation(int32_t dt)
{
    // Rate-limited drive: starts once the pointing error exceeds the gap and the response delay has
    // elapsed, then turns at pan_ext_omega the short way round until it reaches the target.
    pow_state_rec& s = g_pow_state;
    const pan_geometry_rec& g = g_pan_geometry;
    double delta = s.pan_ext_angle_target - s.pan_ext_angle;
    if (s.pan_ext_angle_target == pan_target_undefined || g.pan_ext_fixed != 0 || delta == 0.0)
        return;

    const double gap = g.pan_ext_gap * deg_to_rad;
    double rot;
    if (std::fabs(delta) > gap && s.pan_ext_moving == 0 && s.pan_ext_lag_counter < 0) {
        s.pan_ext_lag_counter = g.pan_ext_lag;
        rot = static_cast<double>(dt) - g.pan_ext_lag;
    } else {
        rot = static_cast<double>(dt) - s.pan_ext_lag_counter;
        s.pan_ext_lag_counter = s.pan_ext_lag_counter >= 0 ? s.pan_ext_lag_counter - dt : -1;
    }
    if (rot < 0.0)
        rot = 0.0;
    if (rot > dt)
        rot = dt;

    double direction;
    if (std::fabs(delta) <= pi) {
        direction = sgn(delta);
    } else {
        direction = -sgn(delta);
        delta = delta - 2.0 * pi * sgn(delta);
    }

    if (!((std::fabs(delta) > gap && rot > 0.0) || s.pan_ext_moving != 0))
        return;

    const double swept = g.pan_ext_omega * deg_to_rad * rot;
    if (swept < std::fabs(delta)) {
        s.pan_ext_angle = s.pan_ext_angle + swept * direction;
        s.pan_ext_moving = -1;
    } else {
        s.pan_ext_angle = s.pan_ext_angle_target;
        s.pan_ext_moving = 0;
    }
    if (std::fabs(s.pan_ext_angle) > pi)
        s.pan_ext_angle = s.pan_ext_angle - 2.0 * pi * sgn(s.pan_ext_angle);
}
