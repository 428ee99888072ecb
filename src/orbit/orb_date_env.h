#pragma once
// Date-only environment of one step: what the orbit model gives for a date, in inertial axes,
// computed once by the step's driver and handed by const reference to the power, thermal and torque
// code, which turn it into their own body axes.
//
// orb_frame holds what stays the same while the orbit elements do (the propagation's perifocal axes,
// the turn from inertial to orbit-plane axes). A driver that steps many dates keeps one and forms it
// again when g_orb no longer holds the elements it was formed from (orb_frame_matches); the one-date
// procedures form it at each call.

#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"

#include <cstdint>

// Radius of the Earth disk of the eclipse test [km].
constexpr double orb_eclipse_radius = 6428.0;

struct orb_frame {
    orb_rec elements;                   // [see orb_rec] the elements the frame was formed from
    bool ellipse;                       // [bool] the elements describe an ellipse that can be propagated
    double a;                           // [km] semi-major axis
    double e;                           // [-] eccentricity (1e-7 for a circular orbit)
    double n;                           // [rad/s] mean motion of the two-body propagation
    double t0;                          // [day count] epoch
    double m0;                          // [rad] mean anomaly at the epoch
    double p[3], q[3];                  // [-] perifocal axes (toward perigee, 90 degrees ahead), inertial frame
    orb_inertial_to_plane_rot plane;    // factors of the turn from inertial to orbit-plane axes (node of 1950)
};

// Frame of the elements of g_orb.
orb_frame make_orb_frame();
// True while g_orb holds the elements f was formed from (compared by value).
bool orb_frame_matches(const orb_frame& f);

// The frame a run's driver keeps: formed on first use and again whenever g_orb no longer holds the
// elements it was formed from.
class orb_frame_keeper {
public:
    const orb_frame& current()
    {
        if (!formed_ || !orb_frame_matches(frame_)) {
            frame_ = make_orb_frame();
            formed_ = true;
        }
        return frame_;
    }

private:
    orb_frame frame_{};
    bool formed_ = false;
};

struct orb_date_env {
    double t;                           // [day count] date
    double sun_pos[3];                  // [km] Sun from the Earth's centre, inertial frame
    double orb_pos[3];                  // [km] satellite position, inertial frame
    double orb_vel[3];                  // [km/s] satellite velocity, inertial frame
    double orb_mean_anomaly_now;        // [rad] mean anomaly at t, [0, 2 pi)
    double orb_earth_dir[3];            // [-] unit vector satellite -> Earth's centre, inertial frame
    double orb_sun_dir[3];              // [-] unit vector satellite -> Sun, inertial frame
    int16_t orb_eclipse;                // [bool, true = -1] Sun hidden by the 6428-km disk
    double sidereal;                    // [rad] Greenwich sidereal angle
    double sin_sidereal, cos_sidereal;  // [-] its sine and cosine
    int16_t year, month;                // [year, 1..12] calendar of t
};

// Sun, satellite, directions and eclipse at t, sidereal angle and calendar. Where the elements give no
// ellipse, or the position no direction, the values held by g_orb_state (and the eclipse flag of
// g_env_state) stand, as update_orb_sat_sun_eclipse keeps them.
void compute_orb_date_env(const double& t, const orb_frame& f, orb_date_env& env);

// The terms of a date's environment a driver asks for: all of them, or all but the sidereal angle with
// its sine and cosine (for a step that turns nothing into Earth-fixed axes, as the power step), which
// are then NaN.
enum class orb_env_terms { all, without_sidereal };

// The calendar year and month of a date, which follow from its whole day alone, kept by a driver whose
// steps fall many to a day: formed again when the whole day of the date differs from the one it was
// formed for (compared by value).
class orb_calendar_keeper {
public:
    void year_month(const double& t, int16_t& year, int16_t& month);

private:
    double day_ = 0.0;  // [whole day count] day the calendar was formed for
    int16_t year_ = 0, month_ = 0;
    bool formed_ = false;
};
// compute_orb_date_env with the calendar taken from the driver's keeper.
void compute_orb_date_env(const double& t, const orb_frame& f, orb_date_env& env, orb_env_terms terms,
                          orb_calendar_keeper& calendar);

// The environment at the simulation clock's current date (g_sim_control.sim_date_current) with the frame
// f: what the one-date procedures of the models compute before their step.
orb_date_env compute_orb_clock_env(const orb_frame& f);
orb_date_env compute_orb_clock_env(const orb_frame& f, orb_env_terms terms, orb_calendar_keeper& calendar);

// The environment at t as the orbit state was left (g_orb_state and the eclipse flag of g_env_state),
// with the sidereal angle and the calendar of t: for the procedures that work on the state as left.
orb_date_env held_orb_date_env(const double& t);

// Writes what update_orb_sat_sun_eclipse writes (sun_pos, orb_pos, orb_vel, orb_mean_anomaly_now,
// orb_earth_dir, orb_sun_dir of g_orb_state; env_eclipse of g_env_state) from env.
void apply_orb_date_env(const orb_date_env& env);
