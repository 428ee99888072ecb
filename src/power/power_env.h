#pragma once
// Power environment at a date and the flux received by a flat surface of the spacecraft.
// A surface is given by the direction of its outward normal in body axes: elevation theta (rad) above
// the body XY plane and azimuth phi (rad) from +X towards +Y, unit normal
// (cos theta cos phi, cos theta sin phi, sin theta).
// update_pow_environment writes g_env_state and the current pointing angles of g_att_point; the
// surface functions read g_env_state as the last update left it.

#include <cstdint>

#include "orbit/orb_date_env.h"
#include "power/power_records.h"

// A surface normal's angles as the incidences use them: the sine and cosine of its elevation theta,
// and for its azimuth phi the cosines cos(az - phi) of the Sun's and of nadir's azimuth az in the
// present environment. A surface's fluxes may be asked for with these, so that surfaces sharing an
// elevation or an azimuth within a step share their terms.
struct surface_elevation {
    double sin_theta;  // [-] sin theta
    double cos_theta;  // [-] cos theta
};
struct surface_azimuth {
    double sun_cos;    // [-] cos(env_sun_az - phi)
    double earth_cos;  // [-] cos(env_earth_az - phi)
};
surface_elevation make_surface_elevation(double theta);
surface_azimuth make_surface_azimuth(double phi);

// Terms that every surface flux of one step shares: the Earth view-factor terms of the satellite
// position, the parabola of the cell angular response and the azimuth terms of the external panels
// (pointing, array power and thermal model each ask for them). run_pow_step forms them once after
// update_pow_environment and hands them to each surface it evaluates (ten to forty a step), which
// saves an arc sine, a sine and a logarithm (view factor) and a sine and a cosine (parabola) per
// surface. The functions below that take them default to terms formed from the present records.
struct pow_flux_terms {
    double earth_ang_radius;  // [rad] Earth angular radius rho seen from the satellite
    double view_scale;        // [-] view-factor scale K(rho) = (0.664 + 0.521 rho - 0.203 rho^2) sin^2 rho
    double ln_altitude;       // [ln km] logarithm of the altitude (1 km at or below the surface)
    double resp_i_div;        // [rad] incidence up to which the cell response is the cosine
    double resp_i_max;        // [rad] incidence from which the cell response is 0
    double resp_a, resp_b, resp_c;  // [1/rad2, 1/rad, -] parabola a i^2 + b i + c between the two
    bool resp_parabola;       // false when the maximum incidence does not exceed the divergence incidence
    surface_azimuth panel_azimuth;  // azimuth terms of the external panels' normal (azimuth pi)
};

// Parabola of the cell angular response for the divergence and maximum incidences [deg]: the part of
// the flux terms that depends on the cell record only.
struct cel_response_terms {
    double i_div;       // [rad] incidence up to which the cell response is the cosine
    double i_max;       // [rad] incidence from which the cell response is 0
    double a, b, c;     // [1/rad2, 1/rad, -] parabola a i^2 + b i + c between the two (0 without one)
    bool parabola;      // false when the maximum incidence does not exceed the divergence incidence
};
cel_response_terms make_cel_response_terms(float incidence_div_deg, float incidence_max_deg);

// The response parabola a run's driver keeps: formed again when the incidences [deg] differ from
// those it was formed from (compared by value, the sign of a zero included).
class cel_response_keeper {
public:
    const cel_response_terms& current(float incidence_div_deg, float incidence_max_deg);

private:
    cel_response_terms terms_{};
    float div_ = 0.0f;  // [deg] incidences the parabola was formed from
    float max_ = 0.0f;
    bool formed_ = false;
};

// Terms for the satellite position orb_pos [km, inertial] and the cell incidences [deg], in the
// directions of the present environment (g_env_state).
pow_flux_terms make_pow_flux_terms(const double orb_pos[3], float incidence_div_deg, float incidence_max_deg);
// The same with the response parabola of the cell incidences given (a run's kept parabola).
pow_flux_terms make_pow_flux_terms(const double orb_pos[3], const cel_response_terms& response);
// make_pow_flux_terms of g_orb_state.orb_pos and the incidences of g_cel.
pow_flux_terms current_pow_flux_terms();

// Orbit and Sun at t (day count), body attitude at t, Sun and nadir directions in body axes, eclipse
// (Earth radius 6378.137 km), direct solar, albedo and Earth-infrared fluxes, Earth angular radius.
void update_pow_environment(double t);
// The same from the date's environment env, computed by the step's driver with the orbit frame f
// (env's orbit quantities written to g_orb_state as update_orb_sat_sun_eclipse writes them).
void update_pow_environment(const orb_date_env& env, const orb_frame& f);
// The same with the body rotation of the step's pointing angles taken from the run's keeper.
void update_pow_environment(const orb_date_env& env, const orb_frame& f, att_to_body_keeper& body);

// Angle (rad) between the normal (theta, phi) and the Sun direction:
// arccos(sin theta z + h cos theta cos(az - phi)) of the Sun's z, h and azimuth az.
double compute_sun_incidence_angle(double theta, double phi);
// Angle (rad) between the normal (theta, phi) and the nadir direction.
double compute_earth_incidence_angle(double theta, double phi);

// Angular response of a cell at the incidence i (rad): cos i up to cel_incidence_div, then a parabola
// down to 0 at cel_incidence_max, 0 beyond; never negative.
double compute_cel_angular_response(double i);
// The same with the divergence and maximum incidences given (deg).
double compute_cel_angular_response(double i, float incidence_div_deg, float incidence_max_deg);
// Derivative with respect to theta of the response to the Sun (sun != 0) or to the Earth (sun = 0)
// for the normal (theta, phi), per rad.
double compute_cel_angular_response_deriv(double theta, double phi, int16_t sun);

