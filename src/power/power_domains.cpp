#include "power/power_domains.h"

#include "common/constants.h"
#include "common/format.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "orbit/orb_domains.h"
#include "power/power_env.h"
#include "power/power_thermal_body.h"
#include "power/power_thermal_ext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Walks the parameters in file order and keeps the first one refused.
class fault_finder {
public:
    const void* fault = nullptr;

    template <class T>
    void in(const T& v, const num_domain& d)
    {
        if (!fault && !d.contains(static_cast<double>(v))) {
            fault = &v;
        }
    }
    template <class T, int N>
    void all(const T (&a)[N], const num_domain& d)
    {
        for (const T& v : a) {
            in(v, d);
        }
    }
    // A rule between two fields, reported on the second.
    template <class T>
    void rule(bool holds, const T& later)
    {
        if (!fault && !holds) {
            fault = &later;
        }
    }
};

}  // namespace

const void* pow_domain_fault(const pow_params& p)
{
    using namespace pow_dom;
    fault_finder f;

    const cel_rec& c = p.cel;
    f.in(c.cel_type, cel_type);
    for (const float* v : {&c.cel_isc, &c.cel_imp, &c.cel_voc, &c.cel_vmp}) {
        f.in(*v, cel_iv_stored);
    }
    for (const float* v : {&c.cel_disc_dt, &c.cel_dimp_dt, &c.cel_dvoc_dt, &c.cel_dvmp_dt}) {
        f.in(*v, cel_slope);
    }
    for (const float* v : {&c.cel_isc_ratio, &c.cel_imp_ratio, &c.cel_voc_ratio, &c.cel_vmp_ratio}) {
        f.in(*v, cel_ratio_stored);
    }
    f.in(c.cel_nb_series, cel_count);
    f.in(c.cel_nb_parallel, cel_count);
    f.in(c.cel_surface, cel_surface);
    f.in(c.cel_temp_ref, temperature);
    f.in(c.cel_incidence_div, cel_incidence);
    f.in(c.cel_incidence_max, cel_incidence);
    f.rule(c.cel_incidence_div < c.cel_incidence_max, c.cel_incidence_max);

    // External panels: surfaces 0..7, nodes 0 and 2..8 (node 1 is no node: its values are kept as read).
    const thex_rec& x = p.thex;
    f.in(x.thex_panel_area, panel_area);
    f.in(x.thex_body_face_area, face_area);
    f.in(x.th_date_init, th_date_init);
    f.all(x.thex_alpha_init, alpha_init);
    f.all(x.thex_alpha_lim, alpha_lim);
    f.all(x.thex_epsilon, emissivity);
    f.all(x.thex_t99, t99);
    f.all(x.thex_cond, th_cond);
    f.all(x.thex_rad, th_rad);
    for (int n = 0; n < 9; ++n) {
        f.in(x.thex_mass[n], n == 1 ? unused_node : (n == 8 ? mass : mass_per_area));
        f.in(x.thex_cspec[n], n == 1 ? unused_node : cspec);
        f.in(x.thex_temp_init[n], temperature);
    }
    for (int i = 0; i < 8; ++i) {
        f.rule(x.thex_alpha_init[i] < x.thex_alpha_lim[i], x.thex_alpha_lim[i]);
    }

    const thbd_rec& b = p.thbd;
    f.all(b.thbd_cond, th_cond);
    f.all(b.thbd_temp_init, temperature);
    f.all(b.thbd_alpha_init, alpha_init);
    f.all(b.thbd_alpha_lim, alpha_lim);
    f.all(b.thbd_t99, t99);
    f.all(b.thbd_epsilon, emissivity);
    f.all(b.thbd_cspec, cspec);
    f.all(b.thbd_mass, body_mass_per_area);
    f.all(b.thbd_rad, th_rad);
    f.in(b.thbd_int_mass, mass);
    f.in(b.thbd_int_cspec, cspec);
    f.in(b.thbd_int_temp_init, temperature);
    f.in(b.thbd_cond_cyl, th_cond_cyl);
    for (int g = 0; g < 3; ++g) {
        f.rule(b.thbd_alpha_init[g] < b.thbd_alpha_lim[g], b.thbd_alpha_lim[g]);
    }

    f.all(p.env.env_albedo_month, albedo);
    f.all(p.env.env_ir_month, earth_ir);
    f.in(p.env.env_solar_luminosity, solar_luminosity);

    const gst_rec& g = p.gst;
    f.in(g.bat_charge_init, percent);
    f.in(g.bat_charge_vmax, charge_vmax);
    f.in(g.bat_trickle_current, trickle_current);
    f.in(g.bat_charge_imax, charge_imax);
    f.in(g.bat_recharge_coef, recharge_coef);
    f.in(g.gst_eff_bat_cu, bat_efficiency);
    f.in(g.gst_eff_gs_cu, percent);
    if (g.gst_bus_voltage != 0) {  // 0 is the start-up value: no voltage set yet
        f.in(g.gst_bus_voltage, bus_voltage);
    }
    for (int i = 0; i < 2; ++i) {
        f.in(g.gst_power_demand[i], power_demand);
        f.in(g.gst_power_dissip_pct[i], percent);
    }
    f.in(g.gst_regulated, regulated);

    const bat_rec& t = p.bat;
    f.in(t.bat_type, bat_type);
    f.in(t.bat_cells_series, bat_cells);
    f.in(t.bat_cells_parallel, bat_cells);
    f.in(t.bat_capacity_nom, bat_capacity);
    const float* const charge[4] = {t.bat_ch_pt0, t.bat_ch_pt1, t.bat_ch_pt2, t.bat_ch_pt3};
    const float* const discharge[4] = {t.bat_dch_pt0, t.bat_dch_pt1, t.bat_dch_pt2, t.bat_dch_pt3};
    for (const auto* curve : {charge, discharge}) {
        for (int i = 0; i < 4; ++i) {
            const float* pt = curve[i];
            f.in(pt[0], bat_level);
            for (int k : {1, 2, 4, 5}) {
                f.in(pt[k], bat_coef[k]);
            }
            f.in(pt[3], curve == charge && i == 2 ? bat_voltage_ch2 : bat_voltage);
            if (i > 0) {
                f.rule(curve[i - 1][0] < pt[0], pt[0]);
            }
        }
    }
    f.in(t.bat_cmax_ratio, bat_cmax_ratio);
    f.in(t.bat_c10_ratio, bat_c10_ratio);
    f.in(t.bat_cmin_pct, bat_cmin_pct);
    f.in(t.bat_temp_999, temperature);
    f.in(t.bat_temp_min, temperature);
    f.rule(t.bat_temp_min != t.bat_temp_999, t.bat_temp_min);
    f.in(t.bat_selfdis_tau0, bat_tau);
    f.in(t.bat_selfdis_tau50, bat_tau);
    f.rule(t.bat_selfdis_tau50 <= t.bat_selfdis_tau0, t.bat_selfdis_tau50);

    const pan_geometry_rec& n = p.pan;
    f.in(n.pan_body_shape, body_shape);
    f.in(n.pan_body_height, body_size);
    f.in(n.pan_body_width, body_size);
    f.in(n.pan_ext_angle_init, ext_angle);
    f.in(n.pan_ext_gap, ext_gap);
    f.in(n.pan_ext_lag, ext_lag);
    f.in(n.pan_ext_omega, ext_omega);

    f.in(p.date_start, day_count_domain);
    f.in(p.date_end, day_count_domain);
    f.rule(p.date_start <= p.date_end, p.date_end);
    f.in(p.step, sim_step);
    return f.fault;
}

