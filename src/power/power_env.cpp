#include "power/power_env.h"

#include <cmath>
#include <cstdint>

#include "attitude/att_records.h"
#include "common/constants.h"
#include "common/math_angles.h"
#include "common/matrices.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"
#include "power/power_records.h"

namespace {

// Altitude (km) the view-factor fit takes at or below the surface, where its logarithm has no value.
constexpr double view_factor_surface_altitude_km = 1.0;

double finite_or_zero(double x) { return std::isfinite(x) ? x : 0.0; }

// Horizontal part sqrt(1 - z^2) of a unit vector, 0 when |z| >= 1.
double horizontal_part(double z) { return std::fabs(z) < 1.0 ? std::sqrt(1.0 - z * z) : 0.0; }

// Cosine of the angle between the normal of elevation theta and azimuth phi (rad) and the body-frame
// direction of z component z, horizontal part h and azimuth az: sin theta z + h cos theta cos(az - phi).
// Written in the angles, not as a dot product of unit vectors, so that a surface exactly edge-on to
// a direction falls on the side of 90 degrees that the angles give (a face of azimuth pi, with the
// 15-digit pi, is not exactly opposite to +X).
inline double incidence_cosine(const surface_elevation& el, double z, double h, double cos_az_phi)
{
    return el.sin_theta * z + h * el.cos_theta * cos_az_phi;
}

inline double sun_incidence_cosine(const surface_elevation& el, const surface_azimuth& az)
{
    const env_state_rec& e = g_env_state;
    return incidence_cosine(el, e.env_sun_z, e.env_sun_h, az.sun_cos);
}

inline double earth_incidence_cosine(const surface_elevation& el, const surface_azimuth& az)
{
    const env_state_rec& e = g_env_state;
    return incidence_cosine(el, e.env_earth_z, e.env_earth_h, az.earth_cos);
}

// Direct solar flux by the cosine law on a surface of Sun incidence cosine x: the cosine of the
// incidence angle, 0 in eclipse or with the Sun at or behind the surface's plane. Below -1e-14 the
// angle is past 90 degrees by more than the 15-digit pi/2 falls short of it (1.6e-15): no flux,
// without forming the angle.
double sun_cos_flux(double x)
{
    const env_state_rec& e = g_env_state;
    if (e.env_eclipse != 0 || x < -1e-14)
        return 0.0;
    const double c = std::cos(math_arccos_var(x));
    return c <= 0.0 ? 0.0 : e.env_solar_flux * c;
}

// The same for a surface by its incidences (the Sun incidence angle is formed outside eclipse).
double sun_cos_flux(const surface_incidence& inc)
{
    const env_state_rec& e = g_env_state;
    if (e.env_eclipse != 0 || inc.sun_cos < -1e-14)
        return 0.0;
    const double c = std::cos(inc.sun_angle);
    return c <= 0.0 ? 0.0 : e.env_solar_flux * c;
}

void set_response_parabola(pow_flux_terms& v, const cel_response_terms& r)
{
    v.resp_i_div = r.i_div;
    v.resp_i_max = r.i_max;
    v.resp_parabola = r.parabola;
    v.resp_a = r.a;
    v.resp_b = r.b;
    v.resp_c = r.c;
}

void set_response_parabola(pow_flux_terms& v, float incidence_div_deg, float incidence_max_deg)
{
    set_response_parabola(v, make_cel_response_terms(incidence_div_deg, incidence_max_deg));
}

}  // namespace

cel_response_terms make_cel_response_terms(float incidence_div_deg, float incidence_max_deg)
{
    // Parabola through the cosine at the divergence incidence with its slope, 0 at the maximum incidence.
    cel_response_terms r{};
    r.i_div = incidence_div_deg * deg_to_rad;
    r.i_max = incidence_max_deg * deg_to_rad;
    const double s = std::sin(r.i_div);
    const double k = std::cos(r.i_div);
    const double w = r.i_max - r.i_div;
    r.parabola = w > 0.0;
    if (r.parabola) {
        r.a = (s * w - k) / (w * w);
        r.b = -s - 2.0 * r.a * r.i_div;
        r.c = -r.a * r.i_max * r.i_max - r.i_max * r.b;
    }
    return r;
}

const cel_response_terms& cel_response_keeper::current(float incidence_div_deg, float incidence_max_deg)
{
    if (!formed_ || !same_value(div_, incidence_div_deg) || !same_value(max_, incidence_max_deg)) {
        terms_ = make_cel_response_terms(incidence_div_deg, incidence_max_deg);
        div_ = incidence_div_deg;
        max_ = incidence_max_deg;
        formed_ = true;
    }
    return terms_;
}