// Flux usable by cells: direct Sun and albedo, each through the cell response (W/m2).
double compute_pan_flux_sun_albedo(double theta, double phi, const pow_flux_terms& terms = current_pow_flux_terms());
double compute_pan_flux_sun_albedo(const surface_elevation& el, const surface_azimuth& az,
                                   const pow_flux_terms& terms);
// Direct solar flux on the surface by the cosine law, 0 in eclipse (W/m2).
double compute_pan_flux_sun_cos(double theta, double phi);
// Albedo flux on the surface through the Earth view factor (W/m2).
double compute_pan_flux_albedo(double theta, double phi);
// Direct solar plus albedo flux, for absorption (W/m2).
double compute_pan_flux_absorbed_solar(double theta, double phi,
                                       const pow_flux_terms& terms = current_pow_flux_terms());
// Earth infrared flux on the surface through the Earth view factor (W/m2).
double compute_pan_flux_ir(double theta, double phi);
// Both fluxes a coating absorbs on the surface of normal (theta, phi) (rad):
// solar = compute_pan_flux_absorbed_solar, ir = compute_pan_flux_ir (W/m2), through one Earth view
// factor.
void compute_pan_fluxes_absorbed_ir(double theta, double phi, double& solar, double& ir,
                                    const pow_flux_terms& terms = current_pow_flux_terms());
void compute_pan_fluxes_absorbed_ir(const surface_elevation& el, const surface_azimuth& az, double& solar,
                                    double& ir, const pow_flux_terms& terms);

// The incidences of one surface in the present environment, formed from its elevation and azimuth
// terms: for a surface whose fluxes both the array power and a thermal model ask for in one step.
struct surface_incidence {
    double sun_cos;      // [-] cosine of the Sun incidence, sin theta z + h cos theta cos(az - phi)
    double sun_angle;    // [rad] Sun incidence arccos(sun_cos); outside eclipse only, 0 in eclipse
    double earth_angle;  // [rad] angle between the normal and the nadir direction
};
// The incidences of the surface of normal terms el and az in the present environment (the Sun
// incidence angle formed outside eclipse).
surface_incidence make_surface_incidence(const surface_elevation& el, const surface_azimuth& az);
// compute_pan_flux_sun_cos of a surface by its incidences.
double compute_pan_flux_sun_cos(const surface_incidence& inc);
// compute_pan_flux_sun_albedo and compute_pan_fluxes_absorbed_ir of a surface by its incidences.
double compute_pan_flux_sun_albedo(const surface_incidence& inc, const pow_flux_terms& terms);
void compute_pan_fluxes_absorbed_ir(const surface_incidence& inc, double& solar, double& ir,
                                    const pow_flux_terms& terms);

// The two sides of the external panels at the panel angle theta (rad), normal azimuth pi, in the present
// environment: what the pointing evaluates at the angle it finds and, when the drive leaves the panels
// there, the array power and the thermal model take for the same angle in the same step.
struct panel_sides {
    double angle;                   // [rad] elevation theta of the front (cells); the back at theta + pi
    surface_elevation front_el;     // [-] sine and cosine of theta
    surface_incidence front;        // front's incidences
    double front_solar, front_ir;   // [W/m2] compute_pan_fluxes_absorbed_ir of the front
    double back_solar, back_ir;     // [W/m2] compute_pan_fluxes_absorbed_ir of the back
};
panel_sides make_panel_sides(double theta, const pow_flux_terms& terms);

// The surfaces of a body-mounted array and the body's two end faces with their incidences in the
// present environment. The power step forms them once after update_pow_environment for both the
// array power and the thermal model of the step.
constexpr int body_lateral_max = 36;
struct body_surfaces {
    int lateral;                                // lateral surfaces in side[]
    surface_incidence side[body_lateral_max];   // cylinder sector or prism face i
    surface_incidence upper;                    // upper end, normal (pi/2, 0)
    surface_incidence lower;                    // lower end, normal (-pi/2, 0)
};
// The cylinder: 36 sectors, sector i with its normal at elevation 0 and azimuth (10 i + 5) deg.
body_surfaces make_cylinder_surfaces();
// A prism of faces lateral faces (at most 10 are taken), face i with the normal (elevations[i],
// azimuths[i]) [rad].
body_surfaces make_prism_surfaces(const double azimuths[], const double elevations[], int faces);

// Solar flux (W/m2) at the distance d (km) from the Sun: env_solar_luminosity / (4 pi d^2).
float compute_solar_flux_at_distance(double d);

// Earth-Sun distances [km] of the environment tables: at perihelion and aphelion, and in each month
// (January = 0).
inline constexpr double env_dist_perihelion = 147090267.044645;
inline constexpr double env_dist_aphelion = 152101686.718472;
extern const double env_sun_dist_month[12];

// Albedo of month m (0..11) on a yearly sine of the given amplitude about the mean, rising through the
// mean at month m0: amplitude sin((m - m0) pi/6) + mean.
double compute_env_albedo_sine(float mean, float amplitude, int m0, int m);
// Infrared of month m (0..11) emitted by an isothermal Earth in radiative balance with the sunlight it
// absorbs, averaged over the sphere: (1 - albedo) F / 4, F the solar flux at that month's distance (W/m2).
float compute_env_iso_earth_ir(float albedo, int m);

// View factor of the Earth from a flat surface whose normal makes the angle a (deg) with nadir, at the
// satellite's present altitude; exactly 0 below 0.001. Also rewrites env_earth_ang_radius.
double compute_earth_view_factor(double a);