namespace {
std::vector<pow_rule_fault> rules_faults(const pow_params& p, bool first_only);
}  // namespace

bool th_alpha_ages(float alpha_init, float alpha_lim)
{
    return 100.0 * (1.0 - static_cast<double>(alpha_init) / alpha_lim) >= 1.0;
}

// The ageing rules are numbered 400 + the external-panel surface (0..7) and 410 + the body group (0..2).
bool th_ageing_rule(int rule)
{
    return (rule >= 400 && rule < 408) || (rule >= 410 && rule < 413);
}

const void* pow_params_fault(const pow_params& p)
{
    if (const void* fault = pow_domain_fault(p)) {
        return fault;
    }
    const std::vector<pow_rule_fault> rules = rules_faults(p, true);
    return rules.empty() ? nullptr : rules.front().field;
}

pow_params current_pow_params()
{
    const sim_control_rec& clk = g_sim_control;
    return pow_params{g_cel, g_thex, g_thbd, g_env, g_gst, g_bat, g_pan_geometry,
                      clk.sim_date_start, clk.sim_date_end, clk.sim_step};
}

void restore_pow_params(const pow_params& p)
{
    g_cel = p.cel;
    g_thex = p.thex;
    g_thbd = p.thbd;
    g_env = p.env;
    g_gst = p.gst;
    g_bat = p.bat;
    g_pan_geometry = p.pan;
    g_sim_control.sim_step = p.step;
}

namespace {

double capacity(float m, float c)
{
    return static_cast<double>(m) * static_cast<double>(c);
}

double fourth(double t)
{
    return t * t * t * t;
}

// 4 sigma T^3 [W/(m2 K)]: the linear coupling a radiative factor of 1 gives at t.
double rad_slope(double t)
{
    return 4.0 * th_sigma * t * t * t;
}

const QString thex_face_names[6] = {QStringLiteral("Face Y"), QStringLiteral("Face Z"), QStringLiteral("Face -Y"),
                                    QStringLiteral("Face -Z"), QStringLiteral("Face X"), QStringLiteral("Face -X")};
const QString thbd_group_names[3] = {QStringLiteral("Faces des panneaux"), QStringLiteral("Face supérieure"),
                                     QStringLiteral("Face inférieure")};

// Strongest Sun and albedo fluxes the domains allow [W/m2]: the largest luminosity at the perihelion
// less the farthest a satellite goes from the Earth (the apogee of a closed orbit lies within twice
// the largest semi-major axis), and at the perihelion with an albedo of 1.
constexpr double perihelion_m = env_dist_perihelion * 1e3;
constexpr double sun_closest_m = perihelion_m - 2.0 * orb_dom::semi_major_axis.vmax * 1e3;
constexpr double flux_four_pi = 4.0 * pi;
const double sun_max = pow_dom::solar_luminosity.vmax / (flux_four_pi * sun_closest_m * sun_closest_m);
const double albedo_max = pow_dom::solar_luminosity.vmax / (flux_four_pi * perihelion_m * perihelion_m);
const double ir_max = pow_dom::earth_ir.vmax;

// Largest flux a surface absorbs [W/m2]: its limit absorptivity under the strongest Sun and albedo,
// its emissivity under the strongest Earth infrared.
double absorbed_max(double alpha_lim, double eps)
{
    return alpha_lim * (sun_max + albedo_max) + eps * ir_max;
}

// An outer node, or a group of nodes that see the same bound, as the thermal models step it (per m2):
// absorbed + cond (T_in - T) + rad sigma (T_in^4 - T^4) - eps sigma T^4.
struct th_outer {
    double absorbed = 0.0;  // [W/m2] largest absorbed flux
    double eps = 0.0;       // emissivity (both sides for the panels)
    double cond = 0.0;      // [W/(m2 K)] conductive coupling with the inside node
    double rad = 0.0;       // radiative coupling with the inside node (factor of sigma)
    double area = 0.0;      // [m2] area the group couples with the inside node
    double t_init = 0.0;    // [K] initial temperature
};

double outer_net(const th_outer& o, double t, double t_in)
{
    return o.absorbed + o.cond * (t_in - t) + o.rad * th_sigma * (fourth(t_in) - fourth(t)) -
           o.eps * th_sigma * fourth(t);
}

// Bisection steps of the bounds: 2000 K / 2^64 is far below a double's resolution.
constexpr int bound_steps = 64;

// Highest temperature an outer node reaches with the inside node at t_in [K]: its initial temperature,
// or where its net heat vanishes when that is higher (the net heat falls with the node's temperature).
double outer_bound(const th_outer& o, double t_in)
{
    double lo = o.t_init;
    if (!(outer_net(o, lo, t_in) > 0.0)) {
        return lo;
    }
    // At or above both t_in and the temperature that emits what it absorbs, the net heat is <= 0.
    double hi = std::max({t_in, lo, std::pow(o.absorbed / (o.eps * th_sigma), 0.25)});
    for (int k = 0; k < bound_steps; ++k) {
        const double mid = 0.5 * (lo + hi);
        (outer_net(o, mid, t_in) > 0.0 ? lo : hi) = mid;
    }
    return hi;
}

// Heat [W] the inside node at t_in passes to the outer nodes at their bounds for that temperature.
double inside_passes(const std::vector<th_outer>& outer, double t_in)
{
    double q = 0.0;
    for (const th_outer& o : outer) {
        const double t = outer_bound(o, t_in);
        q += o.area * (o.cond * (t_in - t) + o.rad * th_sigma * (fourth(t_in) - fourth(t)));
    }
    return q;
}

// Highest temperature of the inside node [K] receiving at most heat_in [W]: its initial temperature, or
// where it passes heat_in to the outer nodes at their own bounds (what it passes grows with its
// temperature); infinity when that lies above th_rule_temp.
double inside_bound(const std::vector<th_outer>& outer, double heat_in, double t_init)
{
    double lo = t_init;
    if (!(heat_in > inside_passes(outer, lo))) {
        return lo;
    }
    double hi = th_rule_temp;
    if (heat_in > inside_passes(outer, hi)) {
        return std::numeric_limits<double>::infinity();
    }
    for (int k = 0; k < bound_steps; ++k) {
        const double mid = 0.5 * (lo + hi);
        (heat_in > inside_passes(outer, mid) ? lo : hi) = mid;
    }
    return hi;
}

double kelvin(float t_c)
{
    return t_c + th_kelvin;
}

// A node's stability at its bound: n (lin + 4 sigma T*^3 rad) / C.
th_node_stability node_at_bound(const QString& name, const QString& params, int32_t n, double lin, double rad,
                                double bound, const float& mass, const float& cspec, const QString& unit,
                                const void* field, double area = 1.0)
{
    th_node_stability s;
    s.node = name;
    s.params = params;
    s.substep = n;
    s.bound = bound;
    s.per_kg_k = n * area * (lin + rad_slope(bound) * rad);
    s.ratio = s.per_kg_k / capacity(mass, cspec);
    s.mass = mass;
    s.cspec = cspec;
    s.mass_unit = unit;
    s.field = field;
    return s;
}

// What sets a node's bound, after the parameters of its ratio: its initial temperature when the bound is
// that temperature, else what it absorbs and, for a node coupled with the inside node, what sets the
// inside node's bound (the heat it receives, or its own initial temperature).
QString with_bound_params(const QString& params, double bound, float t_init, const QString& absorbs)
{
    const QString set_by = bound == kelvin(t_init) ? QStringLiteral("Température initiale") : absorbs;
    return params + QStringLiteral(", et ce qui borne sa température : ") + set_by;
}

QString inside_bound_params(const th_bounds& b, float t_init)
{
    return b.inside == kelvin(t_init)
               ? QStringLiteral("Température initiale du noeud intérieur")
               : QStringLiteral("Puissance demandée, Rendement BAT/CU, Nb Série, Nb Parallèle, Isc, Voc, absorptivités "
                                "limites des faces");
}

}  // namespace