pow_flux_terms make_pow_flux_terms(const double orb_pos[3], float incidence_div_deg, float incidence_max_deg)
{
    return make_pow_flux_terms(orb_pos, make_cel_response_terms(incidence_div_deg, incidence_max_deg));
}

pow_flux_terms make_pow_flux_terms(const double orb_pos[3], const cel_response_terms& response)
{
    pow_flux_terms v{};
    const double r = mat_norm(orb_pos);
    const double rho = finite_or_zero(math_arcsin_var(earth_equatorial_radius / r));
    v.earth_ang_radius = rho;
    v.view_scale = (0.664 + 0.521 * rho - 0.203 * rho * rho) * std::sin(rho) * std::sin(rho);
    double h = r - earth_equatorial_radius;
    if (!(h > 0.0))
        h = view_factor_surface_altitude_km;
    v.ln_altitude = std::log(h);

    set_response_parabola(v, response);
    v.panel_azimuth = make_surface_azimuth(pi);
    return v;
}

pow_flux_terms current_pow_flux_terms()
{
    return make_pow_flux_terms(g_orb_state.orb_pos, g_cel.cel_incidence_div, g_cel.cel_incidence_max);
}

void update_pow_environment(double t)
{
    orb_date_env env;
    const orb_frame f = make_orb_frame();
    compute_orb_date_env(t, f, env);
    update_pow_environment(env, f);
}

void update_pow_environment(const orb_date_env& date_env, const orb_frame& f)
{
    att_to_body_keeper body;
    update_pow_environment(date_env, f, body);
}

void update_pow_environment(const orb_date_env& date_env, const orb_frame& f, att_to_body_keeper& body)
{
    // Satellite and Sun seen in body axes; eclipse by the Earth's disk of radius 6378.137 km; albedo
    // weighted by the phase factor sqrt(cos^3(0.9 psi)), psi the Sun-Earth-satellite angle.
    apply_orb_date_env(date_env);
    const double t = date_env.t;

    g_att_point.att_pitch_cur_deg = g_att_point.att_pitch_deg;
    g_att_point.att_roll_cur_deg = g_att_point.att_roll_deg;
    double yaw = (t - g_sim_control.sim_date_start) * g_att_point.att_spin_rate * 360.0 * 1440.0 +
                 g_att_point.att_yaw0_deg;
    if (yaw >= 360.0)
        yaw -= 360.0;
    if (yaw < 0.0)
        yaw += 360.0;
    g_att_point.att_yaw_cur_deg = finite_or_zero(yaw);

    const double* pos = date_env.orb_pos;
    const double* sun = date_env.sun_pos;
    const double yaw_deg = g_att_point.att_yaw_cur_deg;
    const double pitch_deg = g_att_point.att_pitch_cur_deg;
    const double roll_deg = g_att_point.att_roll_cur_deg;

    const orb_inertial_to_plane_rot& to_plane = f.plane;
    const att_to_body_rot& to_body = body.current(yaw_deg, pitch_deg, roll_deg);
    double px, py, pz;  // satellite in orbit-plane axes
    apply_orb_inertial_to_plane(to_plane, pos[0], pos[1], pos[2], px, py, pz);
    const orb_plane_to_local_rot to_local = prepare_orb_plane_to_local(px, py);
    double l1, l2, l3;
    double a[3], b[3];  // satellite and Sun from the Earth's centre, body axes
    apply_orb_plane_to_local(to_local, px, py, pz, l1, l2, l3);
    apply_att_to_body(to_body, l1, l2, l3, a[0], a[1], a[2]);
    double sx, sy, sz;
    apply_orb_inertial_to_plane(to_plane, sun[0], sun[1], sun[2], sx, sy, sz);
    apply_orb_plane_to_local(to_local, sx, sy, sz, l1, l2, l3);
    apply_att_to_body(to_body, l1, l2, l3, b[0], b[1], b[2]);

    const double r = mat_norm(a);
    const double big_d = mat_norm(b);
    env_state_rec& env = g_env_state;
    env.env_earth_ang_radius = finite_or_zero(math_arcsin_var(earth_equatorial_radius / r));
    const double cos_psi = (mat_dot(a, b) / big_d) / r;
    env.env_cos_sun_earth_sat = finite_or_zero(cos_psi);

    double c = std::cos(0.9 * math_arccos_var(env.env_cos_sun_earth_sat));
    if (c < 0.0)
        c = 0.0;
    const double phase = std::sqrt(c * c * c);

    for (int k = 0; k < 3; ++k) {
        b[k] = b[k] - a[k];
        a[k] = -a[k] / r;
    }
    const double d = mat_norm(b);
    for (int k = 0; k < 3; ++k)
        b[k] = b[k] / d;

    env.env_solar_flux = static_cast<float>(finite_or_zero(compute_solar_flux_at_distance(d)));
    const int month = (date_env.month >= 1 && date_env.month <= 12) ? date_env.month : 1;
    env.env_albedo_current = g_env.env_albedo_month[month - 1];
    env.env_ir_current = g_env.env_ir_month[month - 1];
    env.env_albedo_flux =
        finite_or_zero(compute_solar_flux_at_distance(big_d) * env.env_albedo_current * phase);
    env.env_ir_flux = env.env_ir_current;
    env.env_cos_sun_nadir = finite_or_zero(mat_dot(a, b));
    env.env_eclipse = (std::cos(env.env_earth_ang_radius) < env.env_cos_sun_nadir) ? -1 : 0;

    env.env_sun_z = finite_or_zero(b[2]);
    env.env_earth_z = finite_or_zero(a[2]);
    env.env_sun_az = finite_or_zero(math_atan2(b[1], b[0]));
    env.env_earth_az = finite_or_zero(math_atan2(a[1], a[0]));
    env.env_sun_h = horizontal_part(env.env_sun_z);
    env.env_earth_h = horizontal_part(env.env_earth_z);
}

