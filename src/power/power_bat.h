#pragma once
// Battery cell model (module power_bat): usable-capacity factors, discharge and charge voltage curves
// of one cell, and the secant solvers that find the current giving a wanted voltage or power.
// Currents are rates: cell current over the nominal capacity bat_capacity_nom (1/h, 1 = one Cnom per
// hour); temperatures in degC; state of charge soc as a fraction of the nominal capacity (1 = full);
// powers per Ah of nominal capacity (W/Ah). Parameters come from g_bat (power/power_records.h).

#include <functional>
#include <limits>

struct bat_rec;
struct gst_rec;

// Smallest rate [1/h] at which a run evaluates the cell curves: the start of a run, and the lowest
// rate a solver takes.
inline constexpr double bat_rate_floor = 1e-6;
// Absolute tolerance of the power solvers [W per Ah of a cell]: a battery may give up to this much more
// than asked for each Ah of each of its cells.
inline constexpr double bat_solver_tolerance = 1e-5;

// Rates a solver may take [1/h]: its start and every iterate are kept within [lo, hi].
struct bat_rate_span {
    double lo = bat_rate_floor;
    double hi = std::numeric_limits<double>::infinity();
};

// Largest rates [1/h] at which a run evaluates the curves of the cell b under the management g (each
// at least bat_rate_floor): on charge the maximum charge current over Cnom; on discharge the current a
// cell draws to give its share of the largest demand at half the voltage of the discharge curve's point 3.
struct bat_rate_tops {
    double charge = bat_rate_floor;
    double discharge = bat_rate_floor;
};
bat_rate_tops bat_curve_rate_tops(const gst_rec& g, const bat_rec& b);

// Rates [1/h] and battery temperatures [degC] over which a curve is taken.
struct bat_curve_span {
    double rate_lo = bat_rate_floor;
    double rate_hi = bat_rate_floor;
    double temp_lo = 0.0;
    double temp_hi = 0.0;
};
// Where a curve is lowest within a span, over the whole state of charge: the charge curve at a state
// of charge in [0, 1], the discharge curve at a depth of discharge in [0, 1) (its limit at depth 1
// included). A value the curve does not define (levels of points 1 and 2 equal, a non-finite value)
// counts as 0 V, what the run reads there. At a rate and temperature the lowest over the level is exact
// (the ends and turning points of each piece); over the log rate and the temperature, where the points
// move linearly until a level is clamped, it is sampled: a grid with its corners, the lines where a level
// reaches 0 or 1 or two levels meet, then a local search from the lowest samples. The search stops at
// the first value not above 0 and gives that point.
struct bat_curve_low {
    double v = 0.0;      // [V] lowest cell voltage found
    double level = 0.0;  // state of charge (charge curve) or depth of discharge (discharge curve) there
    double rate = 0.0;   // [1/h] there
    double temp = 0.0;   // [degC] there
};
bat_curve_low bat_charge_curve_lowest(const bat_rec& b, const bat_curve_span& s);
bat_curve_low bat_discharge_curve_lowest(const bat_rec& b, const bat_curve_span& s);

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

// Charge rate whose charge voltage is v_target (V), secant iteration started at i0, within span.
double solve_bat_current_charge_at_voltage(double soc, double v_target, double i0, double t,
                                           const bat_rate_span& span = {});
// Charge rate whose power per Ah, i x V(i), is p_target (W/Ah), secant iteration started at i0, within
// span. The answer never gives more than p_target plus the tolerance: 0 (no current) when every rate of
// the span the iteration met gives more.
double solve_bat_current_charge_at_power(double soc, double p_target, double i0, double t,
                                         const bat_rate_span& span = {});
// Discharge rate whose power per Ah is p_target (W/Ah), as the charge solver; 0 when soc <= 0.
double solve_bat_current_discharge_at_power(double soc, double p_target, double i0, double t,
                                            const bat_rate_span& span = {});

// Shows the power configuration window on its battery tab, charge-curve sub-tab. Installed by the GUI
// at start-up; when empty the charge-curve error shows its message only.
extern std::function<void()> show_power_conf_battery_tab;

// Re-arms the charge-curve error message (shown at most once per run); called at each run start.
void reset_charge_curve_error();