double cel_max_power(const cel_rec& c, double* at_temp)
{
    // Voc(T) Isc(T), each linear in x = T - 273.15 - Tref: the largest product where both are positive
    // lies at an end of the span of temperatures, where a factor vanishes, or at the product's vertex.
    const double voc = c.cel_voc;
    const double dvoc = c.cel_dvoc_dt;
    const double isc = c.cel_isc;
    const double disc = c.cel_disc_dt;
    const double x_of_t = -th_kelvin - c.cel_temp_ref;  // x at 0 K
    std::vector<double> temps = {0.0, th_rule_temp};
    if (dvoc != 0.0) {
        temps.push_back(-voc / dvoc - x_of_t);
    }
    if (disc != 0.0) {
        temps.push_back(-isc / disc - x_of_t);
    }
    if (dvoc * disc != 0.0) {
        temps.push_back(-(voc * disc + isc * dvoc) / (2.0 * dvoc * disc) - x_of_t);
    }
    double best = 0.0;
    double best_t = 0.0;
    for (const double t : temps) {
        if (!(t >= 0.0 && t <= th_rule_temp)) {
            continue;
        }
        const double x = t + x_of_t;
        const double product = std::max(0.0, voc + x * dvoc) * std::max(0.0, isc + x * disc);
        if (product > best) {
            best = product;
            best_t = t;
        }
    }
    if (at_temp) {
        *at_temp = best_t;
    }
    return best * std::max(1.0, static_cast<double>(c.cel_voc_ratio) * c.cel_isc_ratio);
}

static double response_excess(const cel_rec& c)
{
    // Between the two angles the response is the parabola p(i) that leaves cos at i_div with its value
    // and slope and reaches 0 at i_max; past i_max it is 0 (below cos up to 90 degrees). With
    // u = i - i_div, f(u) = p - cos = k (1 - cos u) - s (u - sin u) + a u^2: f(0) = f'(0) = 0 and
    // f'' = cos(i_div + u) + 2 a <= k + 2 a. When that is not positive, f <= 0 throughout; otherwise f is
    // sampled, each interval's top lying at most (k + 2 a) h^2 / 8 above its chord.
    const double i_div = c.cel_incidence_div * deg_to_rad;
    const double w = (c.cel_incidence_max - c.cel_incidence_div) * deg_to_rad;
    const double s = std::sin(i_div);
    const double k = std::cos(i_div);
    const double a = (s * w - k) / (w * w);
    const double curvature = k + 2.0 * a;
    if (!(w > 0.0) || !(curvature > 0.0)) {
        return 0.0;
    }
    constexpr int samples = 2048;
    const double h = w / samples;
    double most = 0.0;
    for (int j = 0; j <= samples; ++j) {
        const double u = j * h;
        most = std::max(most, k * (1.0 - std::cos(u)) - s * (u - std::sin(u)) + a * u * u);
    }
    return most + curvature * h * h / 8.0;
}

double th_inside_heat_max(const pow_params& p)
{
    const cel_rec& c = p.cel;
    const double cells = static_cast<double>(c.cel_nb_series) * c.cel_nb_parallel;
    const double cell_power = cel_max_power(c) / solar_constant * (sun_max + albedo_max);  // [W] one cell at most
    const gst_rec& g = p.gst;
    const double demand = std::max(g.gst_power_demand[0], g.gst_power_demand[1]);
    // The battery may give what it is asked and the solvers' tolerance over it, for each Ah of its cells.
    const double slack = bat_solver_tolerance * p.bat.bat_capacity_nom * p.bat.bat_cells_series * p.bat.bat_cells_parallel;
    double heat = demand / (g.gst_eff_bat_cu / 100.0) + slack;
    if (p.pan.pan_external != 0) {
        return heat + 2.0 * cells * cell_power;
    }
    double a_l = 0.0;
    double a_e = 0.0;
    compute_th_body_areas(p.pan, a_l, a_e);
    const bool cylinder = p.pan.pan_body_shape == 2;
    const int lateral = cylinder ? th_cyl_sectors : std::clamp<int>(p.pan.pan_body_face_count, 0, th_prism_upper);
    // A sector converts its area's flux at the cell's efficiency; a prism face carries every cell. The
    // lateral normals lie level and evenly spread, in opposite pairs: a source (the Sun, the Earth)
    // lights at most half of them, and the cosines of its incidences on them add up to at most
    // 1 / sin(pi / N) (a half-turn of N normals); the cells' response exceeds the cosine by at most
    // response_excess.
    const double excess = response_excess(c);
    const double lit = lateral > 0 ? std::min(0.5 * lateral, 1.0 / std::sin(pi / lateral) + 0.5 * lateral * excess) : 0.0;
    return heat + (cylinder ? lit * a_l * cell_power / (c.cel_surface / 10000.0) : lit * cells * cell_power);
}

