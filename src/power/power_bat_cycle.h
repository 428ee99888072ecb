#pragma once
// One battery cycle apart from the orbit: a discharge over an eclipse at constant current or constant
// power per unit of nominal capacity from full charge, then the recharge at a given current limited by
// a maximum cell voltage, until full charge. Everything is per cell and per Ah of nominal capacity; the
// cell model is power_bat's (capacity factors, voltage curves, current solvers).

#include "power/power_records.h"

#include <QString>

#include <cstdint>
#include <functional>

// What the user typed for one cycle.
struct bat_cycle_inputs {
    float decour = 1.0f;        // [1/h] discharge current per Cnom (constant-current discharge)
    float depuis = 1.3f;        // [W/Ah] discharge power per Cnom (constant-power discharge)
    float chcour = 1.0f;        // [1/h] charge current per Cnom
    float chk = 1.05f;          // [-] recharge coefficient, charged over discharged capacity
    float chvmax = 1.5f;        // [V] maximum cell voltage in charge
    float tchde = 25.0f;        // [degC] battery temperature
    float tecl = 30.0f;         // [min] eclipse duration
    bool const_current = true;  // discharge at constant current (else at constant power)
};

// State of the cycle.
struct bat_cycle_state {
    int32_t t_cycle = 0;         // [s] time since the start of the cycle
    double i_cell = 0.01;        // [1/h] cell current per Cnom, positive in discharge and in charge
    double v_cell = -1.0;        // [V] cell voltage
    double soc = -1.0;           // [-] state of charge, 1 = full
    double soc_dis_end = 0.0;    // [-] state of charge at the end of the discharge
    bool const_current = true;   // discharge at constant current
};

// Longest run of either phase; a phase still going after it stops there.
constexpr int32_t bat_cycle_max_phase_s = 36000000;  // [s] 10000 h

struct bat_cycle_result {
    double dod_pct = 0.0;           // [%] whole depth of discharge reached, floor(100 (1 - soc))
    int32_t recharge_s = 0;         // [s] recharge time, never negative
    bool charge_complete = true;    // the charge reached full before bat_cycle_max_phase_s
    bool discharge_complete = true; // the discharge ran the whole eclipse before bat_cycle_max_phase_s
    // The observer stopped the cycle: the phase it stopped in is not complete, and nothing after it
    // (the depth of discharge when in discharge, the recharge time) was reached.
    bool stopped = false;
};

// Called every 10 s of the cycle with the state and the progress (0..100 in discharge, 100..200 in
// charge); false stops the cycle there, and the state is not touched again.
using bat_cycle_observer = std::function<bool(const bat_cycle_state& st, int progress)>;

// Full charge at t = 0: the discharge current (given, or solved for the wanted power from 1.0) and the
// voltage at that current.
void start_bat_cycle(const bat_cycle_inputs& in, bat_cycle_state& st);

// Runs the cycle from st (as start_bat_cycle leaves it) in steps of 1 s; the charge-curve message of
// the cell model shows at most once per cycle.
bat_cycle_result run_bat_cycle(const bat_cycle_inputs& in, bat_cycle_state& st, const bat_cycle_observer& obs);

// Voltage band of the cycle chart: from its foot at row 259 up to row 159, in five steps of 20 rows
// (the dashed lines).
struct bat_voltage_band {
    int32_t foot_cv = 100;  // [cV] voltage at the foot of the band
    int32_t step_cv = 20;   // [cV] voltage of one step, a fifth of the band

    // [V] voltage of the step line n (0 = foot, 5 = top).
    double level(int n) const { return (foot_cv + n * step_cv) / 100.0; }
};

// The band that holds a battery's voltages: the narrowest of the steps 0.2, 0.4, 0.5, 1, 2, 5 and 10 V
// whose foot, a whole number of steps, lies at or below the lowest voltage of the eight curve points
// (charge and discharge, at 25 degC and rate 1) and whose top lies at or above the highest. The foot is
// compared as a single, as the points hold their voltages. Nickel cells (1.0 to 1.59 V) take 1 to 2 V,
// the lithium-ion preset (2.8 to 4.15 V) 2.8 to 4.8 V.
bat_voltage_band bat_cycle_voltage_band(const bat_rec& b);

// Curves of the cycle chart, one pixel per 10 s from x = 7.
enum class bat_curve { soc = 0, voltage = 1, current = 2 };
// Chart row of a curve at the state st, limited to one pixel beyond its band; the voltage is drawn in
// the band `band`, the current below its zero line (y 71) during the eclipse of tecl minutes and above
// it in charge.
int bat_trace_y(bat_curve k, const bat_cycle_state& st, float tecl, const bat_voltage_band& band);
// Chart column of the time t_cycle (s).
int bat_trace_x(int32_t t_cycle);

// "hh:mm:ss" of a duration in whole seconds (format_duration).
QString bat_duration_text(int32_t seconds);
