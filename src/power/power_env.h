#pragma once
// Power environment at a date and the flux received by a flat surface of the spacecraft.
// A surface is given by the direction of its outward normal in body axes: elevation theta (rad) above
// the body XY plane and azimuth phi (rad) from +X towards +Y, unit normal
// (cos theta cos phi, cos theta sin phi, sin theta).
// update_pow_environment writes g_env_state and the current pointing angles of g_att_point; the
// surface functions read g_env_state as the last update left it.

#include <cstdint>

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
// Derivative with respect to theta of the response to the Sun (sun != 0) or to the Earth (sun = 0)
// for the normal (theta, phi), per rad.
double compute_cel_angular_response_deriv(double theta, double phi, int16_t sun);

// Flux usable by cells: direct Sun and albedo, each through the cell response (W/m2).
double compute_pan_flux_sun_albedo(double theta, double phi);
// Direct solar flux on the surface by the cosine law, 0 in eclipse (W/m2).
double compute_pan_flux_sun_cos(double theta, double phi);
// Albedo flux on the surface through the Earth view factor (W/m2).
double compute_pan_flux_albedo(double theta, double phi);
// Direct solar plus albedo flux, for absorption (W/m2).
double compute_pan_flux_absorbed_solar(double theta, double phi);
// Earth infrared flux on the surface through the Earth view factor (W/m2).
double compute_pan_flux_ir(double theta, double phi);
// Both fluxes a coating absorbs on the surface of normal (theta, phi) (rad):
// solar = compute_pan_flux_absorbed_solar, ir = compute_pan_flux_ir (W/m2), the Earth incidence and
// view factor evaluated once for both.
void compute_pan_fluxes_absorbed_ir(double theta, double phi, double& solar, double& ir);
// compute_pan_fluxes_absorbed_ir for the n surfaces of normals (theta[k], phi[k]) into solar[k], ir[k].
void compute_pan_fluxes_absorbed_ir_n(int n, const double theta[], const double phi[], double solar[],
                                      double ir[]);
// compute_pan_flux_absorbed_solar of two surfaces of normals (theta[k], phi[k]) into solar[k]; their
// incidences are kept for the flux functions that ask for the same normals next.
void compute_pan_flux_absorbed_solar_2(const double theta[2], const double phi[2], double solar[2]);

// cos(az - phi) for the azimuth az of the Sun direction (sun != 0) or of the nadir direction (sun = 0)
// in the current environment.
double compute_pan_azimuth_cosine(double phi, int16_t sun);

// Solar flux (W/m2) at the distance d (km) from the Sun: env_solar_luminosity / (4 pi d^2).
float compute_solar_flux_at_distance(double d);

// View factor of the Earth from a flat surface whose normal makes the angle a (deg) with nadir, at the
// satellite's present altitude; exactly 0 below 0.001. Also rewrites env_earth_ang_radius.
double compute_earth_view_factor(double a);