th_bounds th_node_bounds(const pow_params& p)
{
    th_bounds b;
    b.heat_in = th_inside_heat_max(p);
    std::vector<th_outer> outer;
    if (p.pan.pan_external != 0) {
        const thex_rec& x = p.thex;
        // The panels: both sides absorb and emit, nothing couples them to the body.
        const double eps = static_cast<double>(x.thex_epsilon[0]) + x.thex_epsilon[1];
        const double absorbed = absorbed_max(x.thex_alpha_lim[0], x.thex_epsilon[0]) +
                                absorbed_max(x.thex_alpha_lim[1], x.thex_epsilon[1]);
        b.panels = std::max(kelvin(x.thex_temp_init[0]), std::pow(absorbed / (eps * th_sigma), 0.25));
        for (int i = 2; i <= 7; ++i) {
            outer.push_back({absorbed_max(x.thex_alpha_lim[i], x.thex_epsilon[i]), x.thex_epsilon[i],
                             x.thex_cond[i - 2], x.thex_rad[i - 2], x.thex_body_face_area, kelvin(x.thex_temp_init[i])});
        }
        b.inside = inside_bound(outer, b.heat_in, kelvin(x.thex_temp_init[8]));
    } else {
        const thbd_rec& t = p.thbd;
        double a_l = 0.0;
        double a_e = 0.0;
        compute_th_body_areas(p.pan, a_l, a_e);
        const bool cylinder = p.pan.pan_body_shape == 2;
        const int lateral =
            cylinder ? th_cyl_sectors : std::clamp<int>(p.pan.pan_body_face_count, 0, th_prism_upper);
        // The lateral nodes share one bound: at equal temperatures the ring's conduction vanishes.
        for (int g = 0; g < 3; ++g) {
            outer.push_back({absorbed_max(t.thbd_alpha_lim[g], t.thbd_epsilon[g]), t.thbd_epsilon[g], t.thbd_cond[g],
                             t.thbd_rad[g], g == 0 ? lateral * a_l : a_e, kelvin(t.thbd_temp_init[g])});
        }
        b.inside = inside_bound(outer, b.heat_in, kelvin(t.thbd_int_temp_init));
    }
    const double t_in = std::isfinite(b.inside) ? b.inside : th_rule_temp;
    b.heat_out = inside_passes(outer, th_rule_temp);
    for (const th_outer& o : outer) {
        b.outer.push_back(outer_bound(o, t_in));
    }
    return b;
}

std::vector<th_node_stability> th_stability(const pow_params& p)
{
    return th_stability(p, th_node_bounds(p));
}

std::vector<th_node_stability> th_stability(const pow_params& p, const th_bounds& b)
{
    std::vector<th_node_stability> nodes;
    const QString kg_m2 = QStringLiteral("kg/m²");
    const QString kg = QStringLiteral("kg");
    if (p.pan.pan_external != 0) {
        // External panels: 1 s sub-steps; outer nodes per m2, the inside node through the face area.
        const thex_rec& x = p.thex;
        const QString inside = inside_bound_params(b, x.thex_temp_init[8]);
        nodes.push_back(node_at_bound(
            QStringLiteral("Panneaux"),
            with_bound_params(QStringLiteral("Masse (kg/m²) et Chaleur spécifique moyenne des panneaux, Emissivité IR "
                                             "moyenne des faces cellules et arrière"),
                              b.panels, x.thex_temp_init[0],
                              QStringLiteral("Absorptivité limite des faces cellules et arrière")),
            1, 0.0, static_cast<double>(x.thex_epsilon[0]) + x.thex_epsilon[1], b.panels, x.thex_mass[0],
            x.thex_cspec[0], kg_m2, &x.thex_cspec[0]));
        double lin = 0.0;
        double rad = 0.0;
        for (int i = 2; i <= 7; ++i) {
            nodes.push_back(node_at_bound(thex_face_names[i - 2],
                                          with_bound_params(QStringLiteral("Masse (kg/m²), Chaleur spécifique moyenne, "
                                                                           "Emissivité IR moyenne, Couplage Conductif et "
                                                                           "Couplage Radiatif de la face"),
                                                            b.outer[i - 2], x.thex_temp_init[i],
                                                            QStringLiteral("Absorptivité limite de la face, ") + inside),
                                          1, x.thex_cond[i - 2], static_cast<double>(x.thex_rad[i - 2]) + x.thex_epsilon[i],
                                          b.outer[i - 2], x.thex_mass[i], x.thex_cspec[i], kg_m2, &x.thex_cspec[i]));
            lin += x.thex_cond[i - 2];
            rad += x.thex_rad[i - 2];
        }
        nodes.push_back(node_at_bound(QStringLiteral("Noeud intérieur"),
                                      QStringLiteral("Masse (kg) et Chaleur spécifique moyenne du noeud intérieur, "
                                                     "Surface (m²/face), Couplages Conductifs et Radiatifs des faces, et "
                                                     "ce qui borne sa température : ") +
                                          inside,
                                      1, lin, rad, b.inside, x.thex_mass[8], x.thex_cspec[8], kg, &x.thex_cspec[8],
                                      x.thex_body_face_area));
        return nodes;
    }

    // Body-mounted cells: the cylinder's sub-step lengthens past 300 s, the prism's stays 1 s. The outer
    // nodes' rates are per m2 over the group's heat capacity, as the models take them.
    const thbd_rec& t = p.thbd;
    const pan_geometry_rec& g = p.pan;
    const bool cylinder = g.pan_body_shape == 2;
    int32_t n = 1;
    int32_t count = 0;
    if (cylinder) {
        compute_th_cylinder_substeps(p.step, n, count);
    }
    double a_l = 0.0;
    double a_e = 0.0;
    compute_th_body_areas(g, a_l, a_e);
    const int lateral = cylinder ? th_cyl_sectors : std::clamp<int>(g.pan_body_face_count, 0, th_prism_upper);
    const QString step_param = n > 1 ? QStringLiteral(", Pas de simulation") : QString();
    const QString inside = inside_bound_params(b, t.thbd_int_temp_init);
    const QString group_params = QStringLiteral("Masse (kg/m²), Chaleur spécifique moyenne, Emissivité IR moyenne, "
                                                "couplages Conductif et Radiatif du noeud");
    if (lateral > 0) {
        double lin = t.thbd_cond[0];
        QString params = group_params;
        const void* field = &t.thbd_rad[0];
        if (cylinder) {
            lin += 2.0 * t.thbd_cond_cyl / a_l;
            params += QStringLiteral(", Conductance thermique entre noeuds de la surface cylindrique, Diamètre (m)");
            field = &g.pan_body_width;
        }
        nodes.push_back(node_at_bound(thbd_group_names[0],
                                      with_bound_params(params + step_param, b.outer[0], t.thbd_temp_init[0],
                                                        QStringLiteral("Absorptivité limite, ") + inside),
                                      n, lin,
                                      static_cast<double>(t.thbd_rad[0]) + t.thbd_epsilon[0], b.outer[0],
                                      t.thbd_mass[0], t.thbd_cspec[0], kg_m2, field));
    }
    for (int k = 1; k <= 2; ++k) {
        nodes.push_back(node_at_bound(thbd_group_names[k],
                                      with_bound_params(group_params + step_param, b.outer[k], t.thbd_temp_init[k],
                                                        QStringLiteral("Absorptivité limite, ") + inside),
                                      n, t.thbd_cond[k],
                                      static_cast<double>(t.thbd_rad[k]) + t.thbd_epsilon[k], b.outer[k],
                                      t.thbd_mass[k], t.thbd_cspec[k], kg_m2, &t.thbd_rad[k]));
    }
    // The inside node's couplings: lateral x a_l and the two ends x a_e, summed as one per-area term.
    const double lin = lateral * a_l * t.thbd_cond[0] + a_e * (static_cast<double>(t.thbd_cond[1]) + t.thbd_cond[2]);
    const double rad = lateral * a_l * t.thbd_rad[0] + a_e * (static_cast<double>(t.thbd_rad[1]) + t.thbd_rad[2]);
    nodes.push_back(node_at_bound(QStringLiteral("Noeud intérieur"),
                                  QStringLiteral("Masse (kg) et Chaleur spécifique moyenne du noeud intérieur, "
                                                 "couplages Conductifs et Radiatifs, dimensions du corps") +
                                      step_param + QStringLiteral(", et ce qui borne sa température : ") + inside,
                                  n, lin, rad, b.inside, t.thbd_int_mass, t.thbd_int_cspec, kg, &g.pan_body_width));
    return nodes;
}