surface_elevation make_surface_elevation(double theta)
{
    return {std::sin(theta), std::cos(theta)};
}

surface_azimuth make_surface_azimuth(double phi)
{
    const env_state_rec& e = g_env_state;
    return {std::cos(e.env_sun_az - phi), std::cos(e.env_earth_az - phi)};
}

double compute_sun_incidence_angle(double theta, double phi)
{
    return math_arccos_var(sun_incidence_cosine(make_surface_elevation(theta), make_surface_azimuth(phi)));
}

double compute_earth_incidence_angle(double theta, double phi)
{
    return math_arccos_var(earth_incidence_cosine(make_surface_elevation(theta), make_surface_azimuth(phi)));
}

namespace {

// Cell response at the incidence i through the parabola of v.
double cell_response(double i, const pow_flux_terms& v)
{
    double r;
    if (i <= v.resp_i_div)
        r = std::cos(i);
    else if (v.resp_parabola && i < v.resp_i_max)
        r = v.resp_a * i * i + v.resp_b * i + v.resp_c;
    else
        r = 0.0;
    return r < 0.0 ? 0.0 : r;
}

// Earth view factor through the position terms of v, for the angle a (deg) from nadir.
double view_factor(const pow_flux_terms& v, double a)
{
    const double k = v.view_scale;
    const double ln_h = v.ln_altitude;
    double f;
    if (a < 90.0)
        f = k * (1.0 - 0.0031 * a - (0.0668 / 90.0) * a * ln_h);
    else
        f = k * ((2.395 - 0.02345 * a + 5.367e-05 * a * a) - ln_h * (0.1091 - 0.000215 * a - 2.833e-06 * a * a));
    if (!(f >= 0.001))
        return 0.0;
    return std::isfinite(f) ? f : 0.0;
}

}  // namespace

double compute_cel_angular_response(double i, float incidence_div_deg, float incidence_max_deg)
{
    // Cosine law up to the divergence incidence, then a parabola tangent to it falling to 0 at the
    // maximum incidence.
    pow_flux_terms v{};
    set_response_parabola(v, incidence_div_deg, incidence_max_deg);
    return cell_response(i, v);
}

double compute_cel_angular_response(double i)
{
    return compute_cel_angular_response(i, g_cel.cel_incidence_div, g_cel.cel_incidence_max);
}

double compute_cel_angular_response_deriv(double theta, double phi, int16_t sun)
{
    // d R / d theta = dR/di * di/dcos(i) * dcos(i)/dtheta, with
    // dcos(i)/dtheta = G = cos theta z - h sin theta cos(az - phi).
    const env_state_rec& e = g_env_state;
    const pow_flux_terms v = current_pow_flux_terms();
    const double z = sun ? e.env_sun_z : e.env_earth_z;
    const double h = sun ? e.env_sun_h : e.env_earth_h;
    const double az = sun ? e.env_sun_az : e.env_earth_az;
    const surface_elevation el = make_surface_elevation(theta);
    const double cos_az_phi = std::cos(az - phi);
    const double i = math_arccos_var(incidence_cosine(el, z, h, cos_az_phi));
    const double g = el.cos_theta * z - h * el.sin_theta * cos_az_phi;
    if (i <= v.resp_i_div)
        return g;
    if (v.resp_parabola && i < v.resp_i_max) {
        const double s = std::sin(i);
        return s != 0.0 ? -(2.0 * v.resp_a * i + v.resp_b) * g / s : 0.0;
    }
    return 0.0;
}

