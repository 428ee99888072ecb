#pragma once
// Domains of the power parameters (the records of power_records.h and the simulation dates and step):
// what the configuration fields accept and what an energy project may hold.

#include "common/domain.h"
#include "power/power_bat.h"
#include "power/power_records.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace pow_dom {

// Solar cells.
inline constexpr num_domain cel_type = dom_whole(0, true, 2, true);
inline constexpr num_domain cel_iv = dom_range(0, true, 10, false);                // Isc, Imp, Voc, Vmp typed
inline constexpr num_domain cel_slope = dom_single_range(-0.05f, true, 0.05f, false);  // d/dT of the four
inline constexpr num_domain cel_ratio = dom_single_range(0, true, 1.02f, false);    // end-of-life factors typed
// What a project may hold of those: a commit that brings a pair out of order moves the other value
// of the pair by 0.02 (the currents or voltages) or by the factor 0.98 or 1.02 (the end-of-life
// factors), which can leave it a little outside the typed range.
inline constexpr num_domain cel_iv_stored = dom_range(-0.03, true, 10.03, false);
inline constexpr num_domain cel_ratio_stored = dom_range(0, true, 1.05, false);
// Series and parallel: a large platform's wing carries some 10,000 cells (e.g. 50 x 214 for 100 V).
inline constexpr num_domain cel_count = dom_range(0, true, 10000, false);
inline constexpr num_domain cel_surface = dom_range(0, false, 100, true);
inline constexpr num_domain cel_incidence = dom_range(0, true, 90, true);           // divergence < max

// Any temperature given in degC (initial node temperatures, cell reference, battery laws): what a
// spacecraft's parts may start from or be characterised at.
inline constexpr num_domain temperature = dom_range(-200, true, 200, true);

// Thermal models (absorptivity initial < limit, and at most 99 % of it: see pow_rules_faults).
inline constexpr num_domain panel_area = dom_single_range(0.01f, true, 500, true);         // [m2] one external panel
inline constexpr num_domain face_area = dom_single_range(0.01f, true, 100, true);          // [m2] one body face
inline constexpr num_domain alpha_init = dom_range(0, true, 1, false);
inline constexpr num_domain alpha_lim = dom_range(0, false, 1, true);
inline constexpr num_domain t99 = dom_whole(1, true, 1e6, true);                   // [h] up to some 114 years
// Emissivity: from polished metal (some 0.02) to a black coating; a surface that emits nothing would
// heat without limit in the Sun.
inline constexpr num_domain emissivity = dom_single_range(0.02f, true, 1, true);
// Couplings with the inside node: conductive [W/(m2 K)] from a loose mounting to a bonded joint,
// radiative as a factor of sigma, at most that of two black faces.
inline constexpr num_domain th_cond = dom_single_range(0.001f, true, 1000, true);
inline constexpr num_domain th_rad = dom_single_range(0.001f, true, 1, true);
inline constexpr num_domain th_cond_cyl = dom_range(0, true, 1000, true);         // [W/K] between sectors
// Masses per area of an external panel or body face [kg/m2], from a flexible blanket to a thick
// honeycomb panel.
inline constexpr num_domain mass_per_area = dom_single_range(0.1f, true, 1000, true);
// Masses per area of the node groups of a body with cells on its faces [kg/m2]: the thermal model
// divides each face's balance per m2 by it. Its bounds are those the projects already saved hold.
inline constexpr num_domain body_mass_per_area = dom_single_range(0.01f, true, 1e5f, true);
// The inside node [kg], from a cubesat's (some 1 kg) to a large platform's.
inline constexpr num_domain mass = dom_single_range(0.01f, true, 1e5f, true);
// Specific heat [J/(kg K)]: from the heavy metals (some 130) to water (4186) and beyond; a value in
// kJ/(kg K) typed as J/(kg K) (0.9 for aluminium) lies below.
inline constexpr num_domain cspec = dom_range(50, true, 20000, true);
// Node 1 of the external-panel model is no node: its mass and specific heat are kept as read.
inline constexpr num_domain unused_node = dom_range(0, true, 1e5, true);
// Whole day counts of the thermal date pickers: 1901-01-01 (-17897) to 2099-12-31 (54786).
inline constexpr num_domain th_date_init = dom_whole(-17897, true, 54786, true);