bat_reach bat_curve_reach(const pow_params& p)
{
    const bat_rate_tops tops = bat_curve_rate_tops(p.gst, p.bat);
    bat_reach r;
    r.charge = {bat_rate_floor, tops.charge, bat_temp_lowest, bat_temp_highest};
    r.discharge = r.charge;
    r.discharge.rate_hi = tops.discharge;
    return r;
}

namespace {

QString number_text(double v)
{
    return general_text(static_cast<float>(v));
}

// v rounded up to three significant digits, so that the value shown is accepted when typed.
QString at_least_text(double v)
{
    if (!(v > 0.0) || !std::isfinite(v)) {
        return number_text(v);
    }
    const double scale = std::pow(10.0, std::floor(std::log10(v)) - 2.0);
    return number_text(std::ceil(v / scale * (1.0 - 1e-12)) * scale);
}

// v rounded to three significant digits, up or down, then moved on by a unit of the third digit while
// the single of it does not pass `held` (the float it is stored as can fall on the wrong side of an edge).
double three_digits_held(double v, bool up, const std::function<bool(float)>& held)
{
    if (!(v > 0.0) || !std::isfinite(v)) {
        return v;
    }
    const double scale = std::pow(10.0, std::floor(std::log10(v)) - 2.0);
    double r = (up ? std::ceil(v / scale * (1.0 - 1e-12)) : std::floor(v / scale * (1.0 + 1e-12))) * scale;
    for (int k = 0; k < 10 && !held(static_cast<float>(r)); ++k) {
        r += up ? scale : -scale;
    }
    return r;
}

// The sentence naming values of which any one would be accepted ("a, b ou c").
QString one_of_text(QStringList ways)
{
    if (ways.isEmpty()) {
        return QString();
    }
    const QString last = ways.takeLast();
    return QStringLiteral("Serait acceptée l'une de ces valeurs : ") +
           (ways.isEmpty() ? last : ways.join(QStringLiteral(", ")) + QStringLiteral(" ou ") + last) +
           QStringLiteral(".");
}

// v rounded down to three significant digits.
QString at_most_text(double v)
{
    if (!(v > 0.0) || !std::isfinite(v)) {
        return number_text(0.0);
    }
    const double scale = std::pow(10.0, std::floor(std::log10(v)) - 2.0);
    return number_text(std::floor(v / scale * (1.0 + 1e-12)) * scale);
}

// The demand the inside node's faces would take away at 2000 K, as a sentence; when the cells alone
// are too much, the way out: faces that take more away, or fewer cells.
QString demand_hint(const pow_params& p, const th_bounds& b)
{
    const gst_rec& g = p.gst;
    const double cells = b.heat_in - std::max(g.gst_power_demand[0], g.gst_power_demand[1]) / (g.gst_eff_bat_cu / 100.0);
    const double demand = (b.heat_out - cells) * (g.gst_eff_bat_cu / 100.0);
    if (!(demand > 0.0)) {
        return QStringLiteral(" Les cellules seules y suffisent : il faut des couplages Conductifs ou Radiatifs des "
                              "faces plus forts, ou moins de cellules (Nb Série, Nb Parallèle).");
    }
    return QStringLiteral(" Une puissance demandée d'au plus ") + at_most_text(demand) +
           QStringLiteral(" W serait acceptée.");
}

QString th_unstable_text(const th_node_stability& n, int32_t step)
{
    const QChar cr(13);
    QString text = QStringLiteral("Modèle thermique instable : noeud « ") + n.node + QStringLiteral(" », sous-pas de ") +
                   QString::number(n.substep) + QStringLiteral(" s.") + cr +
                   QStringLiteral("Ce noeud peut atteindre ") + QString::number(std::ceil(n.bound), 'f', 0) +
                   QStringLiteral(" K ; un sous-pas le ferait alors osciller. Avec une chaleur spécifique de ") +
                   number_text(n.cspec) + QStringLiteral(" J/(kg K), il lui faut une masse d'au moins ") +
                   at_least_text(n.per_kg_k / n.cspec) + QStringLiteral(" ") + n.mass_unit +
                   QStringLiteral(" (ou, avec une masse de ") + number_text(n.mass) + QStringLiteral(" ") + n.mass_unit +
                   QStringLiteral(", une chaleur spécifique d'au moins ") + at_least_text(n.per_kg_k / n.mass) +
                   QStringLiteral(" J/(kg K))");
    if (n.substep > 1) {
        // The cylinder's sub-step follows the step: the longest step of the list whose sub-step the node takes.
        const double per_second = n.ratio / n.substep;
        int32_t longest = 0;
        for (const double s : pow_dom::step_values) {
            int32_t len = 1;
            int32_t count = 0;
            compute_th_cylinder_substeps(static_cast<int32_t>(s), len, count);
            if (len * per_second <= 1.0) {
                longest = static_cast<int32_t>(s);
            }
        }
        if (longest > 0 && longest < step) {
            text += QStringLiteral(", ou un pas de simulation d'au plus ") + QString::number(longest) +
                    QStringLiteral(" s");
        }
    }
    return text + QStringLiteral(".") + cr + QStringLiteral("Paramètres en cause : ") + n.params + QStringLiteral(".");
}

// The largest rate [1/h] up to which the curve stays above 0 V over the span's temperatures (the span
// from its floor), found by halving the log of the rate; 0 when it fails at the floor already.
double bat_curve_rate_held(const bat_rec& b, bat_curve_span s, bool charge)
{
    const auto holds = [&b, charge](const bat_curve_span& t) {
        return (charge ? bat_charge_curve_lowest(b, t) : bat_discharge_curve_lowest(b, t)).v > 0.0;
    };
    const double top = s.rate_hi;
    s.rate_hi = s.rate_lo;
    if (!holds(s)) {
        return 0.0;
    }
    double lo = std::log(s.rate_lo);
    double hi = std::log(top);
    for (int k = 0; k < 40; ++k) {
        const double mid = 0.5 * (lo + hi);
        s.rate_hi = std::exp(mid);
        (holds(s) ? lo : hi) = mid;
    }
    return std::exp(lo);
}

// What would keep a battery curve above 0 V: a reach that ends where the curve still holds (the
// parameters that set the reach, each alone, with a value that gives it), or, when even the lowest rate
// fails, higher voltages of the curve's points.
QString bat_curve_advice(const pow_params& p, const bat_curve_span& s, bool charge)
{
    // A margin below the rate found, for the rounding of the values named and of the singles stored.
    const double held = bat_curve_rate_held(p.bat, s, charge) * (1.0 - 1e-4);
    if (!(held > s.rate_lo)) {
        return charge ? QStringLiteral("Aucun courant ne l'évite : relevez la tension (V) des points de la courbe "
                                       "de charge.")
                      : QStringLiteral("Aucun courant ne l'évite : relevez la tension (V) des points de la courbe "
                                       "de décharge.");
    }
    const double excess = s.rate_hi / held;  // the reach is proportional to each of these parameters
    const bat_rec& b = p.bat;
    const double cnom = b.bat_capacity_nom * excess;
    const QString capacity = cnom <= pow_dom::bat_capacity.vmax
                                 ? QStringLiteral("Capacité nominale par accu (Ah) d'au moins ") + at_least_text(cnom)
                                 : QString();
    QStringList ways;
    if (charge) {
        ways << QStringLiteral("Courant de charge maximum (A/accu) d'au plus ") +
                    at_most_text(p.gst.bat_charge_imax / excess);
        if (!capacity.isEmpty()) {
            ways << capacity;
        }
    } else {
        if (!capacity.isEmpty()) {
            ways << capacity;
        }
        const double strings = std::ceil(b.bat_cells_parallel * excess);
        if (strings <= pow_dom::bat_cells.vmax) {
            ways << QStringLiteral("Parallèle d'au moins ") + QString::number(strings, 'f', 0);
        }
        const double demand = std::max(p.gst.gst_power_demand[0], p.gst.gst_power_demand[1]);
        ways << QStringLiteral("Puissance demandée (W) d'au plus ") + at_most_text(demand / excess) +
                    QStringLiteral(" de jour et en éclipse");
    }
    return one_of_text(ways);
}

// A battery curve not above 0 V somewhere within its reach: where, and what sets the reach.
void add_bat_curve_fault(std::vector<pow_rule_fault>& faults, const pow_params& p, bool charge)
{
    const bat_reach reach = bat_curve_reach(p);
    const bat_curve_span& s = charge ? reach.charge : reach.discharge;
    const bat_curve_low low = charge ? bat_charge_curve_lowest(p.bat, s) : bat_discharge_curve_lowest(p.bat, s);
    if (low.v > 0.0) {
        return;
    }
    const QChar cr(13);
    QString text = (charge ? QStringLiteral("Courbe de charge : la tension d'un accumulateur tombe à ")
                           : QStringLiteral("Courbe de décharge : la tension d'un accumulateur tombe à ")) +
                   number_text(low.v) +
                   (charge ? QStringLiteral(" V à un état de charge de ")
                           : QStringLiteral(" V à une profondeur de décharge de ")) +
                   number_text(100.0 * low.level) + QStringLiteral(" %, un courant de ") + number_text(low.rate) +
                   QStringLiteral(" Cnom et ") + number_text(low.temp) + QStringLiteral(" °C.") + cr;
    text += (charge ? QStringLiteral("Elle doit rester au-dessus de 0 V de 0 à 100 % de charge, pour un courant de ")
                    : QStringLiteral("Elle doit rester au-dessus de 0 V de 0 à 100 % de décharge, pour un courant de ")) +
            number_text(s.rate_lo) + QStringLiteral(" à ") + number_text(s.rate_hi) +
            (charge ? QStringLiteral(" Cnom (courant de charge maximum)")
                    : QStringLiteral(" Cnom (la plus forte puissance demandée, à la moitié de la tension du point 3)")) +
            QStringLiteral(" et une température de la batterie de ") + number_text(s.temp_lo) + QStringLiteral(" à ") +
            number_text(s.temp_hi) + QStringLiteral(" °C.") + cr;
    text += bat_curve_advice(p, s, charge) + cr;
    text += charge ? QStringLiteral("Paramètres en cause : points de la courbe de charge, Courant de charge maximum "
                                    "(A/accu), Capacité nominale par accu (Ah).")
                   : QStringLiteral("Paramètres en cause : points de la courbe de décharge, Capacité nominale par accu "
                                    "(Ah), Série, Parallèle, Puissance demandée, Rendement BAT/CU (%).");
    faults.push_back({charge ? 900 : 901, charge ? &p.bat.bat_ch_pt3[5] : &p.bat.bat_dch_pt3[5], text});
}

}  // namespace

