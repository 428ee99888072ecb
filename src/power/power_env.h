#pragma once
// Power environment at a date and the flux received by a flat surface of the spacecraft.
// A surface is given by the direction of its outward normal in body axes: elevation theta (rad) above
// the body XY plane and azimuth phi (rad) from +X towards +Y, unit normal
// (cos theta cos phi, cos theta sin phi, sin theta).
// update_pow_environment writes g_env_state and the current pointing angles of g_att_point; the
// surface functions read g_env_state as the last update left it.

#include <cstdint>

#include "power/power_records.h"

// Terms that every surface flux of one step shares, the one cache of the power step: the Earth
// view-factor terms of the satellite position, the parabola of the cell angular response and the
// Sun and nadir directions as unit vectors. run_pow_step forms them once after update_pow_environment
// and hands them to each surface it evaluates (ten to forty a step). Per surface this saves an arc
// sine, a sine and a logarithm (view factor), a sine and a cosine (parabola) and the two cosines of the
// azimuth differences (an incidence cosine is then a dot product): without them the power step of the
// year benchmark (bench/power_bench.cpp) costs about a third more. The functions below that take them
// default to terms formed from the present records.
struct pow_flux_terms {
    double earth_ang_radius;  // [rad] Earth angular radius rho seen from the satellite
    double view_scale;        // [-] view-factor scale K(rho) = (0.664 + 0.521 rho - 0.203 rho^2) sin^2 rho
    double ln_altitude;       // [ln km] logarithm of the altitude (1 km at or below the surface)
    double resp_i_div;        // [rad] incidence up to which the cell response is the cosine
    double resp_i_max;        // [rad] incidence from which the cell response is 0
    double resp_a, resp_b, resp_c;  // [1/rad2, 1/rad, -] parabola a i^2 + b i + c between the two
    bool resp_parabola;       // false when the maximum incidence does not exceed the divergence incidence
    double sun_dir[3];        // [-] unit Sun direction, body frame
    double nadir_dir[3];      // [-] unit nadir direction, body frame
};

// Terms for the satellite position orb_pos [km, inertial], the body-frame directions of env and the
// cell incidences [deg].
pow_flux_terms make_pow_flux_terms(const double orb_pos[3], const env_state_rec& env, float incidence_div_deg,
                                   float incidence_max_deg);
// make_pow_flux_terms of g_orb_state.orb_pos, g_env_state and the incidences of g_cel.
pow_flux_terms current_pow_flux_terms();

// Unit normal n (body frame) of the elevation theta and azimuth phi (rad).
void compute_surface_normal(double theta, double phi, double n[3]);

// Orbit and Sun at t (day count), body attitude at t, Sun and nadir directions in body axes, eclipse
// (Earth radius 6378.137 km), direct solar, albedo and Earth-infrared fluxes, Earth angular radius.
void update_pow_environment(double t);

// Angle (rad) between the normal (theta, phi) and the Sun direction.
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
// The same for the unit normal (body frame).
double compute_pan_flux_sun_albedo(const double normal[3], const pow_flux_terms& terms);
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
// The same for the unit normal (body frame).
void compute_pan_fluxes_absorbed_ir(const double normal[3], double& solar, double& ir, const pow_flux_terms& terms);
// The same for the unit normal (solar[0], ir[0]) and for the opposite normal (solar[1], ir[1]): the
// two faces of a panel, opposite body faces.
void compute_pan_fluxes_absorbed_ir_both_sides(const double normal[3], double solar[2], double ir[2],
                                               const pow_flux_terms& terms);
// compute_pan_fluxes_absorbed_ir for the n surfaces of normals (theta[k], phi[k]) into solar[k], ir[k].
void compute_pan_fluxes_absorbed_ir_n(int n, const double theta[], const double phi[], double solar[],
                                      double ir[], const pow_flux_terms& terms = current_pow_flux_terms());

// cos(az - phi) for the azimuth az of the Sun direction (sun != 0) or of the nadir direction (sun = 0)
// in the current environment.
double compute_pan_azimuth_cosine(double phi, int16_t sun);

// Solar flux (W/m2) at the distance d (km) from the Sun: env_solar_luminosity / (4 pi d^2).
float compute_solar_flux_at_distance(double d);

// View factor of the Earth from a flat surface whose normal makes the angle a (deg) with nadir, at the
// satellite's present altitude; exactly 0 below 0.001. Also rewrites env_earth_ang_radius.
double compute_earth_view_factor(double a);
