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

// Earth radius of the power models' eclipse, view factor and angular radius (km).
constexpr double earth_radius_km = 6378.137;
// Altitude (km) the view-factor fit takes at or below the surface, where its logarithm has no value.
constexpr double view_factor_surface_altitude_km = 1.0;

double finite_or_zero(double x) { return std::isfinite(x) ? x : 0.0; }

// Horizontal part sqrt(1 - z^2) of a unit vector, 0 when |z| >= 1.
double horizontal_part(double z) { return std::fabs(z) < 1.0 ? std::sqrt(1.0 - z * z) : 0.0; }

// Unit vector of a body-frame direction given by its z, horizontal part h and azimuth az. The Sun and
// the nadir each keep the sine and cosine of their last azimuth: a step asks for each direction again
// (flux terms, then the incidences of the shown results).
enum class body_direction { sun, nadir };

void direction_vector(body_direction which, double z, double h, double az, double u[3])
{
    thread_local sincos_memo memo_az[2];
    double s, c;
    memo_az[which == body_direction::sun ? 0 : 1].get(az, s, c);
    u[0] = h * c;
    u[1] = h * s;
    u[2] = z;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Direct solar flux by the cosine law, c the cosine of the Sun incidence (the normal's component along
// the Sun direction); 0 in eclipse or with the Sun behind the surface.
double sun_cos_flux_from_cos(double c)
{
    const env_state_rec& e = g_env_state;
    if (e.env_eclipse != 0 || c <= 0.0)
        return 0.0;
    return e.env_solar_flux * c;
}

// Parabola of the cell response through the cosine at the divergence incidence with its slope, 0 at
// the maximum incidence.
void set_response_parabola(pow_flux_terms& v, float incidence_div_deg, float incidence_max_deg)
{
    v.resp_i_div = incidence_div_deg * deg_to_rad;
    v.resp_i_max = incidence_max_deg * deg_to_rad;
    thread_local sincos_memo memo_div;
    double s, k;
    memo_div.get(v.resp_i_div, s, k);
    const double w = v.resp_i_max - v.resp_i_div;
    v.resp_parabola = w > 0.0;
    if (v.resp_parabola) {
        v.resp_a = (s * w - k) / (w * w);
        v.resp_b = -s - 2.0 * v.resp_a * v.resp_i_div;
        v.resp_c = -v.resp_a * v.resp_i_max * v.resp_i_max - v.resp_i_max * v.resp_b;
    }
}

}  // namespace

void compute_surface_normal(double theta, double phi, double n[3])
{
    // A step asks for the same normals several times (the panels at their angle).
    thread_local sincos_memo memo_theta, memo_phi;
    double st, ct, sp, cp;
    memo_theta.get(theta, st, ct);
    memo_phi.get(phi, sp, cp);
    n[0] = ct * cp;
    n[1] = ct * sp;
    n[2] = st;
}

pow_flux_terms make_pow_flux_terms(const double orb_pos[3], const env_state_rec& env, float incidence_div_deg,
                                   float incidence_max_deg)
{
    pow_flux_terms v{};
    direction_vector(body_direction::sun, env.env_sun_z, env.env_sun_h, env.env_sun_az, v.sun_dir);
    direction_vector(body_direction::nadir, env.env_earth_z, env.env_earth_h, env.env_earth_az, v.nadir_dir);
    const double r = mat_norm(orb_pos);
    const double rho = finite_or_zero(math_arcsin_var(earth_radius_km / r));
    v.earth_ang_radius = rho;
    v.view_scale = (0.664 + 0.521 * rho - 0.203 * rho * rho) * std::sin(rho) * std::sin(rho);
    double h = r - earth_radius_km;
    if (!(h > 0.0))
        h = view_factor_surface_altitude_km;
    v.ln_altitude = std::log(h);

    set_response_parabola(v, incidence_div_deg, incidence_max_deg);
    return v;
}

pow_flux_terms current_pow_flux_terms()
{
    return make_pow_flux_terms(g_orb_state.orb_pos, g_env_state, g_cel.cel_incidence_div, g_cel.cel_incidence_max);
}

void update_pow_environment(double t)
{
    // Satellite and Sun seen in body axes; eclipse by the Earth's disk of radius 6378.137 km; albedo
    // weighted by the phase factor sqrt(cos^3(0.9 psi)), psi the Sun-Earth-satellite angle.
    update_orb_sat_sun_eclipse(t);

    g_att_point.att_pitch_cur_deg = g_att_point.att_pitch_deg;
    g_att_point.att_roll_cur_deg = g_att_point.att_roll_deg;
    double yaw = (t - g_sim_control.sim_date_start) * g_att_point.att_spin_rate * 360.0 * 1440.0 +
                 g_att_point.att_yaw0_deg;
    if (yaw >= 360.0)
        yaw -= 360.0;
    if (yaw < 0.0)
        yaw += 360.0;
    g_att_point.att_yaw_cur_deg = finite_or_zero(yaw);

    const double* pos = g_orb_state.orb_pos;
    const double* sun = g_orb_state.sun_pos;
    const double yaw_deg = g_att_point.att_yaw_cur_deg;
    const double pitch_deg = g_att_point.att_pitch_cur_deg;
    const double roll_deg = g_att_point.att_roll_cur_deg;

    const orb_inertial_to_plane_rot to_plane = prepare_orb_inertial_to_plane(g_orb.orb_raan, g_orb.orb_inclination);
    const att_to_body_rot to_body = prepare_att_to_body(yaw_deg, pitch_deg, roll_deg);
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
    env.env_earth_ang_radius = finite_or_zero(math_arcsin_var(earth_radius_km / r));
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
    int16_t year = 0;
    int16_t month_of_t = 0;
    conv_jj_to_year_month(t, year, month_of_t);
    const int month = (month_of_t >= 1 && month_of_t <= 12) ? month_of_t : 1;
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

namespace {

// Angle between the normal (theta, phi) and the direction of z, horizontal part h and azimuth az.
double incidence_angle(double theta, double phi, body_direction which, double z, double h, double az)
{
    double n[3];
    double u[3];
    compute_surface_normal(theta, phi, n);
    direction_vector(which, z, h, az, u);
    return math_arccos_var(dot(n, u));
}

}  // namespace

double compute_sun_incidence_angle(double theta, double phi)
{
    const env_state_rec& e = g_env_state;
    return incidence_angle(theta, phi, body_direction::sun, e.env_sun_z, e.env_sun_h, e.env_sun_az);
}

double compute_earth_incidence_angle(double theta, double phi)
{
    const env_state_rec& e = g_env_state;
    return incidence_angle(theta, phi, body_direction::nadir, e.env_earth_z, e.env_earth_h, e.env_earth_az);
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
    // d R / d theta = dR/di * di/dcos(i) * dcos(i)/dtheta, with dcos(i)/dtheta = G = (dn/dtheta) . u,
    // n the normal and u the direction.
    const pow_flux_terms v = current_pow_flux_terms();
    const double* u = sun ? v.sun_dir : v.nadir_dir;
    double n[3];
    compute_surface_normal(theta, phi, n);
    const double i = math_arccos_var(dot(n, u));
    const double dn[3] = {-std::sin(theta) * std::cos(phi), -std::sin(theta) * std::sin(phi), std::cos(theta)};
    const double g = dot(dn, u);
    if (i <= v.resp_i_div)
        return g;
    if (v.resp_parabola && i < v.resp_i_max) {
        const double s = std::sin(i);
        return s != 0.0 ? -(2.0 * v.resp_a * i + v.resp_b) * g / s : 0.0;
    }
    return 0.0;
}

double compute_pan_flux_sun_albedo(const double normal[3], const pow_flux_terms& terms)
{
    // Flux converted by the cells: direct Sun and albedo, each weighted by the cell angular response.
    const env_state_rec& e = g_env_state;
    double solar = 0.0;
    if (e.env_eclipse == 0) {
        const double rs = cell_response(math_arccos_var(dot(normal, terms.sun_dir)), terms);
        solar = rs <= 0.0 ? 0.0 : e.env_solar_flux * rs;
    }
    const double re = cell_response(math_arccos_var(dot(normal, terms.nadir_dir)), terms);
    const double albedo = re <= 0.0 ? 0.0 : e.env_albedo_flux * re;
    return solar + albedo;
}

double compute_pan_flux_sun_albedo(double theta, double phi, const pow_flux_terms& terms)
{
    double n[3];
    compute_surface_normal(theta, phi, n);
    return compute_pan_flux_sun_albedo(n, terms);
}

double compute_pan_flux_sun_cos(double theta, double phi)
{
    // Direct solar flux on the surface, cosine law.
    double n[3];
    compute_surface_normal(theta, phi, n);
    return sun_cos_flux_from_cos(dot(n, current_pow_flux_terms().sun_dir));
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

namespace {

// Fluxes a coating absorbs on a surface whose normal makes the angle nadir_angle (rad) with the nadir
// direction and has the cosine sun_cos with the Sun direction: albedo and Earth infrared through one
// Earth view factor, direct Sun by the cosine law.
void fluxes_absorbed_ir(double nadir_angle, double sun_cos, double& solar, double& ir, const pow_flux_terms& terms)
{
    const double view = view_factor(terms, nadir_angle * 180.0 / pi);
    solar = sun_cos_flux_from_cos(sun_cos) + g_env_state.env_albedo_flux * view;
    ir = g_env_state.env_ir_flux * view;
}

}  // namespace

void compute_pan_fluxes_absorbed_ir(const double normal[3], double& solar, double& ir, const pow_flux_terms& terms)
{
    fluxes_absorbed_ir(math_arccos_var(dot(normal, terms.nadir_dir)), dot(normal, terms.sun_dir), solar, ir, terms);
}

void compute_pan_fluxes_absorbed_ir_both_sides(const double normal[3], double solar[2], double ir[2],
                                               const pow_flux_terms& terms)
{
    // The opposite normal has the opposite cosines (a negated dot product is exact) and the
    // supplementary nadir angle.
    const double nadir_cos = dot(normal, terms.nadir_dir);
    const double sun_cos = dot(normal, terms.sun_dir);
    double front = 0.0;
    double back = 0.0;
    math_arccos_var_pair(nadir_cos, front, back);
    fluxes_absorbed_ir(front, sun_cos, solar[0], ir[0], terms);
    fluxes_absorbed_ir(back, -sun_cos, solar[1], ir[1], terms);
}

void compute_pan_fluxes_absorbed_ir(double theta, double phi, double& solar, double& ir, const pow_flux_terms& terms)
{
    double n[3];
    compute_surface_normal(theta, phi, n);
    compute_pan_fluxes_absorbed_ir(n, solar, ir, terms);
}

void compute_pan_fluxes_absorbed_ir_n(int n, const double theta[], const double phi[], double solar[],
                                      double ir[], const pow_flux_terms& terms)
{
    for (int k = 0; k < n; ++k)
        compute_pan_fluxes_absorbed_ir(theta[k], phi[k], solar[k], ir[k], terms);
}

float compute_solar_flux_at_distance(double d)
{
    // Inverse-square law: L / (4 pi d^2), d converted from km to m.
    return static_cast<float>(g_env.env_solar_luminosity / 4.0 / pi / d / d / 1000000.0);
}

double compute_earth_view_factor(double a)
{
    // Empirical fit of the view factor of a spherical Earth from a flat plate tilted by a from nadir,
    // scaled by K(rho) = (0.664 + 0.521 rho - 0.203 rho^2) sin^2 rho, with a correction in ln(altitude).
    const pow_flux_terms v = current_pow_flux_terms();
    g_env_state.env_earth_ang_radius = v.earth_ang_radius;
    return view_factor(v, a);
}

double compute_pan_azimuth_cosine(double phi, int16_t sun)
{
    const env_state_rec& e = g_env_state;
    return std::cos((sun != 0 ? e.env_sun_az : e.env_earth_az) - phi);
}