namespace {

// The rules p breaks, in the order the reader reports them; with first_only, the first one alone (the
// costlier rules are not looked at once one is broken).
std::vector<pow_rule_fault> rules_faults(const pow_params& p, bool first_only)
{
    std::vector<pow_rule_fault> faults;
    const QChar cr(13);

    // Absorptivity ageing: a0 / a_lim <= 0.99, so the law rises from a0 towards a_lim and never leaves
    // [a0, a_lim] after th_date_init (above 0.99 it would fall without end, below zero).
    const auto ages = th_alpha_ages;
    const auto ageing = [&](int rule, const QString& surface, float a0, const float& a_lim) {
        if (!ages(a0, a_lim)) {
            // The values of three digits nearest the rule's edge that keep it: a0 at most 0.99 a_lim, a_lim
            // at least a0 / 0.99 (within 1).
            const double init_max = three_digits_held(0.99 * a_lim, false, [&](float v) { return ages(v, a_lim); });
            const double lim_min = three_digits_held(a0 / 0.99, true, [&](float v) { return ages(a0, v); });
            QString accepted = QStringLiteral("Une absorptivité initiale d'au plus ") + number_text(init_max);
            if (lim_min <= pow_dom::alpha_lim.vmax) {
                accepted += QStringLiteral(" ou une absorptivité limite d'au moins ") + number_text(lim_min);
            }
            faults.push_back({rule, &a_lim,
                              QStringLiteral("L'absorptivité initiale doit rester au plus à 99 % de l'absorptivité "
                                             "limite : ") +
                                  surface + QStringLiteral(".") + cr + accepted + QStringLiteral(" serait acceptée.") +
                                  cr +
                                  QStringLiteral("Paramètres en cause : Absorptivité initiale, Absorptivité limite.")});
        }
    };
    const QString thex_surfaces[2] = {QStringLiteral("face cellules des panneaux"),
                                      QStringLiteral("face arrière des panneaux")};
    for (int k = 0; k < 8; ++k) {
        ageing(400 + k, k < 2 ? thex_surfaces[k] : thex_face_names[k - 2], p.thex.thex_alpha_init[k],
               p.thex.thex_alpha_lim[k]);
    }
    for (int g = 0; g < 3; ++g) {
        ageing(410 + g, thbd_group_names[g], p.thbd.thbd_alpha_init[g], p.thbd.thbd_alpha_lim[g]);
    }

    // Cell efficiency at most 100 % at any cell temperature: Voc Isc <= solar constant x cell area.
    const cel_rec& c = p.cel;
    double hot = 0.0;
    const double cell_power = cel_max_power(c, &hot);
    const double cell_sun = solar_constant * c.cel_surface / 10000.0;
    if (!(cell_power <= cell_sun)) {
        // A cell as large as the product needs, when the domain holds it; else smaller products.
        const double surface = three_digits_held(cell_power / solar_constant * 10000.0, true, [&](float v) {
            return cell_power <= solar_constant * v / 10000.0;
        });
        const QString smaller = QStringLiteral("des Isc, Voc plus faibles ou des dIsc/dT, dVoc/dT plus proches de 0");
        faults.push_back({500, &c.cel_temp_ref,
                          QStringLiteral("Rendement de cellule supérieur à 100 % : Voc x Isc atteint ") +
                              number_text(cell_power) + QStringLiteral(" W à ") + number_text(hot) +
                              QStringLiteral(" K pour ") + number_text(cell_sun) +
                              QStringLiteral(" W de soleil sur la cellule.") + cr +
                              (surface <= pow_dom::cel_surface.vmax
                                   ? QStringLiteral("Une Surf cellule (cm²) d'au moins ") + number_text(surface) +
                                         QStringLiteral(", ou ") + smaller + QStringLiteral(", serait acceptée.")
                                   : QStringLiteral("Seraient acceptés ") + smaller + QStringLiteral(".")) +
                              cr +
                              QStringLiteral("Paramètres en cause : Isc, Voc, dIsc/dT, dVoc/dT, Isc/Isco, Voc/Voco, Surf "
                                             "cellule (cm²), Tref (°C).")});
    }

    // External panels: the cells of a panel give at most what its cell side absorbs at normal incidence,
    // Ns Np Voc Isc / solar constant <= alpha_init(0) x panel area (the ageing law only raises alpha
    // from there).
    if (p.pan.pan_external != 0) {
        const double cells = static_cast<double>(c.cel_nb_series) * c.cel_nb_parallel * cell_power;
        const double absorbed = solar_constant * static_cast<double>(p.thex.thex_alpha_init[0]) * p.thex.thex_panel_area;
        if (!(cells <= absorbed)) {
            // Each parameter alone: a larger panel, a cell side absorbing more (below its limit and within
            // the ageing rule), or fewer strings.
            const thex_rec& x = p.thex;
            QStringList ways;
            const double area = three_digits_held(cells / (solar_constant * x.thex_alpha_init[0]), true, [&](float v) {
                return cells <= solar_constant * static_cast<double>(x.thex_alpha_init[0]) * v;
            });
            if (area <= pow_dom::panel_area.vmax) {
                ways << QStringLiteral("Surface (m²/panneau) d'au moins ") + number_text(area);
            }
            const double alpha = three_digits_held(cells / (solar_constant * x.thex_panel_area), true, [&](float v) {
                return cells <= solar_constant * static_cast<double>(v) * x.thex_panel_area;
            });
            if (alpha < x.thex_alpha_lim[0] && ages(static_cast<float>(alpha), x.thex_alpha_lim[0])) {
                ways << QStringLiteral("Absorptivité initiale de la face cellules d'au moins ") + number_text(alpha);
            }
            const double strings = std::floor(absorbed / (static_cast<double>(c.cel_nb_series) * cell_power));
            if (strings >= 1.0) {
                ways << QStringLiteral("Nb Parallèle d'au plus ") + QString::number(strings, 'f', 0);
            }
            faults.push_back({600, &p.thex.thex_alpha_init[0],
                              QStringLiteral("Les cellules d'un panneau fourniraient ") + number_text(cells) +
                                  QStringLiteral(" W sous ") + number_text(solar_constant) + QStringLiteral(" W/m², plus que les ") + number_text(absorbed) +
                                  QStringLiteral(" W qu'absorbe sa face cellules.") + cr +
                                  (ways.isEmpty() ? QString() : one_of_text(ways) + cr) +
                                  QStringLiteral("Paramètres en cause : Nb Série, Nb Parallèle, Isc, Voc, dIsc/dT, "
                                                 "dVoc/dT, Surface (m²/panneau), Absorptivité initiale de la face "
                                                 "cellules.")});
        }
    }

    // Every node keeps below th_rule_temp under the strongest Sun, albedo, infrared and dissipation.
    const th_bounds bounds = th_node_bounds(p);
    if (!std::isfinite(bounds.inside)) {
        const void* field = p.pan.pan_external != 0 ? static_cast<const void*>(&p.gst.gst_power_demand[1])
                                                    : static_cast<const void*>(&p.pan.pan_body_width);
        faults.push_back(
            {700, field,
             QStringLiteral("Le noeud intérieur dépasserait 2000 K : il peut recevoir ") + number_text(bounds.heat_in) +
                 QStringLiteral(" W (puissance des cellules, puissance demandée / rendement batterie) et les faces "
                                "n'en évacuent que ") +
                 number_text(bounds.heat_out) + QStringLiteral(" W quand il est à 2000 K.") + demand_hint(p, bounds) + cr +
                 QStringLiteral("Paramètres en cause : Puissance demandée, Rendement BAT/CU, Nb Série, Nb Parallèle, "
                                "Isc, Voc, couplages Conductifs et Radiatifs, surfaces, émissivités et absorptivités "
                                "limites des faces.")});
    }

    if (first_only && !faults.empty()) {
        return faults;
    }

    // Thermal stability of the nodes the configuration runs, at the step, up to each node's bound.
    const std::vector<th_node_stability> nodes = th_stability(p, bounds);
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        const th_node_stability& n = nodes[i];
        const int rule = i + (p.pan.pan_external != 0 ? 0 : (p.pan.pan_body_shape == 2 ? 20 : 40));
        if (!(n.bound <= th_rule_temp)) {
            if (std::isfinite(n.bound)) {  // an unbounded inside node is the heat rule's
                faults.push_back({800 + rule, n.field,
                                  QStringLiteral("Le noeud « ") + n.node +
                                      QStringLiteral(" » dépasserait 2000 K sous le soleil le plus fort : son "
                                                     "absorptivité limite est trop forte pour son émissivité.") +
                                      cr + QStringLiteral("Paramètres en cause : ") + n.params + QStringLiteral(".")});
            }
            continue;
        }
        if (!(n.ratio <= 1.0)) {
            faults.push_back({100 + rule, n.field, th_unstable_text(n, p.step)});
        }
    }
    if (first_only && !faults.empty()) {
        return faults;
    }