namespace {

// A surface's incidences from its normal's terms, and the bodies of compute_pan_flux_sun_albedo and
// compute_pan_fluxes_absorbed_ir, taken in line by the forms of both arguments.
inline surface_incidence incidence_of(const surface_elevation& el, const surface_azimuth& az)
{
    surface_incidence inc{};
    inc.sun_cos = sun_incidence_cosine(el, az);
    if (g_env_state.env_eclipse == 0)
        inc.sun_angle = math_arccos_var(inc.sun_cos);
    inc.earth_angle = math_arccos_var(earth_incidence_cosine(el, az));
    return inc;
}

inline double sun_albedo_flux(const surface_incidence& inc, const pow_flux_terms& terms)
{
    // Flux converted by the cells: direct Sun and albedo, each weighted by the cell angular response.
    const env_state_rec& e = g_env_state;
    double solar = 0.0;
    if (e.env_eclipse == 0) {
        const double rs = cell_response(inc.sun_angle, terms);
        solar = rs <= 0.0 ? 0.0 : e.env_solar_flux * rs;
    }
    const double re = cell_response(inc.earth_angle, terms);
    const double albedo = re <= 0.0 ? 0.0 : e.env_albedo_flux * re;
    return solar + albedo;
}

// sun_flux the direct solar flux by the cosine law, earth_angle the angle from nadir (rad).
inline void absorbed_ir_fluxes(double sun_flux, double earth_angle, double& solar, double& ir,
                               const pow_flux_terms& terms)
{
    // Albedo and Earth infrared through one Earth view factor of the angle from nadir (deg), the
    // direct Sun by the cosine law.
    const env_state_rec& e = g_env_state;
    const double view = view_factor(terms, earth_angle * 180.0 / pi);
    const double albedo = e.env_albedo_flux * view;
    solar = sun_flux + albedo;
    ir = e.env_ir_flux * view;
}

}  // namespace

double compute_pan_flux_sun_albedo(const surface_incidence& inc, const pow_flux_terms& terms)
{
    return sun_albedo_flux(inc, terms);
}

double compute_pan_flux_sun_albedo(const surface_elevation& el, const surface_azimuth& az,
                                   const pow_flux_terms& terms)
{
    return sun_albedo_flux(incidence_of(el, az), terms);
}

double compute_pan_flux_sun_albedo(double theta, double phi, const pow_flux_terms& terms)
{
    return compute_pan_flux_sun_albedo(make_surface_elevation(theta), make_surface_azimuth(phi), terms);
}

double compute_pan_flux_sun_cos(const surface_incidence& inc)
{
    return sun_cos_flux(inc);
}

surface_incidence make_surface_incidence(const surface_elevation& el, const surface_azimuth& az)
{
    return incidence_of(el, az);
}

double compute_pan_flux_sun_cos(double theta, double phi)
{
    // Direct solar flux on the surface, cosine law.
    return sun_cos_flux(sun_incidence_cosine(make_surface_elevation(theta), make_surface_azimuth(phi)));
}

double compute_pan_flux_albedo(double theta, double phi)
{
    // Albedo flux on the surface: albedo flux times the Earth view factor.
    const double a = compute_earth_incidence_angle(theta, phi) * 180.0 / pi;
    return g_env_state.env_albedo_flux * compute_earth_view_factor(a);
}

double compute_pan_flux_absorbed_solar(double theta, double phi, const pow_flux_terms& terms)
{
    double solar = 0.0;
    double ir = 0.0;
    compute_pan_fluxes_absorbed_ir(theta, phi, solar, ir, terms);
    return solar;
}

double compute_pan_flux_ir(double theta, double phi)
{
    // Earth infrared flux on the surface: Earth flux times the Earth view factor.
    const double a = compute_earth_incidence_angle(theta, phi) * 180.0 / pi;
    return g_env_state.env_ir_flux * compute_earth_view_factor(a);
}

