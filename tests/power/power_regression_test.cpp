// Power step against an independent transcription of its equations: three days of 60 s steps for each
// panel configuration, on unregulated and regulated buses, with an array large enough to charge the
// battery. At a few steps of each run (sunlit and in eclipse) the state before the step is kept and the
// outputs of the step are formed again here, from that state and the inputs the step reads:
//   - environment: solar and albedo fluxes, Earth angular radius, Sun-nadir cosine and eclipse from the
//     inertial positions (quantities that do not depend on the body frame);
//   - array: cell efficiency (one-diode fit), angular response and usable flux of every panel, face or
//     sector in the body-frame directions the step found;
//   - thermal model: coating ageing, absorbed fluxes through the Earth view factor fit, and the explicit
//     Euler sub-steps of every node;
//   - management: state of charge integrated with the previous current in the direction it flowed, and
//     the power balance.
// The transcription follows the equations, not the code's order of operations, so values agree to a
// relative 1e-9 (rounding of a few hundred operations), not bit for bit.

#include "attitude/att_records.h"
#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "power/power.h"
#include "power/power_records.h"
#include "support/pow_project_layout.h"

#include <gtest/gtest.h>

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int32_t steps_3_days = 3 * 1440;  // 60 s steps
constexpr double step_s = 60.0;
constexpr double rel_tol = 1e-9;
constexpr double pi_ = 3.14159265358979;
constexpr double deg = pi_ / 180.0;
constexpr double sigma = 5.67e-08;
constexpr double earth_r = 6378.137;  // [km]

// |got - want| within rel_tol of |want|, with an absolute floor for values near 0.
#define EXPECT_REL(got, want, floor_abs, what)                                                                \
    EXPECT_NEAR((got), (want), std::max(rel_tol * std::fabs(want), (floor_abs))) << c.name << ", step " << k \
                                                                                  << ": " << (what)

struct run_case {
    const char* name;
    int config;      // 0 external panels, 1 cylinder, 2 square prism
    bool regulated;  // regulated 16 V bus, else the battery string sets the array voltage
    bool tilted;     // inclined orbit, spinning and tilted body
};

// Start-up values with the case's panel layout opened from an energy project (the reader derives the
// face tables of the prism), an array of 20 x 13 cells, a battery at 50 % and 60 s steps.
bool set_up(const run_case& c)
{
    set_model_defaults();
    if (!open_pow_project_with_layout(c.config == 0, c.config == 1 ? 2 : 0)) {
        return false;
    }
    g_cel.cel_nb_series = 20.0f;
    g_cel.cel_nb_parallel = 13.0f;
    g_gst.bat_charge_init = 50.0f;
    if (c.regulated) {
        g_gst.gst_regulated = 1;
        g_gst.gst_bus_voltage = 16.0f;
    }
    if (c.tilted) {
        g_orb.orb_inclination = 51.6;
        g_orb.orb_raan = 30.0;
        g_orb.orb_eccentricity = 0.01;
        g_att_point.att_spin_rate = 0.37;
        g_att_point.att_pitch_deg = 12.0;
        g_att_point.att_roll_deg = -7.0;
    }
    g_sim_control.sim_step = 60;
    init_pow_state();
    g_pow_state.bat_charge_time = 0;
    g_pow_state.bat_discharge_time = 0;
    return true;
}

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Inverse-square solar flux at d km from the Sun [W/m2].
double flux_at(double d_km) { return g_env.env_solar_luminosity / (4.0 * pi_ * d_km * d_km * 1e6); }

// Arc cosine of the models: pi/2 - atan(x / sqrt(1.0000000001 - x^2)), so an angle near 0 or pi is
// about 1e-5 rad away from it (the 1e-10 keeps the root away from 0).
double arccos(double x)
{
    if (x >= 1.0)
        return 0.0;
    if (x <= -1.0)
        return pi_;
    const double s = 1.0000000001 - x * x;
    if (!(s > 0.0))
        return x > 0.0 ? 0.0 : pi_;
    return pi_ / 2.0 - std::atan(x / std::sqrt(s));
}

