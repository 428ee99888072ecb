#pragma once
// One battery cycle apart from the orbit: a discharge over an eclipse at constant current or constant
// power per unit of nominal capacity from full charge, then the recharge at a given current limited by
// a maximum cell voltage, until full charge. Everything is per cell and per Ah of nominal capacity; the
// cell model is power_bat's (capacity factors, voltage curves, current solvers).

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

// Curves of the cycle chart, one pixel per 10 s from x = 7.
enum class bat_curve { soc = 0, voltage = 1, current = 2 };
// Chart row of a curve at the state st, limited to one pixel beyond its band; the current is drawn
// below its zero line (y 71) during the eclipse of tecl minutes and above it in charge.
int bat_trace_y(bat_curve k, const bat_cycle_state& st, float tecl);
// Chart column of the time t_cycle (s).
int bat_trace_x(int32_t t_cycle);

// "hh:mm:ss" of a duration in whole seconds (format_duration).
QString bat_duration_text(int32_t seconds);
