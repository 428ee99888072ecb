#pragma once
// The power step (module power): run initialisation, one step of the whole power subsystem at the
// current simulation date, and the energy management that shares the array power between the users
// and the battery.

#include <cstdint>

#include "orbit/orb_date_env.h"
#include "orbit/orb_projection.h"
#include "power/power_env.h"
#include "power/power_thermal_ext.h"

// Prepares a run: battery at bat_charge_init, cell current at a rate of 1e-6 per hour, panel drive at
// its initial angle (external panels), the nodes of the active thermal model at their initial
// temperatures; re-arms the once-per-run charge-curve message. Nothing else is reset.
void init_pow_state();

// One step at sim_date_current over sim_step seconds: environment, then by panel configuration the
// pointing and array power, the energy management and the thermal model.
void run_pow_step();
// The same step at env.t with the date's environment env and the orbit frame f, computed by the
// step's driver (a run keeps f while the elements stay the same and computes env once per step).
void run_pow_step(const orb_date_env& env, const orb_frame& f);
// The step at sim_date_current for a driver that keeps its orbit frame from step to step.
void run_pow_step(orb_frame_keeper& frame);

// What a power run's driver keeps from step to step besides the orbit frame: the values that depend
// only on parameters a run does not change as a rule (the cell response parabola, the body rotation of
// a pointing without spin, the coatings' ageing laws and their absorptivities at a single-precision
// date). Each part compares the inputs it is handed at every step with those it was formed from and
// forms itself again when they differ, so a parameter changed between two steps takes effect at the next.
struct pow_run_keeper {
    cel_response_keeper response;
    att_to_body_keeper body;
    th_coatings_keeper coatings;
    orb_calendar_keeper calendar;  // year and month of the step's date, formed once a day
};

// What a step formed that the results catalogue of the state it leaves shows too.
struct pow_step_surfaces {
    bool has_front = false;      // external panels: front holds the incidences of their front
    surface_incidence front{};   // front of the external panels at the angle the step left, azimuth pi
    int faces = 0;               // prism: face holds the incidences of its faces 0..faces-1
    surface_incidence face[6]{}; // prism face i, normal (pan_face_elevation[i], pan_face_azimuth[i])
};

// The step at sim_date_current for a run's driver that keeps its orbit frame and the run's values
// from step to step; returns the surfaces the step formed, for the catalogue of the state it leaves.
pow_step_surfaces run_pow_step(orb_frame_keeper& frame, pow_run_keeper& run);
// The same at env.t with the date's environment env and the orbit frame f.
pow_step_surfaces run_pow_step(const orb_date_env& env, const orb_frame& f, pow_run_keeper& run);

// Energy management over dt seconds [s]: full, charging or discharging battery, power balance and
// the powers dissipated on board (pow_diss_total, the heat input of the internal thermal node).
void update_pow_management(int32_t dt);