// Cosine of the angle between the normal (elevation theta, azimuth phi) and a body-frame direction
// given by its z, horizontal part h and azimuth az, in the angle form sin theta z + h cos theta cos(az - phi).
double cos_incidence(double theta, double phi, double z, double h, double az)
{
    return std::clamp(std::sin(theta) * z + h * std::cos(theta) * std::cos(az - phi), -1.0, 1.0);
}

// Cell response: cosine up to the divergence incidence, then the parabola through (d, cos d) with slope
// -sin d there and 0 at the maximum incidence m; 0 beyond; never negative.
double response(double i)
{
    const double d = g_cel.cel_incidence_div * deg;
    const double m = g_cel.cel_incidence_max * deg;
    if (i <= d)
        return std::cos(i);
    if (i >= m)
        return 0.0;
    // p(x) = cos d - sin d (x - d) + q (x - d)^2 with p(m) = 0.
    const double w = m - d;
    const double q = (std::sin(d) * w - std::cos(d)) / (w * w);
    return std::max(0.0, std::cos(d) - std::sin(d) * (i - d) + q * (i - d) * (i - d));
}

// Earth view factor fit for a plate whose normal is a degrees from nadir, at the present altitude.
double view_factor(double a)
{
    const double r = norm(g_orb_state.orb_pos);
    const double rho = std::asin(earth_r / r);
    const double k = (0.664 + 0.521 * rho - 0.203 * rho * rho) * std::sin(rho) * std::sin(rho);
    const double lh = std::log(r - earth_r);
    const double f = a < 90.0 ? k * (1.0 - 0.0031 * a - 0.0668 * a * lh / 90.0)
                              : k * (2.395 - 0.02345 * a + 5.367e-05 * a * a -
                                     lh * (0.1091 - 0.000215 * a - 2.833e-06 * a * a));
    return f >= 0.001 ? f : 0.0;
}

struct surface_flux {
    double cells;     // [W/m2] Sun and albedo through the cell response
    double absorbed;  // [W/m2] Sun by the cosine law and albedo through the view factor
    double ir;        // [W/m2] Earth infrared through the view factor
};

surface_flux fluxes(double theta, double phi)
{
    const env_state_rec& e = g_env_state;
    const bool lit = e.env_eclipse == 0;
    // Sun and Earth incidences; the cosine law takes the cosine of the Sun incidence.
    const double is = arccos(cos_incidence(theta, phi, e.env_sun_z, e.env_sun_h, e.env_sun_az));
    const double ie = arccos(cos_incidence(theta, phi, e.env_earth_z, e.env_earth_h, e.env_earth_az));
    const double cs = std::cos(is);
    const double vf = view_factor(ie * 180.0 / pi_);
    surface_flux f;
    f.cells = (lit ? e.env_solar_flux * response(is) : 0.0) + e.env_albedo_flux * response(ie);
    f.absorbed = (lit && cs > 0.0 ? e.env_solar_flux * cs : 0.0) + e.env_albedo_flux * vf;
    f.ir = e.env_ir_flux * vf;
    return f;
}

// One-diode efficiency at the node temperature T [K] and the array voltage before the step.
double efficiency(double T, const pow_state_rec& before)
{
    const cel_rec& c = g_cel;
    const double d = T - 273.15 - c.cel_temp_ref;
    const double isc = c.cel_isc + d * c.cel_disc_dt;
    const double imp = c.cel_imp + d * c.cel_dimp_dt;
    const double voc = c.cel_voc + d * c.cel_dvoc_dt;
    const double vmp = c.cel_vmp + d * c.cel_dvmp_dt;
    const double v = g_gst.gst_regulated != 0 ? g_gst.gst_bus_voltage : g_bat.bat_cells_series * before.bat_cell_voltage;
    const double ns = c.cel_nb_series;
    const double np = c.cel_nb_parallel;
    const double vt = (voc - vmp) / std::log(isc / (isc - imp));
    const double i0 = isc / (std::exp(voc / vt) - 1.0);
    const double current = v > ns * voc ? 0.0 : np * (isc - i0 * (std::exp(v / (ns * vt)) - 1.0));
    return v * current / (1368.0 * c.cel_surface * 1e-4 * np * ns);
}

