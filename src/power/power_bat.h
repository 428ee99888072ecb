#pragma once
// Battery cell model (module power_bat): usable-capacity factors, discharge and charge voltage curves
// of one cell, and the secant solvers that find the current giving a wanted voltage or power.
// Currents are rates: cell current over the nominal capacity bat_capacity_nom (1/h, 1 = one Cnom per
// hour); temperatures in degC; state of charge soc as a fraction of the nominal capacity (1 = full);
// powers per Ah of nominal capacity (W/Ah). Parameters come from g_bat (power/power_records.h).

#include <functional>

// Cubic y = c0 x^3 + c1 x^2 + c2 x + c3 through (x1, y1) with slope s there and through (x2, y2) with
// slope 0 there; coef[0..3] filled. x1 = x2 has no cubic: coef is then filled with non-finite values.
void calc_cubic_coefs(double s, double x1, double x2, double y1, double y2, double coef[4]);

// Usable capacity over nominal capacity at the discharge rate i: bat_cmax_ratio up to rate 0.1,
// 1 - (1 - bat_c10_ratio) log10(i) above, never more than bat_cmax_ratio.
double compute_bat_cap_factor_current(double i);

// Usable capacity factor at the temperature t (degC): bat_cmin_pct / 100 at bat_temp_min, 0.999 at
// bat_temp_999, tending to 1 above, falling on below bat_temp_min.
double compute_bat_cap_factor_temp(double t);

// Cell voltage (V) on discharge at rate i, temperature t, state of charge soc; 0 when soc <= 0.
double compute_bat_voltage_discharge(double i, double t, double soc);

// The discharge curve at rate i and temperature t as a function of the depth of discharge dod (0 full,
// 1 empty): v its voltage (V); false where it has no finite value. Shows no message.
bool compute_bat_discharge_curve(double i, double t, double dod, double& v);
// The charge curve at rate i and temperature t as a function of the state of charge soc: v its voltage
// (V); false where its parameters leave it undefined. Shows no message.
bool compute_bat_charge_curve(double i, double t, double soc, double& v);
// Every piece of the charge curve at (i, t) is defined from an empty cell on: point 1 above level 0 and
// the levels of points 1, 2 and 3 apart.
bool bat_charge_curve_complete(double i, double t);
// Every piece of the discharge curve at (i, t) is defined: point 1 above depth 0, points 1 and 2 apart
// and point 2 short of depth 1.
bool bat_discharge_curve_complete(double i, double t);

// Self-discharge time constant (days) at the temperature t (degC), exponential in t through
// bat_selfdis_tau0 at 0 degC and bat_selfdis_tau50 at 50 degC.
double compute_bat_selfdis_time_constant(double t);
// Charge left (% of the starting charge) after days of rest with the time constant tau (days).
double compute_bat_selfdis_level(double days, double tau);

// Cell voltage (V) on charge at rate i, temperature t, state of charge soc (may exceed 1).
// An inconsistent charge curve (or a rate <= 0) gives 0 V; the first time in a run it also tells the
// user (critical message) and calls show_power_conf_battery_tab.
double compute_bat_voltage_charge(double i, double t, double soc);

// Charge rate whose charge voltage is v_target (V), secant iteration started at i0.
double solve_bat_current_charge_at_voltage(double soc, double v_target, double i0, double t);
// Charge rate whose power per Ah, i x V(i), is p_target (W/Ah), secant iteration started at i0.
double solve_bat_current_charge_at_power(double soc, double p_target, double i0, double t);
// Discharge rate whose power per Ah is p_target (W/Ah); 0 when soc <= 0.
double solve_bat_current_discharge_at_power(double soc, double p_target, double i0, double t);

// Shows the power configuration window on its battery tab, charge-curve sub-tab. Installed by the GUI
// at start-up; when empty the charge-curve error shows its message only.
extern std::function<void()> show_power_conf_battery_tab;

// Re-arms the charge-curve error message (shown at most once per run); called at each run start.
void reset_charge_curve_error();
