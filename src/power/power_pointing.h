#pragma once
// Pointing and drive of the two orientable external panels, which turn together about the body Y axis.
// The panel angle is the elevation theta of the cell-side normal at the azimuth pi: normal
// (-cos theta, 0, sin theta) in body axes (0: cells towards -X, pi/2: towards +Z).
// State in g_pow_state: pan_ext_angle_target, pan_ext_angle, pan_ext_lag_counter, pan_ext_moving.

#include <cstdint>

#include "power/power_env.h"

// Panel angle target value meaning "no useful Sun": the drive does not move.
inline constexpr double pan_target_undefined = 999.0;

// Sets pan_ext_angle_target to the angle of maximum Sun (and albedo) flux on the cells, or 999.0;
// terms are the flux terms of the step.
void compute_pan_optimal_angle(const pow_flux_terms& terms = current_pow_flux_terms());
// The same, also giving the panels' sides at the angle evaluated (before a turn-over); false when no
// angle was evaluated (evaluated untouched).
bool compute_pan_optimal_angle(const pow_flux_terms& terms, panel_sides& evaluated);

// Angle (rad) where the derivative of the Sun-plus-albedo flux on the cells vanishes, searched from
// the current target; writes nothing itself (but runs compute_pan_optimal_angle without albedo or Sun).
double search_pan_max_flux_angle();

// Moves the panels towards the target over a step of dt seconds: response delay pan_ext_lag, admissible
// gap pan_ext_gap, angular speed pan_ext_omega; the angle stays within [-pi, pi].
void update_pan_rotation(int32_t dt);