// Coating absorptivity at date t (single precision day count) drifting from a0 to a_lim, 99 % in t99 h.
double absorptivity(double t, float a0, float a_lim, int32_t t99)
{
    const double r = static_cast<double>(a0) / a_lim;
    const double k = -std::log(100.0 * (1.0 - r)) / t99;
    const double hours = (static_cast<double>(static_cast<float>(t)) - g_thex.th_date_init) * 24.0;
    return a_lim * (1.0 - (1.0 - r) * std::exp(k * hours));
}

// Environment quantities that do not depend on the body frame.
void check_environment(const run_case& c, int k, double t)
{
    const env_state_rec& e = g_env_state;
    const double* p = g_orb_state.orb_pos;
    const double* s = g_orb_state.sun_pos;
    const double rel[3] = {s[0] - p[0], s[1] - p[1], s[2] - p[2]};
    const double r = norm(p);
    const double d = norm(rel);
    const double big_d = norm(s);
    const double cos_sun_nadir = -(p[0] * rel[0] + p[1] * rel[1] + p[2] * rel[2]) / (r * d);
    const double rho = std::asin(earth_r / r);
    const int month = QDate(1950, 1, 1).addDays(static_cast<qint64>(std::floor(t))).month();
    const double cos_psi = (p[0] * s[0] + p[1] * s[1] + p[2] * s[2]) / (r * big_d);
    const double phase = std::pow(std::max(0.0, std::cos(0.9 * arccos(cos_psi))), 1.5);

    EXPECT_REL(e.env_earth_ang_radius, rho, 1e-12, "Earth angular radius");
    EXPECT_REL(e.env_cos_sun_nadir, cos_sun_nadir, 1e-12, "Sun-nadir cosine");
    EXPECT_EQ(e.env_eclipse != 0, std::cos(rho) < cos_sun_nadir) << c.name << ", step " << k;
    EXPECT_REL(e.env_solar_flux, flux_at(d), 1e-4, "solar flux (single)");
    EXPECT_EQ(e.env_albedo_current, g_env.env_albedo_month[month - 1]) << c.name << ", step " << k;
    EXPECT_REL(e.env_albedo_flux, flux_at(big_d) * g_env.env_albedo_month[month - 1] * phase, 1e-4, "albedo flux");
    EXPECT_EQ(e.env_ir_flux, g_env.env_ir_month[month - 1]) << c.name << ", step " << k;
    // The body-frame directions are unit vectors at the angle found above.
    const double sun_b[3] = {e.env_sun_h * std::cos(e.env_sun_az), e.env_sun_h * std::sin(e.env_sun_az), e.env_sun_z};
    const double nadir_b[3] = {e.env_earth_h * std::cos(e.env_earth_az), e.env_earth_h * std::sin(e.env_earth_az),
                               e.env_earth_z};
    EXPECT_REL(norm(sun_b), 1.0, 1e-12, "Sun direction norm");
    EXPECT_REL(sun_b[0] * nadir_b[0] + sun_b[1] * nadir_b[1] + sun_b[2] * nadir_b[2], cos_sun_nadir, 1e-9,
               "Sun-nadir cosine in body axes");
}

// Array power of every panel, face or sector from the node temperatures before the step.
void check_array(const run_case& c, int k, const pow_state_rec& before)
{
    const pow_state_rec& st = g_pow_state;
    const cel_rec& cel = g_cel;
    const double cells_area = cel.cel_nb_parallel * cel.cel_nb_series * cel.cel_surface * 1e-4;  // [m2]
    const double panel_area = static_cast<float>(cells_area);  // [m2] an external panel's area is a single
    double total = 0.0;
    if (c.config == 0) {
        const double eff = static_cast<float>(efficiency(before.th_node_temp[0], before));
        const double p = fluxes(st.pan_ext_angle, pi_).cells * eff * panel_area;
        EXPECT_REL(st.pow_cell_eff[0], eff, 1e-12, "panel efficiency");
        EXPECT_REL(st.pow_panel_power[0], p, 1e-9, "panel power");
        total = 2.0 * p;
    } else {
        const bool cylinder = c.config == 1;
        const int n = cylinder ? 36 : 4;
        for (int i = 0; i < n; ++i) {
            const double theta = cylinder ? 0.0 : g_pan_geometry.pan_face_elevation[i];
            const double phi = cylinder ? (10 * i + 5) * deg : g_pan_geometry.pan_face_azimuth[i];
            const double area = cylinder ? g_pan_geometry.pan_body_width * 10.0 * deg : cells_area;
            const double eff = static_cast<float>(efficiency(before.th_node_temp[i], before));
            const double p = fluxes(theta, phi).cells * eff * area;
            EXPECT_REL(st.pow_cell_eff[i], eff, 1e-12, "face efficiency");
            EXPECT_REL(st.pow_panel_power[i], p, 1e-9, "face power");
            total += p;
        }
    }
    EXPECT_REL(st.pow_array_power, total, 1e-9, "array power");
}