    // Battery curves above 0 V wherever a run may take them.
    add_bat_curve_fault(faults, p, true);
    if (first_only && !faults.empty()) {
        return faults;
    }
    add_bat_curve_fault(faults, p, false);
    return faults;
}

}  // namespace

std::vector<pow_rule_fault> pow_rules_faults(const pow_params& p)
{
    return rules_faults(p, false);
}

bool pow_rules_added(const std::vector<pow_rule_fault>& before, const std::vector<pow_rule_fault>& after,
                     QString* text)
{
    for (const pow_rule_fault& a : after) {
        const bool known = std::any_of(before.begin(), before.end(), [&a](const pow_rule_fault& b) { return b.rule == a.rule; });
        if (!known) {
            if (text) {
                *text = a.text;
            }
            return true;
        }
    }
    return false;
}

QString pow_change_within_rules(const std::function<void()>& change)
{
    const pow_params before = current_pow_params();
    const std::vector<pow_rule_fault> faults_before = pow_rules_faults(before);
    change();
    QString text;
    if (pow_rules_added(faults_before, pow_rules_faults(current_pow_params()), &text)) {
        restore_pow_params(before);
    }
    return text;
}

namespace {

// The first rule broken by after that before does not break, or nullptr.
const pow_rule_fault* added_rule(const std::vector<pow_rule_fault>& before, const std::vector<pow_rule_fault>& after)
{
    for (const pow_rule_fault& a : after) {
        if (std::none_of(before.begin(), before.end(), [&a](const pow_rule_fault& b) { return b.rule == a.rule; })) {
            return &a;
        }
    }
    return nullptr;
}

}  // namespace