void compute_pan_fluxes_absorbed_ir(const surface_incidence& inc, double& solar, double& ir,
                                    const pow_flux_terms& terms)
{
    absorbed_ir_fluxes(sun_cos_flux(inc), inc.earth_angle, solar, ir, terms);
}

void compute_pan_fluxes_absorbed_ir(const surface_elevation& el, const surface_azimuth& az, double& solar,
                                    double& ir, const pow_flux_terms& terms)
{
    // The Sun incidence angle only where the cosine law needs it (the Sun in front of the surface).
    absorbed_ir_fluxes(sun_cos_flux(sun_incidence_cosine(el, az)), math_arccos_var(earth_incidence_cosine(el, az)),
                       solar, ir, terms);
}

void compute_pan_fluxes_absorbed_ir(double theta, double phi, double& solar, double& ir, const pow_flux_terms& terms)
{
    compute_pan_fluxes_absorbed_ir(make_surface_elevation(theta), make_surface_azimuth(phi), solar, ir, terms);
}

panel_sides make_panel_sides(double theta, const pow_flux_terms& terms)
{
    panel_sides s;
    s.angle = theta;
    s.front_el = make_surface_elevation(theta);
    s.front = incidence_of(s.front_el, terms.panel_azimuth);
    compute_pan_fluxes_absorbed_ir(s.front, s.front_solar, s.front_ir, terms);
    // The back's Sun incidence angle only where the Sun is in front of it.
    compute_pan_fluxes_absorbed_ir(make_surface_elevation(theta + pi), terms.panel_azimuth, s.back_solar, s.back_ir,
                                   terms);
    return s;
}

body_surfaces make_cylinder_surfaces()
{
    // Sector normals in the body XY plane (sin 0 = 0, cos 0 = 1) at 5, 15, ..., 355 degrees.
    body_surfaces s{};
    s.lateral = body_lateral_max;
    const surface_elevation side{0.0, 1.0};
    surface_azimuth az[body_lateral_max];
    for (int i = 0; i < body_lateral_max; ++i)
        az[i] = make_surface_azimuth((10 * i + 5) * deg_to_rad);
    for (int i = 0; i < body_lateral_max; ++i)
        s.side[i] = incidence_of(side, az[i]);
    const surface_azimuth az0 = make_surface_azimuth(0.0);
    s.upper = incidence_of(make_surface_elevation(half_pi), az0);
    s.lower = incidence_of(make_surface_elevation(-half_pi), az0);
    return s;
}

body_surfaces make_prism_surfaces(const double azimuths[], const double elevations[], int faces)
{
    body_surfaces s{};
    s.lateral = faces < 0 ? 0 : (faces > 10 ? 10 : faces);
    for (int i = 0; i < s.lateral; ++i)
        s.side[i] = incidence_of(make_surface_elevation(elevations[i]), make_surface_azimuth(azimuths[i]));
    const surface_azimuth az0 = make_surface_azimuth(0.0);
    s.upper = incidence_of(make_surface_elevation(half_pi), az0);
    s.lower = incidence_of(make_surface_elevation(-half_pi), az0);
    return s;
}

float compute_solar_flux_at_distance(double d)
{
    // Inverse-square law: L / (4 pi d^2), d converted from km to m.
    return static_cast<float>(g_env.env_solar_luminosity / 4.0 / pi / d / d / 1000000.0);
}

const double env_sun_dist_month[12] = {
    147136383.585747, 147734283.137167, 148774603.47896,  150094009.236035,
    151234136.704803, 151964678.668876, 152063368.430357, 151511718.826698,
    150436237.556895, 149163195.894725, 147961188.654898, 147231119.143355,
};

double compute_env_albedo_sine(float mean, float amplitude, int m0, int m)
{
    return static_cast<double>(amplitude) * std::sin((m - m0) * pi_over_6) + static_cast<double>(mean);
}

float compute_env_iso_earth_ir(float albedo, int m)
{
    return static_cast<float>((1.0 - static_cast<double>(albedo)) *
                              static_cast<double>(compute_solar_flux_at_distance(env_sun_dist_month[m])) / 4.0);
}

double compute_earth_view_factor(double a)
{
    // Empirical fit of the view factor of a spherical Earth from a flat plate tilted by a from nadir,
    // scaled by K(rho) = (0.664 + 0.521 rho - 0.203 rho^2) sin^2 rho, with a correction in ln(altitude).
    const pow_flux_terms v = current_pow_flux_terms();
    g_env_state.env_earth_ang_radius = v.earth_ang_radius;
    return view_factor(v, a);
}