// State of charge and power balance of the energy management.
void check_management(const run_case& c, int k, const pow_state_rec& before)
{
    const pow_state_rec& st = g_pow_state;
    const gst_rec& gst = g_gst;
    const bat_rec& bat = g_bat;
    const double cnom = bat.bat_capacity_nom;
    const int ecl = g_env_state.env_eclipse != 0 ? 1 : 0;
    const double demand = gst.gst_power_demand[ecl];
    const double pa = gst.gst_eff_gs_cu / 100.0 * st.pow_array_power;
    EXPECT_REL(st.pow_diss_gs_cu, (1.0 - gst.gst_eff_gs_cu / 100.0) * st.pow_array_power, 1e-12, "array loss");
    // The previous step's current moves the state of charge in the direction it flowed then: a
    // discharge (the battery gave power) through the usable-capacity factors at that current and the
    // battery temperature, a charge through the recharge coefficient.
    double moved = 0.0;
    if (before.bat_power > 0.0) {
        const double i = before.bat_cell_current / cnom;
        const double f_i = i <= 0.1 ? bat.bat_cmax_ratio
                                    : std::min<double>(bat.bat_cmax_ratio, 1.0 - (1.0 - bat.bat_c10_ratio) * std::log10(i));
        const double cmin = bat.bat_cmin_pct / 100.0;
        const double kt = std::log(1000.0 * (1.0 - cmin)) / (bat.bat_temp_999 - bat.bat_temp_min);
        const double f_t = cmin + (1.0 - cmin) * (1.0 - std::exp(-kt * (before.th_temp_internal - bat.bat_temp_min)));
        moved = -step_s * before.bat_cell_current / (f_i * f_t * 3600.0 * cnom);
    } else {
        moved = step_s * before.bat_cell_current / (gst.bat_recharge_coef * 3600.0 * cnom);
    }
    // A full battery holds 1 through a surplus (its trickle current counts as a charge); a discharge is
    // counted before the battery can be full again.
    const double soc = std::clamp(before.bat_soc + moved, 0.0, 1.0);
    if (pa >= demand) {
        EXPECT_REL(st.bat_soc, soc, 1e-12, "state of charge, charging");
        EXPECT_LE(st.bat_power, 0.0) << c.name << ", step " << k;
    } else {
        EXPECT_REL(st.bat_soc, soc, 1e-12, "state of charge, discharging");
        EXPECT_GE(st.bat_power, 0.0) << c.name << ", step " << k;
    }
    const double signed_bat = st.bat_power > 0.0 ? gst.gst_eff_bat_cu / 100.0 * st.bat_power : st.bat_power;
    const double excess = pa + signed_bat - demand;
    EXPECT_REL(st.pow_excess_power, excess, 1e-9, "excess power");
    const double useful = excess < 0.0 ? demand + excess : demand;
    EXPECT_REL(st.pow_useful_power, useful, 1e-9, "useful power");
    const double diss = st.pow_diss_bat_cu + st.pow_diss_bat_charge + st.pow_diss_gs_cu +
                        gst.gst_power_dissip_pct[ecl] / 100.0 * useful + std::max(0.0, excess);
    EXPECT_REL(st.pow_diss_total, diss, 1e-9, "dissipated power");
}

