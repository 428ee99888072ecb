/*
 * Computes the orbit at one date: a date environment is built from t and the orbit frame, then
 * written to the orbit and environment state; ground points go inertial, then Earth-fixed, then
 * geodetic.
 */
#include "orbit/orb_trajecto.h"

#include "orbit/orb_projection.h"

void update_orb_sat_sun_eclipse(const double& t)
{
    orb_date_env env;
    compute_orb_date_env(t, make_orb_frame(), env);
    apply_orb_date_env(env);
}

void compute_orb_ground_point(const double& t, const double& x, const double& y, const double& z,
                              double& lon, double& lat, double& alt)
{
    double xe = 0.0, ye = 0.0, ze = 0.0;
    rotate_orb_to_earth_fixed(t, x, y, z, xe, ye, ze);
    conv_orb_earth_fixed_to_geodetic(xe, ye, ze, lon, lat, alt);
}

void compute_orb_ground_point(const orb_date_env& env, double gp[3])
{
    double xe = 0.0, ye = 0.0, ze = 0.0;
    const double* p = env.orb_pos;
    // The sidereal sine and cosine come from env, so no angle is recomputed from a date here.
    rotate_orb_to_earth_fixed(env.sin_sidereal, env.cos_sidereal, p[0], p[1], p[2], xe, ye, ze);
    conv_orb_earth_fixed_to_geodetic(xe, ye, ze, gp[0], gp[1], gp[2]);
}