pow_span pow_rules_span(const pow_params& p, const std::function<float&(pow_params&)>& field, const pow_span_end& lo,
                        const pow_span_end& hi)
{
    const std::vector<pow_rule_fault> before = pow_rules_faults(p);
    pow_params at_start = p;
    const float current = field(at_start);
    const auto within = [&lo, &hi](float v) {
        return (lo.inclusive ? v >= lo.value : v > lo.value) && (hi.inclusive ? v <= hi.value : v < hi.value);
    };
    // The rule a value breaks that p does not (rule 0: none), and its message.
    pow_rule_fault broken;
    const auto accepted = [&](float v) {
        pow_params q = p;
        field(q) = v;
        const std::vector<pow_rule_fault> after = pow_rules_faults(q);
        const pow_rule_fault* added = added_rule(before, after);
        broken = added ? *added : pow_rule_fault{};
        return within(v) && !added;
    };
    pow_span span{lo, hi};
    if (!within(current)) {
        return span;
    }
    for (pow_span_end* end : {&span.lo, &span.hi}) {
        const bool upper = end == &span.hi;
        // The value nearest the end that the end itself lets in.
        const auto end_single = static_cast<float>(end->value);
        float far = end_single;
        if (!within(far)) {
            far = std::nextafter(end_single, upper ? -std::numeric_limits<float>::infinity()
                                                  : std::numeric_limits<float>::infinity());
        }
        if (!within(far) || accepted(far)) {
            continue;
        }
        // Halving between the current value (accepted) and far (refused): `in` ends as the last single
        // accepted, `out` as the first refused.
        float in = current;
        float out = far;
        for (int k = 0; k < 200; ++k) {
            const auto mid = static_cast<float>(0.5 * (static_cast<double>(in) + out));
            if (mid == in || mid == out) {
                break;
            }
            (accepted(mid) ? in : out) = mid;
        }
        accepted(out);
        end->rule = broken.rule;
        end->text = broken.text;
        end->inclusive = true;
        end->value = in;
        // From the single's own seven digits (0.29699999 is 0.297).
        const double rounded = three_digits_held(QString::number(in, 'g', 7).toDouble(), !upper, accepted);
        if (rounded != in && accepted(static_cast<float>(rounded)) &&
            (upper ? rounded >= current : rounded <= current)) {
            end->value = static_cast<float>(rounded);
        }
    }
    return span;
}

float* pow_member_in(pow_params& q, const float* member)
{
    const auto in = [member](const auto& global, auto& copy) -> float* {
        const auto* base = reinterpret_cast<const char*>(&global);
        const auto* at = reinterpret_cast<const char*>(member);
        if (at < base || at >= base + sizeof(global)) {
            return nullptr;
        }
        return reinterpret_cast<float*>(reinterpret_cast<char*>(&copy) + (at - base));
    };
    for (float* f : {in(g_cel, q.cel), in(g_thex, q.thex), in(g_thbd, q.thbd), in(g_env, q.env), in(g_gst, q.gst),
                     in(g_bat, q.bat), in(g_pan_geometry, q.pan)}) {
        if (f) {
            return f;
        }
    }
    return nullptr;
}