// Nine-node model of the external-panel configuration over one step of 60 one-second sub-steps.
void expect_ext_thermal(const run_case& c, int k, double t, const pow_state_rec& before)
{
    const thex_rec& p = g_thex;
    const double angle = g_pow_state.pan_ext_angle;
    // Surfaces: panel front and back at azimuth pi, faces +X, +Y, -X, -Y, +Z, -Z.
    const double elev[8] = {angle, angle + pi_, 0.0, 0.0, 0.0, 0.0, pi_ / 2.0, -pi_ / 2.0};
    const double azim[8] = {pi_, pi_, 0.0, pi_ / 2.0, pi_, 3.0 * pi_ / 2.0, 0.0, 0.0};
    double q[8];  // [W/m2] absorbed Sun and infrared of each surface
    for (int s = 0; s < 8; ++s) {
        const surface_flux f = fluxes(elev[s], azim[s]);
        q[s] = absorptivity(t, p.thex_alpha_init[s], p.thex_alpha_lim[s], p.thex_t99[s]) * f.absorbed +
               p.thex_epsilon[s] * f.ir;
    }
    const double elec = g_pow_state.pow_panel_power[0] / p.thex_panel_area;  // [W/m2] leaves as work
    double T[9];
    std::copy(before.th_node_temp, before.th_node_temp + 9, T);
    for (int sub = 0; sub < 60; ++sub) {
        double next[9];
        const double eps_panel = p.thex_epsilon[0] + p.thex_epsilon[1];
        next[0] = T[0] + (q[0] + q[1] - eps_panel * sigma * std::pow(T[0], 4) - elec) /
                             (static_cast<double>(p.thex_mass[0]) * p.thex_cspec[0]);
        double to_faces = 0.0;  // [W/m2] summed over the six faces, from the inside node
        for (int i = 2; i <= 7; ++i) {
            const double link = p.thex_cond[i - 2] * (T[8] - T[i]) +
                                p.thex_rad[i - 2] * sigma * (std::pow(T[8], 4) - std::pow(T[i], 4));
            next[i] = T[i] + (q[i] - p.thex_epsilon[i] * sigma * std::pow(T[i], 4) + link) /
                                 (static_cast<double>(p.thex_mass[i]) * p.thex_cspec[i]);
            to_faces += link;
        }
        next[8] = T[8] + (g_pow_state.pow_diss_total - p.thex_body_face_area * to_faces) /
                             (static_cast<double>(p.thex_mass[8]) * p.thex_cspec[8]);
        for (int i = 0; i <= 8; ++i)
            T[i] = i == 1 ? T[1] : next[i];
    }
    for (int i = 0; i <= 8; ++i) {
        if (i != 1) {
            EXPECT_REL(g_pow_state.th_node_temp[i], T[i], 1e-9, "node temperature " + std::to_string(i));
        }
    }
    EXPECT_REL(g_pow_state.th_temp_internal, T[8] - 273.15, 1e-9, "inside temperature");
}