// Environment. The Earth's infrared flux [W/m2] lies near 150 to 350. The Sun's luminosity [W]
// (3.83e26) within some 20 %, a margin for a solar constant taken otherwise.
inline constexpr num_domain albedo = dom_range(0, true, 1, true);
inline constexpr num_domain earth_ir = dom_range(0, true, 500, true);
inline constexpr num_domain solar_luminosity = dom_range(3e26, true, 4.5e26, true);

// Power management.
inline constexpr num_domain percent = dom_range(0, true, 100, true);
// The battery's transfer efficiency divides the power asked of the battery: at least 1 %.
inline constexpr num_domain bat_efficiency = dom_range(1, true, 100, true);
// Regulated buses run from 28 V (small satellites) to 100 V (geostationary platforms), 120 and 160 V
// (space station modules) and some 300 V for arrays driving electric thrusters directly.
inline constexpr num_domain bus_voltage = dom_range(0.1, true, 300, true);
inline constexpr num_domain charge_vmax = dom_range(1, true, 10, true);           // [V per cell]
inline constexpr num_domain charge_imax = dom_range(0, false, 1000, true);        // [A per cell]
inline constexpr num_domain trickle_current = dom_range(0, true, 100, true);
inline constexpr num_domain recharge_coef = dom_range(1, true, 2, true);
// Power asked by the users [W]: up to the some 120 kW of the largest spacecraft (a space station).
inline constexpr num_domain power_demand = dom_range(0, true, 120000, true);
inline constexpr num_domain regulated = dom_whole(0, true, 1, true);

// Battery. A curve point: [0] level (levels increase strictly from point 0 to point 3), [1], [2],
// [4], [5] coefficients bounded in magnitude, [3] cell voltage from 1 V (up to 10 V for charge point 2).
inline constexpr num_domain bat_type = dom_whole(0, true, 3, true);
inline constexpr num_domain bat_cells = dom_whole(0, false, 255, true);
inline constexpr num_domain bat_capacity = dom_single_range(0.01f, true, 1000, true);     // [Ah] one cell
inline constexpr num_domain bat_level = dom_range(0, true, 200, false);
inline constexpr num_domain bat_coef[6] = {dom_any(),          dom_range(-1, true, 1, true),
                                           dom_range(-10, true, 10, true), dom_any(),
                                           dom_range(-0.01, true, 0.01, true), dom_range(-1, true, 1, true)};
inline constexpr num_domain bat_voltage = dom_range(1, true, 5, false);
inline constexpr num_domain bat_voltage_ch2 = dom_range(1, true, 10, false);
inline constexpr num_domain bat_cmax_ratio = dom_range(1, true, 2, false);
inline constexpr num_domain bat_c10_ratio = dom_range(0, false, 1, false);
inline constexpr num_domain bat_cmin_pct = dom_range(0, true, 100, false);
inline constexpr num_domain bat_tau = dom_range(0, false, 1e5, true);  // [days] tau50 <= tau0

// Panel geometry.
inline constexpr num_domain body_shape = dom_whole(0, true, 2, true);
inline constexpr num_domain body_size = dom_single_range(0.01f, true, 100, true);          // [m]
inline constexpr num_domain ext_angle = dom_range(-180, true, 180, true);
inline constexpr num_domain ext_gap = dom_range(0, true, 180, true);               // [deg]
inline constexpr num_domain ext_lag = dom_whole(0, true, 86400, true);             // [s]
inline constexpr num_domain ext_omega = dom_range(0, true, 360, true);             // [deg/s]

// Simulation step: one of the steps of the step list.
inline constexpr double step_values[] = {1, 2, 5, 10, 30, 60, 120, 300, 600, 900, 1800, 2700, 3600};
inline constexpr num_domain sim_step = dom_list(step_values);

}  // namespace pow_dom

