#include "orbit/orb_date_env.h"

#include "common/constants.h"
#include "common/math_angles.h"
#include "common/matrices.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"
#include "orbit/orb_ephemeris.h"
#include "power/power_records.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool same_elements(const orb_rec& a, const orb_rec& b)
{
    return a.orb_inclination == b.orb_inclination && a.orb_raan == b.orb_raan &&
           a.orb_eccentricity == b.orb_eccentricity && a.orb_arg_perigee == b.orb_arg_perigee &&
           a.orb_mean_anomaly == b.orb_mean_anomaly && a.orb_epoch_year == b.orb_epoch_year &&
           a.orb_epoch_day == b.orb_epoch_day && a.orb_semi_major_axis == b.orb_semi_major_axis;
}

}  // namespace

orb_frame make_orb_frame()
{
    // The elements as the propagation takes them: an exactly equatorial or circular orbit is given a
    // tiny inclination (5e-6 deg) or eccentricity (1e-7), the node is referred to 1950, angles in rad.
    orb_frame f{};
    f.elements = g_orb;
    double i = g_orb.orb_inclination;
    if (i == 0.0) i = 5e-6;
    double e = g_orb.orb_eccentricity;
    if (e == 0.0) e = 1e-7;
    const double day0 = g_orb.orb_epoch_day - 1.0;
    const double raan = compute_orb_node_1950_deg(g_orb.orb_raan) * deg_to_rad;
    const double argp = g_orb.orb_arg_perigee * deg_to_rad;
    const double incl = i * deg_to_rad;
    f.a = g_orb.orb_semi_major_axis;
    f.e = e;
    f.m0 = g_orb.orb_mean_anomaly * deg_to_rad;
    f.ellipse = is_ellipse(f.a, f.e) && std::isfinite(incl) && std::isfinite(raan) && std::isfinite(argp) &&
                std::isfinite(f.m0) && std::isfinite(day0);
    if (f.ellipse) {
        f.t0 = compute_orb_epoch_day_count(g_orb.orb_epoch_year, day0);
        f.n = std::sqrt(orb_mu_earth / f.a) / f.a;
        compute_orb_perifocal_axes(raan, argp, incl, f.p, f.q);
    }
    f.plane = prepare_orb_inertial_to_plane(g_orb.orb_raan, g_orb.orb_inclination);
    return f;
}

bool orb_frame_matches(const orb_frame& f)
{
    return same_elements(f.elements, g_orb);
}

namespace {

// The quantities an environment shares with the orbit state (same names in both records), from one to
// the other.
template <class From, class To>
void copy_orbit_quantities(const From& from, To& to)
{
    std::memcpy(to.sun_pos, from.sun_pos, sizeof to.sun_pos);
    std::memcpy(to.orb_pos, from.orb_pos, sizeof to.orb_pos);
    std::memcpy(to.orb_vel, from.orb_vel, sizeof to.orb_vel);
    to.orb_mean_anomaly_now = from.orb_mean_anomaly_now;
    std::memcpy(to.orb_earth_dir, from.orb_earth_dir, sizeof to.orb_earth_dir);
    std::memcpy(to.orb_sun_dir, from.orb_sun_dir, sizeof to.orb_sun_dir);
}

// The orbit quantities as g_orb_state and the eclipse flag hold them, at date t.
void hold_orbit_state(const double& t, orb_date_env& env)
{
    env.t = t;
    copy_orbit_quantities(g_orb_state, env);
    env.orb_eclipse = g_env_state.env_eclipse;
}

// Sidereal angle (unless left out: NaN) and calendar of env.t (from the driver's keeper when given).
void set_date_terms(orb_date_env& env, orb_env_terms terms = orb_env_terms::all,
                    orb_calendar_keeper* calendar = nullptr)
{
    if (terms == orb_env_terms::all) {
        env.sidereal = compute_orb_sidereal_angle(env.t);
        env.sin_sidereal = std::sin(env.sidereal);
        env.cos_sidereal = std::cos(env.sidereal);
    } else {
        env.sidereal = env.sin_sidereal = env.cos_sidereal = std::numeric_limits<double>::quiet_NaN();
    }
    if (calendar != nullptr) {
        calendar->year_month(env.t, env.year, env.month);
    } else {
        conv_jj_to_year_month(env.t, env.year, env.month);
    }
}

}  // namespace