// Body-mounted models: cylinder (36 sectors coupled around the ring, ends 36, 37, inside 38) or square
// prism (faces 0..3, ends 8, 9, inside 10), one-second sub-steps for a 60 s step.
void expect_body_thermal(const run_case& c, int k, double t, const pow_state_rec& before)
{
    const thbd_rec& p = g_thbd;
    const pan_geometry_rec& g = g_pan_geometry;
    const bool cylinder = c.config == 1;
    const int n = cylinder ? 36 : 4;
    const int up = cylinder ? 36 : 8;
    const int low = up + 1;
    const int in = up + 2;
    const double a_lat = cylinder ? g.pan_body_width * 10.0 * deg : g.pan_body_width * g.pan_body_height;
    const double a_end = cylinder ? pi_ * g.pan_body_width * g.pan_body_width / 4.0 : g.pan_body_width * g.pan_body_width;
    double alpha[3];
    for (int grp = 0; grp < 3; ++grp)
        alpha[grp] = absorptivity(t, p.thbd_alpha_init[grp], p.thbd_alpha_lim[grp], p.thbd_t99[grp]);

    std::vector<int> group(in + 1, -1);  // outer group of each node, -1 none
    std::vector<double> q(in + 1, 0.0);  // [W/m2] absorbed Sun and infrared
    for (int i = 0; i < n; ++i) {
        group[i] = 0;
        const surface_flux f = cylinder ? fluxes(0.0, (10 * i + 5) * deg) : fluxes(g.pan_face_elevation[i], g.pan_face_azimuth[i]);
        q[i] = alpha[0] * f.absorbed + p.thbd_epsilon[0] * f.ir;
    }
    group[up] = 1;
    group[low] = 2;
    const surface_flux fu = fluxes(pi_ / 2.0, 0.0);
    const surface_flux fl = fluxes(-pi_ / 2.0, 0.0);
    q[up] = alpha[1] * fu.absorbed + p.thbd_epsilon[1] * fu.ir;
    q[low] = alpha[2] * fl.absorbed + p.thbd_epsilon[2] * fl.ir;

    std::vector<double> T(before.th_node_temp, before.th_node_temp + in + 1);
    const double ring = cylinder ? p.thbd_cond_cyl / a_lat : 0.0;  // [W/(m2 K)] sector to neighbour
    for (int sub = 0; sub < 60; ++sub) {
        std::vector<double> next = T;
        double inside = g_pow_state.pow_diss_total;  // [W]
        for (int i = 0; i <= low; ++i) {
            const int grp = group[i];
            if (grp < 0)
                continue;
            const double link = p.thbd_cond[grp] * (T[in] - T[i]) +
                                p.thbd_rad[grp] * sigma * (std::pow(T[in], 4) - std::pow(T[i], 4));
            double heat = q[i] - p.thbd_epsilon[grp] * sigma * std::pow(T[i], 4) + link;
            if (cylinder && grp == 0)
                heat += ring * (T[(i + 35) % 36] + T[(i + 1) % 36] - 2.0 * T[i]);
            next[i] = T[i] + heat / (static_cast<double>(p.thbd_mass[grp]) * p.thbd_cspec[grp]);
            inside -= (grp == 0 ? a_lat : a_end) * link;
        }
        next[in] = T[in] + inside / (static_cast<double>(p.thbd_int_mass) * p.thbd_int_cspec);
        T = next;
    }
    for (int i = 0; i <= in; ++i) {
        if (group[i] >= 0 || i == in) {
            EXPECT_REL(g_pow_state.th_node_temp[i], T[i], 1e-9, "node temperature " + std::to_string(i));
        }
    }
    EXPECT_REL(g_pow_state.th_temp_internal, cylinder ? T[in] - 273.15 : 20.0, 1e-9, "inside temperature");
}

}  // namespace

TEST(PowerRegression, ThreeDaysAt60sAgainstIndependentEquations)
{
    const run_case cases[] = {
        {"external, unregulated", 0, false, false},  {"external, regulated, tilted", 0, true, true},
        {"cylinder, unregulated", 1, false, false},  {"cylinder, regulated, tilted", 1, true, true},
        {"prism, unregulated", 2, false, false},     {"prism, regulated, tilted", 2, true, true},
    };
    // Start, within the first orbits (sunlit and shadowed), and later in the runs.
    const int checked[] = {0, 1, 20, 45, 60, 75, 700, 1500, 2890, 3600, 4319};
    for (const run_case& c : cases) {
        ASSERT_TRUE(set_up(c)) << c.name;
        const double start = g_sim_control.sim_date_start;
        int lit = 0;
        int shadow = 0;
        for (int32_t k = 0; k < steps_3_days; ++k) {
            const double t = start + k * 60.0 / 86400.0;
            g_sim_control.sim_date_current = t;
            const pow_state_rec before = g_pow_state;
            run_pow_step();
            if (std::find(std::begin(checked), std::end(checked), k) == std::end(checked))
                continue;
            (g_env_state.env_eclipse != 0 ? shadow : lit) += 1;
            check_environment(c, k, t);
            check_array(c, k, before);
            check_management(c, k, before);
            if (c.config == 0)
                expect_ext_thermal(c, k, t, before);
            else
                expect_body_thermal(c, k, t, before);
        }
        EXPECT_GT(lit, 0) << c.name;
        EXPECT_GT(shadow, 0) << c.name;
    }
}