// Everything an energy project holds, as the reader fills it before applying it.
struct pow_params {
    cel_rec cel;
    thex_rec thex;
    thbd_rec thbd;
    env_rec env;
    gst_rec gst;
    bat_rec bat;
    pan_geometry_rec pan;
    double date_start = 0.0;  // [day count since 1950-01-01] start of the simulated span
    double date_end = 0.0;    // [day count since 1950-01-01] end of the simulated span, not before the start
    int32_t step = 0;         // [s] simulation step
};

// The parameters in force: the records, the clock's dates and step.
pow_params current_pow_params();
// Puts p's records and step in force (the clock's dates are left as they are).
void restore_pow_params(const pow_params& p);

// ---- Rules between parameters ----

// Highest temperature a node may take [K]: above it a state is impossible, and a configuration whose
// nodes could pass it is refused.
inline constexpr double th_rule_temp = 2000.0;

// Upper bounds of the temperatures of the configured thermal model [K]. Each outer node (per m2) absorbs
// at most alpha_lim (Sun + albedo) + eps (Earth infrared) under the strongest fluxes the domains allow
// (4.5e26 W at 1.465e8 km, an albedo of 1, 500 W/m2), couples with the inside node and emits eps sigma
// T^4; the inside node receives at most heat_in (every cell at its largest power under those fluxes,
// all dissipated on board, and the largest demand drawn from the battery through its efficiency, with the
// power solvers' tolerance over it for each Ah of its cells). The bounds hold together: with every node at its bound (or at its initial temperature, when higher), no
// node gains heat. The explicit sub-steps keep each node's update increasing in every temperature while
// the stability ratios at the bounds are at most 1, so no node then passes its bound or falls below 0 K.
struct th_bounds {
    double panels = 0.0;         // the external panels' node
    std::vector<double> outer;   // the body faces (2..7) or the groups (lateral, upper, lower)
    double inside = 0.0;         // the inside node; infinity when it would pass th_rule_temp
    double heat_in = 0.0;        // [W] largest heat the inside node receives
    double heat_out = 0.0;       // [W] what it passes to the outer nodes at th_rule_temp
};
th_bounds th_node_bounds(const pow_params& p);
// Largest heat the inside node receives [W] (see th_bounds).
double th_inside_heat_max(const pow_params& p);

// Stability of one node of the explicit thermal sub-steps at its bound T*: with n the sub-step length
// [s], C the node's heat capacity (per m2 for the outer nodes), G its linear couplings and R its
// radiative couplings (as factors of sigma, per m2 or times the areas for the inside nodes) and eps its
// emissivity,
//   ratio = n (sum G + 4 sigma T*^3 (sum R + eps)) / C,
// the largest share of a node's distance to its neighbours' temperatures that one sub-step may take.
// At most 1, the node's update is increasing in its own temperature up to T*.
struct th_node_stability {
    QString node;            // the node's name as the windows show it
    QString params;          // the parameters that set the ratio, as the windows name them
    double ratio = 0.0;      // [-] see above
    int32_t substep = 1;     // [s] sub-step length n of the model at the step
    const void* field = nullptr;  // the last of the node's parameters in the energy project
    double bound = 0.0;      // [K] T*
    double per_kg_k = 0.0;   // [J/K] ratio x m c: the heat capacity the node needs at the least
    double mass = 0.0;       // the node's mass as its field holds it
    double cspec = 0.0;      // [J/(kg K)] its specific heat
    QString mass_unit;       // "kg/m²" or "kg"
};
// The nodes of the thermal model that the panel configuration of p runs, at p's step.
std::vector<th_node_stability> th_stability(const pow_params& p);
// The same with p's bounds as th_node_bounds gives them.
std::vector<th_node_stability> th_stability(const pow_params& p, const th_bounds& b);

// Largest power Voc x Isc [W] of one cell (with its end-of-life factors when they raise it) at a
// temperature within (0 K, th_rule_temp], and that temperature [K]: the bound of the power the cell
// model gives, I V <= Ns Voc Np Isc.
double cel_max_power(const cel_rec& c, double* at_temp = nullptr);

// ---- Reach of the battery curves ----

