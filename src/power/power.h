#pragma once
// The power step (module power): run initialisation, one step of the whole power subsystem at the
// current simulation date, and the energy management that shares the array power between the users
// and the battery.

#include <cstdint>

#include "orbit/orb_date_env.h"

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

// Energy management over dt seconds [s]: full, charging or discharging battery, power balance and
// the powers dissipated on board (pow_diss_total, the heat input of the internal thermal node).
void update_pow_management(int32_t dt);