orb_date_env held_orb_date_env(const double& t)
{
    orb_date_env env;
    hold_orbit_state(t, env);
    set_date_terms(env);
    return env;
}

void orb_calendar_keeper::year_month(const double& t, int16_t& year, int16_t& month)
{
    // conv_jj_to_year_month reads the whole day of t only.
    const double day = std::floor(t);
    if (!formed_ || !(day == day_)) {
        conv_jj_to_year_month(t, year_, month_);
        day_ = day;
        formed_ = true;
    }
    year = year_;
    month = month_;
}

namespace {

void date_env(const double& t, const orb_frame& f, orb_date_env& env, orb_env_terms terms,
              orb_calendar_keeper* calendar)
{
    // Two-body propagation from the epoch, the Sun's ephemeris, the eclipse by the 6428-km sphere,
    // the sidereal angle and the calendar of t.
    hold_orbit_state(t, env);
    compute_sun_position_at(t, env.sun_pos);

    if (f.ellipse && std::isfinite(t)) {
        double m = (t - f.t0) * f.n * seconds_per_day + f.m0;
        if (std::isfinite(m)) {
            m = math_modulo(m, two_pi);
            env.orb_mean_anomaly_now = m;
            compute_orb_posvel_on_axes(f.a, f.e, f.p, f.q, m, env.orb_pos, env.orb_vel);
        }
    }

    const double* pos = env.orb_pos;
    const double r = std::sqrt(math_square(pos[0]) + math_square(pos[1]) + math_square(pos[2]));
    if (r > 0.0 && std::isfinite(r)) {
        for (int k = 0; k < 3; ++k) env.orb_earth_dir[k] = -pos[k] / r;
        double d[3];
        for (int k = 0; k < 3; ++k) d[k] = env.sun_pos[k] - pos[k];
        const double dn = mat_norm(d);
        if (dn > 0.0 && std::isfinite(dn)) {
            for (int k = 0; k < 3; ++k) env.orb_sun_dir[k] = d[k] / dn;
            // The Sun's centre strictly inside the disk of the 6428-km sphere seen from the satellite,
            // whose angular radius rho has cos rho = sqrt(r^2 - R^2) / r; inside the sphere it is hidden.
            const double c = mat_dot(env.orb_earth_dir, env.orb_sun_dir);
            const double r2 = r * r - orb_eclipse_radius * orb_eclipse_radius;
            if (r2 < 0.0) {
                env.orb_eclipse = -1;
            } else {
                const double cos_rho = std::sqrt(r2) / r;
                env.orb_eclipse = (cos_rho < c) ? -1 : 0;
            }
        }
    }

    set_date_terms(env, terms, calendar);
}

}  // namespace

void compute_orb_date_env(const double& t, const orb_frame& f, orb_date_env& env)
{
    date_env(t, f, env, orb_env_terms::all, nullptr);
}

void compute_orb_date_env(const double& t, const orb_frame& f, orb_date_env& env, orb_env_terms terms,
                          orb_calendar_keeper& calendar)
{
    date_env(t, f, env, terms, &calendar);
}

orb_date_env compute_orb_clock_env(const orb_frame& f)
{
    orb_date_env env;
    compute_orb_date_env(g_sim_control.sim_date_current, f, env);
    return env;
}

orb_date_env compute_orb_clock_env(const orb_frame& f, orb_env_terms terms, orb_calendar_keeper& calendar)
{
    orb_date_env env;
    compute_orb_date_env(g_sim_control.sim_date_current, f, env, terms, calendar);
    return env;
}

void apply_orb_date_env(const orb_date_env& env)
{
    copy_orbit_quantities(env, g_orb_state);
    g_env_state.env_eclipse = env.orb_eclipse;
}