// Battery temperatures at which a run takes the cell curves [degC]: those at which the battery tab draws
// them. Their temperature laws are linear from 25 degC and meaningless far from it (the nickel preset's
// charge levels of points 1 and 2 meet at -100 degC, both pass full charge at a low current from 575 degC;
// the bounds of the inside node reach several hundred degC in the cylinder): a battery colder or warmer
// than these takes its curves at the nearer of them.
inline constexpr double bat_temp_lowest = -50.0;
inline constexpr double bat_temp_highest = 50.0;

// Rates and battery temperatures at which a run of p evaluates the battery curves: rates from
// bat_rate_floor to the tops of bat_curve_rate_tops; temperatures from bat_temp_lowest to
// bat_temp_highest whatever the thermal model (the inside node may stay within a narrower span once a
// step has run, the prism's battery at 20 degC, but the first step of a run takes the temperature the
// last step run left, from any configuration). The state of charge spans [0, 1].
struct bat_reach {
    bat_curve_span charge;
    bat_curve_span discharge;
};
bat_reach bat_curve_reach(const pow_params& p);

// A rule between parameters that p breaks: the thermal stability of a node, the heat balance of the
// inside node, a cell efficiency above 100 %, external panels whose cells would give more than the cell
// side absorbs, an absorptivity that starts within 1 % of its limit, a battery curve whose cell voltage is
// not above 0 somewhere within its reach.
struct pow_rule_fault {
    int rule = 0;                 // which rule (and node or surface): a commit must not add one
    const void* field = nullptr;  // the parameter whose line the energy project reader reports
    QString text;                 // the message of a refused change
};
std::vector<pow_rule_fault> pow_rules_faults(const pow_params& p);

// Runs change on the parameter records and the clock's step; when the parameters then break a rule
// they did not break before, puts every record and the step back as they were and returns that
// rule's message, else an empty text.
QString pow_change_within_rules(const std::function<void()>& change);

// True when the rules broken by after include one that before does not break.
bool pow_rules_added(const std::vector<pow_rule_fault>& before, const std::vector<pow_rule_fault>& after,
                     QString* text = nullptr);

// ---- Values the rules accept ----

// The ageing rule of a coating: its initial absorptivity at most 99 % of its limit, so that the ageing law
// rises from the one towards the other (see pow_rules_faults).
bool th_alpha_ages(float alpha_init, float alpha_lim);
// True for the rule number (pow_rule_fault::rule) of a coating's ageing rule.
bool th_ageing_rule(int rule);

// One end of the values a parameter may take: the bound and whether it is taken; when a rule between
// parameters sets it, that rule and its message at the first value past the end.
struct pow_span_end {
    double value = 0.0;
    bool inclusive = true;
    int rule = 0;   // 0: the end given (the domain, or the bound another field sets)
    QString text;   // the rule's message
};
struct pow_span {
    pow_span_end lo;
    pow_span_end hi;
};

// The values of one single-precision parameter of p (field gives that member of any copy of p) that the
// rules between parameters accept, within the given ends and around its value in p: a value is accepted
// when p with it breaks no rule that p does not break already. An end that a rule moves becomes the value
// of three significant digits nearest the rule's edge, inside it, taken inclusively (the edge of a
// single when no such value lies between it and the current value). The rules' verdicts on one parameter
// form an interval (each rule is monotonic in each parameter it reads), so every value of the span is
// accepted.
pow_span pow_rules_span(const pow_params& p, const std::function<float&(pow_params&)>& field, const pow_span_end& lo,
                        const pow_span_end& hi);

// The member of q that `member` is among the parameters in force (a member of g_cel, g_thex, g_thbd,
// g_env, g_gst, g_bat or g_pan_geometry), or nullptr.
float* pow_member_in(pow_params& q, const float* member);

// The first parameter of p outside its domain or breaking a rule between two fields (the address of the
// later field of the pair), or nullptr.
const void* pow_domain_fault(const pow_params& p);

// The first parameter of p outside its domain, or breaking a rule between fields (the address of the
// later field of the pair, or the field of the first rule of pow_rules_faults), or nullptr when every
// value may be used.
const void* pow_params_fault(const pow_params& p);
