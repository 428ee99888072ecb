// Thermal node models: coating ageing law, external-panel nodes, cylinder and prism nodes.
// Fluxes are given to the node kernels directly, so every expected value is a heat balance done
// by hand (shown beside each case).

#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "power/power.h"
#include "power/power_env.h"
#include "power/power_records.h"
#include "power/power_thermal_body.h"
#include "power/power_thermal_ext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double sigma = 5.67e-08;  // W/(m2 K4)

// Start from the defaults with every heat path of the external model switched off.
void isolate_ext_model()
{
    set_model_defaults();
    thex_rec& p = g_thex;
    for (int k = 0; k < 8; ++k) {
        p.thex_epsilon[k] = 0.0f;
    }
    for (int k = 0; k < 6; ++k) {
        p.thex_cond[k] = 0.0f;
        p.thex_rad[k] = 0.0f;
    }
    g_pow_state.pow_panel_power[0] = 0.0;
    g_pow_state.pow_diss_total = 0.0;
    for (int k = 0; k < 39; ++k) {
        g_pow_state.th_node_temp[k] = 250.0 + k;
    }
}

void isolate_body_model(int16_t shape)
{
    set_model_defaults();
    thbd_rec& p = g_thbd;
    for (int g = 0; g < 3; ++g) {
        p.thbd_epsilon[g] = 0.0f;
        p.thbd_cond[g] = 0.0f;
        p.thbd_rad[g] = 0.0f;
    }
    p.thbd_cond_cyl = 0.0f;
    g_pan_geometry.pan_external = 0;
    g_pan_geometry.pan_body_shape = shape;
    g_pan_geometry.pan_body_face_count = shape == 1 ? 6 : 4;
    g_pow_state.pow_diss_total = 0.0;
    for (int k = 0; k < 39; ++k) {
        g_pow_state.th_node_temp[k] = 280.0;
    }
}

// Sun of 1000 W/m2 along the unit vector u (body axes), no albedo, no Earth infrared; the orbit state
// of the start date serves the view factor (which then multiplies zero fluxes).
void set_sun(double ux, double uy, double uz)
{
    update_pow_environment(g_sim_control.sim_date_start);
    env_state_rec& e = g_env_state;
    e.env_eclipse = 0;
    e.env_solar_flux = 1000.0f;
    e.env_albedo_flux = 0.0;
    e.env_ir_flux = 0.0;
    e.env_sun_z = uz;
    e.env_sun_h = std::sqrt(1.0 - uz * uz);
    e.env_sun_az = std::atan2(uy, ux);
}

const double zero8[8] = {};
const double one_alpha[8] = {1, 1, 1, 1, 1, 1, 1, 1};
const double zero38[38] = {};
const double zero10[10] = {};

}  // namespace

TEST(ThermalAgeing, LawTable)
{
    set_model_defaults();  // th_date_init = 17897 (1 January 1999)
    struct Case {
        float t;
        float a0, a_lim;
        int32_t t99;
        double expected;
        double tol;
        const char* why;
    };
    const Case cases[] = {
        {17897.0f, 0.75f, 0.77f, 20000, 0.75f, 1e-12, "at the start date the initial value"},
        // 24000 h = 1000 days: 99 % of the limit, 0.99 x 0.77
        {18897.0f, 0.3f, 0.5f, 24000, 0.99 * 0.5, 1e-12, "t99 later: 99 % of the limit"},
        // 100 years later the drift is complete (exp(-ln(250) x 36.5) ~ 1e-88)
        {54422.0f, 0.3f, 0.5f, 24000, 0.5, 1e-12, "long after: the limit"},
        // a0 = 0.995 a_lim: k = ln(2) / t99, a = a_lim (1 - 0.005 x 2) = 0.99 a_lim, still falling
        {18897.0f, 0.995f * 0.4f, 0.4f, 24000, 0.99 * 0.4, 1e-7, "above 99 % the law falls through 99 %"},
        // degenerate parameters keep the initial absorptivity
        {18897.0f, 0.3f, 0.0f, 24000, 0.3f, 0.0, "zero limit"},
        {18897.0f, 0.5f, 0.5f, 24000, 0.5f, 0.0, "initial = limit"},
        {18897.0f, 0.6f, 0.5f, 24000, 0.6f, 0.0, "initial above the limit"},
        {18897.0f, 0.3f, 0.5f, 0, 0.3f, 0.0, "zero time to 99 %"},
        // values the law still evaluates follow it, however odd:
        // t99 = -24000 h, 24000 h later: exp(k x 24000) = 100 (1 - 0.6) = 40, a = 0.5 (1 - 0.4 x 40) = -7.5
        {18897.0f, 0.3f, 0.5f, -24000, -7.5, 1e-5, "negative time to 99 %"},
        // r = 0.3 / -0.5 = -0.6: exp(k x 24000) = 1 / 160, a = -0.5 (1 - 1.6 / 160) = -0.495
        {18897.0f, 0.3f, -0.5f, 24000, -0.495, 1e-6, "negative limit"},
    };
    for (const Case& c : cases) {
        const double a = compute_th_absorptivity_aging(c.t, c.a0, c.a_lim, c.t99);
        EXPECT_NEAR(a, c.expected, c.tol) << c.why;
    }
}

TEST(ThermalExt, NoInputNoCouplingKeepsTemperatures)
{
    isolate_ext_model();
    double before[39];
    std::copy(std::begin(g_pow_state.th_node_temp), std::end(g_pow_state.th_node_temp), before);
    step_th_ext_nodes(one_alpha, zero8, zero8, 600);
    for (int k = 0; k < 39; ++k) {
        EXPECT_EQ(g_pow_state.th_node_temp[k], before[k]) << "node " << k;
    }
    EXPECT_DOUBLE_EQ(g_pow_state.th_temp_internal, 258.0 - 273.15);
}

TEST(ThermalExt, SubStepsAndZeroStep)
{
    // Inside node alone with 320 W dissipated: 320 / (40 kg x 800 J/(kg K)) = 0.01 K/s.
    const struct {
        int32_t dt;
        double rise;
    } cases[] = {{120, 1.2}, {1, 0.01}, {0, 0.0}, {-5, 0.0}};
    for (const auto& c : cases) {
        isolate_ext_model();
        g_pow_state.pow_diss_total = 320.0;
        g_pow_state.th_node_temp[8] = 300.0;
        g_pow_state.th_temp_internal = -99.0;
        step_th_ext_nodes(one_alpha, zero8, zero8, c.dt);
        EXPECT_NEAR(g_pow_state.th_node_temp[8], 300.0 + c.rise, 1e-9) << "dt " << c.dt;
        EXPECT_NEAR(g_pow_state.th_temp_internal, 300.0 + c.rise - 273.15, 1e-9) << "dt " << c.dt;
    }
}

TEST(ThermalExt, CoupledFaceAndInsideConvergeConservingEnergy)
{
    // Face +X (node 2, 2 m2 x 10 kg/m2 x 800 J/(kg K) = 16000 J/K) and the inside (40 kg x 800 = 32000 J/K),
    // 300 K and 250 K: common temperature (16000 x 300 + 32000 x 250) / 48000 = 266.667 K.
    const struct {
        float cond, rad;
    } couplings[] = {{2.0f, 0.0f}, {0.0f, 0.5f}, {1.0f, 0.2f}};
    for (const auto& c : couplings) {
        isolate_ext_model();
        g_thex.thex_body_face_area = 2.0f;
        g_thex.thex_cond[0] = c.cond;
        g_thex.thex_rad[0] = c.rad;
        double* t = g_pow_state.th_node_temp;
        t[2] = 300.0;
        t[8] = 250.0;
        const double energy0 = 16000.0 * t[2] + 32000.0 * t[8];
        for (int i = 0; i < 200; ++i) {
            step_th_ext_nodes(one_alpha, zero8, zero8, 600);
            EXPECT_NEAR(16000.0 * t[2] + 32000.0 * t[8], energy0, 1e-6 * energy0);
        }
        EXPECT_NEAR(t[2], 800.0 / 3.0, 1e-4) << c.cond << " " << c.rad;
        EXPECT_NEAR(t[8], 800.0 / 3.0, 1e-4) << c.cond << " " << c.rad;
        EXPECT_EQ(t[3], 253.0);  // an uncoupled face is untouched
    }
}

TEST(ThermalExt, PanelSettlesAtRadiativeBalance)
{
    // Panel node: absorbed = (eps0 + eps1) sigma T^4 at equilibrium (panel heat capacity 16000 J/(m2 K)).
    struct Case {
        double s0, s1, ir, power;
        double expected;
        const char* how;
    };
    const Case cases[] = {
        // 1368 x 0.75 = 1026 W/m2 = 1.61 sigma T^4 -> T = 325.600 K
        {1368.0, 0.0, 0.0, 0.0, 325.6001576, "Sun on the cells only"},
        // 0.76 x 237 + 1368 x 0.75 + 400 x 0.16 + 0.85 x 237 - 30 W / 0.5 m2 = 1411.57 W/m2 -> 352.633 K
        {1368.0, 400.0, 237.0, 30.0, 352.6333405, "Sun, albedo on the back, infrared, electrical output"},
    };
    for (const Case& c : cases) {
        isolate_ext_model();
        g_thex.thex_epsilon[0] = 0.76f;
        g_thex.thex_epsilon[1] = 0.85f;
        g_thex.thex_panel_area = 0.5f;
        g_pow_state.pow_panel_power[0] = c.power;
        const double alpha[8] = {0.75, 0.16, 0, 0, 0, 0, 0, 0};
        const double solar[8] = {c.s0, c.s1, 0, 0, 0, 0, 0, 0};
        const double ir[8] = {c.ir, c.ir, 0, 0, 0, 0, 0, 0};
        g_pow_state.th_node_temp[0] = 250.0;
        step_th_ext_nodes(alpha, solar, ir, 40000);
        EXPECT_NEAR(g_pow_state.th_node_temp[0], c.expected, 1e-4) << c.how;
        EXPECT_DOUBLE_EQ(g_pow_state.th_node_temp[1], 251.0) << "node 1 is not a node";
    }
}

TEST(ThermalExt, FaceSettlesAgainstFixedInside)
{
    // Face +Z (node 6) under 1368 W/m2 with alpha 0.3, eps 0.75, cond 0.01, rad 0.005, inside held at
    // 293.15 K (huge mass): 0.3 x 1368 + 0.01 (293.15 - T) + 0.005 sigma (293.15^4 - T^4) = 0.75 sigma T^4,
    // solved by bisection: T = 313.2700 K.
    isolate_ext_model();
    g_thex.thex_epsilon[6] = 0.75f;
    g_thex.thex_cond[4] = 0.01f;
    g_thex.thex_rad[4] = 0.005f;
    g_thex.thex_mass[8] = 1e12f;
    g_pow_state.th_node_temp[8] = 293.15;
    g_pow_state.th_node_temp[6] = 200.0;
    double alpha[8] = {};
    double solar[8] = {};
    alpha[6] = 0.3;
    solar[6] = 1368.0;
    step_th_ext_nodes(alpha, solar, zero8, 60000);
    EXPECT_NEAR(g_pow_state.th_node_temp[6], 313.2700336, 1e-4);
    EXPECT_NEAR(g_pow_state.th_node_temp[8], 293.15, 1e-6);
}

TEST(ThermalExt, DegenerateParametersLeaveFiniteTemperatures)
{
    // Zero heat capacities and a zero panel area: the nodes keep their temperatures, nothing undefined.
    isolate_ext_model();
    for (int k = 0; k < 9; ++k) {
        g_thex.thex_mass[k] = 0.0f;
    }
    g_thex.thex_panel_area = 0.0f;
    g_thex.thex_epsilon[0] = 0.8f;
    g_thex.thex_cond[0] = 1.0f;
    g_pow_state.pow_diss_total = 100.0;
    double before[39];
    std::copy(std::begin(g_pow_state.th_node_temp), std::end(g_pow_state.th_node_temp), before);
    const double solar[8] = {1368, 100, 1368, 0, 0, 0, 0, 0};
    step_th_ext_nodes(one_alpha, solar, zero8, 120);
    for (int k = 0; k < 39; ++k) {
        EXPECT_EQ(g_pow_state.th_node_temp[k], before[k]) << "node " << k;
    }
    EXPECT_TRUE(std::isfinite(g_pow_state.th_temp_internal));
}

TEST(ThermalBody, Areas)
{
    struct Case {
        int16_t shape, faces;
        float width, height;
        double lateral, end;
        const char* how;
    };
    const Case cases[] = {
        {0, 4, 1.0f, 2.0f, 2.0, 1.0, "square prism 1 m x 2 m"},
        {1, 6, 1.0f, 2.0f, 2.0, 2.598076211353316, "hexagon of side 1 m: 6 / 4 / tan(30 deg)"},
        {2, 4, 0.4f, 0.8f, 0.4 * 3.14159265358979 / 18.0, 3.14159265358979 * 0.16 / 4.0, "cylinder of 0.4 m"},
        {3, 4, 1.0f, 2.0f, 0.0, 0.0, "unknown shape"},
    };
    for (const Case& c : cases) {
        set_model_defaults();
        g_pan_geometry.pan_body_shape = c.shape;
        g_pan_geometry.pan_body_face_count = c.faces;
        g_pan_geometry.pan_body_width = c.width;
        g_pan_geometry.pan_body_height = c.height;
        double a_l = -1.0;
        double a_e = -1.0;
        compute_th_body_areas(a_l, a_e);
        EXPECT_NEAR(a_l, c.lateral, 1e-7) << c.how;  // widths are singles
        EXPECT_NEAR(a_e, c.end, 1e-7) << c.how;
    }
}

TEST(ThermalBody, CylinderSubSteps)
{
    // Inside node alone, 320 W into 40 kg x 800 J/(kg K): 0.01 K per simulated second.
    struct Case {
        int32_t dt, length, count;
    };
    const Case cases[] = {{120, 1, 120}, {300, 1, 300}, {301, 1, 301}, {600, 2, 300},
                          {1000, 3, 333}, {3600, 12, 300}, {0, 1, 0}};
    for (const Case& c : cases) {
        int32_t length = -1;
        int32_t count = -1;
        compute_th_cylinder_substeps(c.dt, length, count);
        EXPECT_EQ(length, c.length) << c.dt;
        EXPECT_EQ(count, c.count) << c.dt;

        isolate_body_model(2);
        g_pow_state.pow_diss_total = 320.0;
        step_th_cylinder_nodes(one_alpha, zero38, zero38, c.dt);
        const double rise = 0.01 * c.length * c.count;
        EXPECT_NEAR(g_pow_state.th_node_temp[th_cyl_inside], 280.0 + rise, 1e-9) << c.dt;
        EXPECT_NEAR(g_pow_state.th_temp_internal, 280.0 + rise - 273.15, 1e-9) << c.dt;
    }
}

TEST(ThermalBody, CylinderRingIsClosed)
{
    // Sector 0 at 380 K, the others at 280 K, ring conductance 0.125 W/K, sector area 0.5 m x 10 deg in rad
    // = 0.0872665 m2, 1 kg x 100 J/(kg K): after 1 s sectors 35 and 1 gain 100 x 0.125 / 0.0872665 / 100
    // = 1.4323945 K (values chosen exact in single precision).
    isolate_body_model(2);
    g_thbd.thbd_cond_cyl = 0.125f;
    g_thbd.thbd_mass[0] = 1.0f;
    g_thbd.thbd_cspec[0] = 100.0f;
    g_pan_geometry.pan_body_width = 0.5f;
    double* t = g_pow_state.th_node_temp;
    t[0] = 380.0;
    step_th_cylinder_nodes(one_alpha, zero38, zero38, 1);
    const double gain = 1.432394487827058;
    EXPECT_NEAR(t[35], 280.0 + gain, 1e-9);
    EXPECT_NEAR(t[1], 280.0 + gain, 1e-9);
    EXPECT_NEAR(t[0], 380.0 - 2.0 * gain, 1e-9);
    EXPECT_EQ(t[2], 280.0);
    EXPECT_EQ(t[34], 280.0);
    double sum = 0.0;
    for (int i = 0; i < 36; ++i) {
        sum += t[i];
    }
    EXPECT_NEAR(sum, 36 * 280.0 + 100.0, 1e-9);  // ring conduction conserves energy
}

TEST(ThermalBody, PrismInsideAndBatteryTemperature)
{
    // Inside node alone: 320 W into 40 kg x 800 J/(kg K) = 0.01 K/s over 120 one-second sub-steps;
    // the battery is taken at 20 degC whatever the inside temperature.
    for (int16_t shape : {int16_t(0), int16_t(1)}) {
        isolate_body_model(shape);
        g_pow_state.pow_diss_total = 320.0;
        g_pow_state.th_node_temp[11] = 123.0;
        step_th_faces_nodes(one_alpha, zero10, zero10, g_pan_geometry.pan_body_face_count, 120);
        EXPECT_NEAR(g_pow_state.th_node_temp[th_prism_inside], 281.2, 1e-9);
        EXPECT_EQ(g_pow_state.th_temp_internal, 20.0);
        EXPECT_EQ(g_pow_state.th_node_temp[11], 123.0);
    }
}

TEST(ThermalBody, PrismFaceSettlesAtRadiativeBalance)
{
    // Lateral face with alpha 0.75, eps 0.76 under 1368 W/m2, no coupling: 1026 = 0.76 sigma T^4 ->
    // T = (1026 / (0.76 x 5.67e-8))^(1/4) = 392.8147 K; the other faces see nothing and stay at 280 K.
    isolate_body_model(0);
    g_thbd.thbd_epsilon[0] = 0.76f;
    g_thbd.thbd_mass[0] = 1.0f;
    double solar[10] = {};
    solar[0] = 1368.0;
    const double alpha[3] = {0.75, 0, 0};
    step_th_faces_nodes(alpha, solar, zero10, 4, 40000);
    const double expected = std::pow(1026.0 / (static_cast<double>(0.76f) * sigma), 0.25);
    EXPECT_NEAR(expected, 392.8147, 1e-3);
    EXPECT_NEAR(g_pow_state.th_node_temp[0], expected, 1e-6);
}

TEST(ThermalBody, DegenerateParametersLeaveFiniteTemperatures)
{
    // Zero width (cylinder areas 0), zero masses and heat capacities: no node takes an undefined value.
    for (int16_t shape : {int16_t(0), int16_t(1), int16_t(2)}) {
        isolate_body_model(shape);
        g_pan_geometry.pan_body_width = 0.0f;
        g_thbd.thbd_cond_cyl = 0.001f;
        for (int g = 0; g < 3; ++g) {
            g_thbd.thbd_mass[g] = 0.0f;
            g_thbd.thbd_epsilon[g] = 0.8f;
            g_thbd.thbd_cond[g] = 0.01f;
        }
        g_thbd.thbd_int_mass = 0.0f;
        g_pow_state.pow_diss_total = 50.0;
        double solar[38] = {};
        solar[0] = 1368.0;
        if (shape == 2) {
            step_th_cylinder_nodes(one_alpha, solar, zero38, 120);
        } else {
            step_th_faces_nodes(one_alpha, solar, zero38, g_pan_geometry.pan_body_face_count, 120);
        }
        for (int k = 0; k < 39; ++k) {
            EXPECT_TRUE(std::isfinite(g_pow_state.th_node_temp[k])) << "shape " << shape << " node " << k;
        }
        EXPECT_TRUE(std::isfinite(g_pow_state.th_temp_internal));
    }
}

namespace {

// One outer group's terms as one node's balance writes them, per m2:
// Q = (eps E + alpha S - eps sigma T^4) + (cond (Tint - T) + rad sigma (Tint^4 - T^4)), rate = Q dt / (m c).
struct group_terms {
    double emission, cond, rad, scale;
    explicit group_terms(int g, int32_t substep)
    {
        const thbd_rec& p = g_thbd;
        emission = p.thbd_epsilon[g] * sigma;
        cond = p.thbd_cond[g];
        rad = p.thbd_rad[g] * sigma;
        scale = 1.0 / (static_cast<double>(p.thbd_cspec[g]) * p.thbd_mass[g]) * substep;
    }
    double absorbed(int g, double solar, double ir, double alpha) const
    {
        return static_cast<double>(g_thbd.thbd_epsilon[g]) * ir + solar * alpha;
    }
    double link(double t, double tint, double tint4) const
    {
        const double t4 = (t * t) * (t * t);
        return (tint - t) * cond + rad * (tint4 - t4);
    }
    double balance(double q, double t, double link_in) const
    {
        const double t4 = (t * t) * (t * t);
        return (q - emission * t4) + link_in;
    }
};

// The cylinder's dt, one node at a time: sectors in ring order, the inside node's sum of the sectors'
// links in four partial sums by sector number modulo 4, added as (s0 + s1) + (s2 + s3).
void cylinder_node_by_node(const double alpha[3], const double solar[38], const double ir[38], int32_t dt,
                           double t[39])
{
    const double width = g_pan_geometry.pan_body_width;
    const double a_l = width * 0.17453292519943278;
    const double a_e = 3.14159265358979 * width * width / 4.0;
    const int32_t n = dt > 300 ? dt / 300 : 1;
    const int32_t count = dt / n;
    const group_terms g[3] = {group_terms(0, n), group_terms(1, n), group_terms(2, n)};
    const double ring = g_thbd.thbd_cond_cyl / a_l;
    const double int_scale = 1.0 / (static_cast<double>(g_thbd.thbd_int_cspec) * g_thbd.thbd_int_mass) * n;
    double q[38];
    for (int i = 0; i < 38; ++i) {
        const int grp = i < 36 ? 0 : i - 35;
        q[i] = g[grp].absorbed(grp, solar[i], ir[i], alpha[grp]);
    }
    for (int32_t s = 0; s < count; ++s) {
        const double tint = t[38];
        const double tint4 = (tint * tint) * (tint * tint);
        double rate[39];
        double sum[4] = {0.0, 0.0, 0.0, 0.0};
        for (int i = 0; i < 36; ++i) {
            const double link = g[0].link(t[i], tint, tint4);
            const double ring_term = (2.0 * t[i] - t[(i + 35) % 36]) - t[(i + 1) % 36];
            rate[i] = (g[0].balance(q[i], t[i], link) - ring_term * ring) * g[0].scale;
            sum[i % 4] += link;
        }
        const double link36 = g[1].link(t[36], tint, tint4);
        const double link37 = g[2].link(t[37], tint, tint4);
        rate[36] = g[1].balance(q[36], t[36], link36) * g[1].scale;
        rate[37] = g[2].balance(q[37], t[37], link37) * g[2].scale;
        rate[38] = (g_pow_state.pow_diss_total - a_l * ((sum[0] + sum[1]) + (sum[2] + sum[3])) -
                    a_e * (link37 + link36)) * int_scale;
        for (int k = 0; k < 39; ++k) {
            t[k] += rate[k];
        }
    }
}

// The prism's dt one-second sub-steps, one node at a time: the faces' links summed in face order.
void prism_node_by_node(const double alpha[3], const double solar[10], const double ir[10], int faces, int32_t dt,
                        double t[11])
{
    double a_l = 0.0;
    double a_e = 0.0;
    compute_th_body_areas(a_l, a_e);
    const group_terms g[3] = {group_terms(0, 1), group_terms(1, 1), group_terms(2, 1)};
    const double int_scale = 1.0 / (static_cast<double>(g_thbd.thbd_int_cspec) * g_thbd.thbd_int_mass);
    for (int32_t s = 0; s < dt; ++s) {
        const double tint = t[10];
        const double tint4 = (tint * tint) * (tint * tint);
        double rate[11] = {};
        double sum = 0.0;
        for (int i = 0; i < faces; ++i) {
            const double link = g[0].link(t[i], tint, tint4);
            rate[i] = g[0].balance(g[0].absorbed(0, solar[i], ir[i], alpha[0]), t[i], link) * g[0].scale;
            sum += link;
        }
        const double link8 = g[1].link(t[8], tint, tint4);
        const double link9 = g[2].link(t[9], tint, tint4);
        rate[8] = g[1].balance(g[1].absorbed(1, solar[8], ir[8], alpha[1]), t[8], link8) * g[1].scale;
        rate[9] = g[2].balance(g[2].absorbed(2, solar[9], ir[9], alpha[2]), t[9], link9) * g[2].scale;
        rate[10] = (g_pow_state.pow_diss_total + (-a_l * sum - a_e * (link9 + link8))) * int_scale;
        for (int k = 0; k < 11; ++k) {
            t[k] += rate[k];
        }
    }
}

}  // namespace

TEST(ThermalBody, NodesSideBySideGiveTheNodeByNodeBits)
{
    // The sub-steps update several nodes side by side; every temperature must be the one the node's
    // own balance gives, to the last bit. Start-up values for each body, with strong couplings to a
    // light inside node typed in the thermal tab (a last-bit difference in the inside node's sum then
    // changes its temperature now and then, about once in a thousand sub-steps); a day of power steps,
    // each thermal call beside the node-by-node arithmetic above from the same ageing laws and surface
    // fluxes, compared after every step.
    constexpr double deg = 0.017453292519943278;
    const struct {
        int16_t shape;
        int32_t dt;
        int steps;
    } cases[] = {{2, 60, 1440}, {2, 1000, 87}, {0, 60, 1440}, {1, 60, 1440}};
    for (const auto& c : cases) {
        set_model_defaults();
        pan_geometry_rec& geo = g_pan_geometry;
        geo.pan_external = 0;
        geo.pan_body_shape = c.shape;
        derive_pan_face_tables(geo);
        thbd_rec& p = g_thbd;
        for (int g = 0; g < 3; ++g) {
            p.thbd_cond[g] = 5.0f;
            p.thbd_rad[g] = 0.8f;
        }
        p.thbd_cond_cyl = 0.5f;
        p.thbd_int_mass = 0.08f;
        g_sim_control.sim_step = c.dt;
        init_pow_state();
        const bool cylinder = c.shape == 2;
        const int lateral = cylinder ? 36 : geo.pan_body_face_count;
        const int upper = cylinder ? 36 : 8;
        const int nodes = cylinder ? 39 : 11;
        double expected[39];
        std::copy(g_pow_state.th_node_temp, g_pow_state.th_node_temp + 39, expected);
        for (int k = 0; k < c.steps; ++k) {
            const double t = g_sim_control.sim_date_start + k * c.dt / 86400.0;
            g_sim_control.sim_date_current = t;
            run_pow_step();

            double alpha[3];
            for (int g = 0; g < 3; ++g) {
                alpha[g] = compute_th_absorptivity_aging(static_cast<float>(t), p.thbd_alpha_init[g],
                                                         p.thbd_alpha_lim[g], p.thbd_t99[g]);
            }
            double solar[38] = {};
            double ir[38] = {};
            for (int i = 0; i < lateral; ++i) {
                const double theta = cylinder ? 0.0 : geo.pan_face_elevation[i];
                const double phi = cylinder ? (10 * i + 5) * deg : geo.pan_face_azimuth[i];
                compute_pan_fluxes_absorbed_ir(theta, phi, solar[i], ir[i]);
            }
            // The end normals at +-pi/2 of the 15-digit pi.
            compute_pan_fluxes_absorbed_ir(3.14159265358979 / 2, 0.0, solar[upper], ir[upper]);
            compute_pan_fluxes_absorbed_ir(-3.14159265358979 / 2, 0.0, solar[upper + 1], ir[upper + 1]);
            if (cylinder) {
                cylinder_node_by_node(alpha, solar, ir, c.dt, expected);
            } else {
                prism_node_by_node(alpha, solar, ir, lateral, c.dt, expected);
            }
            int differ = -1;
            for (int n = 0; n < nodes && differ < 0; ++n) {
                if (!(g_pow_state.th_node_temp[n] == expected[n])) {
                    differ = n;
                }
            }
            if (differ >= 0) {
                ADD_FAILURE() << "shape " << c.shape << " dt " << c.dt << " step " << k << " node " << differ << ": "
                              << g_pow_state.th_node_temp[differ] << " instead of " << expected[differ];
                break;
            }
        }
        EXPECT_EQ(g_pow_state.th_temp_internal, cylinder ? expected[38] - 273.15 : 20.0) << "shape " << c.shape;
    }
}

TEST(ThermalFluxes, SameAsTheSurfaceFluxFunctions)
{
    // The thermal models take both fluxes of a surface in one pass; they must be the values of the
    // two flux functions exactly, in sunlight and in eclipse, for panel, face and sector normals.
    set_model_defaults();
    const double normals[][2] = {{0.0, 0.0},   {0.0, 1.5707963267948966}, {0.0, 3.14159265358979},
                                 {1.5707963267948966, 0.0}, {-1.5707963267948966, 0.0}, {0.7, 3.14159265358979},
                                 {3.8, 3.14159265358979}, {0.0, 5.0 * 0.017453292519943278}};
    bool lit = false;
    bool dark = false;
    for (int k = 0; k < 96; ++k) {  // one orbit, every minute
        update_pow_environment(g_sim_control.sim_date_start + k / 1440.0);
        (g_env_state.env_eclipse != 0 ? dark : lit) = true;
        for (const auto& n : normals) {
            double solar = -1.0;
            double ir = -1.0;
            compute_pan_fluxes_absorbed_ir(n[0], n[1], solar, ir);
            EXPECT_EQ(solar, compute_pan_flux_absorbed_solar(n[0], n[1])) << k;
            EXPECT_EQ(ir, compute_pan_flux_ir(n[0], n[1])) << k;
        }
    }
    EXPECT_TRUE(lit && dark);
}

TEST(ThermalFluxes, EachSurfaceHeatsItsOwnNode)
{
    // One 1 s sub-step with emission and couplings off: a node rises by S alpha / (m c), S being the
    // Sun's 1000 W/m2 times the cosine between its direction u and the node's normal (0 when facing
    // away). Absorptivities are held (initial = limit), m c = 1 x 1000 for every outer node.
    constexpr double deg = 0.017453292519943278;

    // External panels, u = (-0.36, 0.48, 0.8); alpha of surface k = (k + 1) / 8.
    // Panel at angle 0: front normal (-1, 0, 0) sees 0.36 -> 360 x 0.125 / 1000 = 0.045 K;
    // at angle pi the back has that normal -> 360 x 0.25 / 1000 = 0.09 K.
    // +Y (node 3): 480 x 0.5 -> 0.24 K; -X (node 4): 360 x 0.625 -> 0.225 K; +Z (node 6): 800 x 0.875 -> 0.7 K;
    // +X, -Y, -Z face away; the inside gets nothing.
    const struct {
        double panel_angle;
        double rise[9];
    } ext_cases[] = {
        {0.0, {0.045, 0, 0, 0.24, 0.225, 0, 0.7, 0, 0}},
        {3.14159265358979, {0.09, 0, 0, 0.24, 0.225, 0, 0.7, 0, 0}},
    };
    for (const auto& c : ext_cases) {
        isolate_ext_model();
        for (int k = 0; k < 8; ++k) {
            g_thex.thex_alpha_init[k] = g_thex.thex_alpha_lim[k] = (k + 1) / 8.0f;
        }
        for (int k = 0; k < 8; ++k) {
            g_thex.thex_mass[k] = 1.0f;
            g_thex.thex_cspec[k] = 1000.0f;
        }
        set_sun(-0.36, 0.48, 0.8);
        g_pow_state.pan_ext_angle = c.panel_angle;
        update_th_ext_panels(g_sim_control.sim_date_start, 1, 3.14159265358979);
        for (int k = 0; k < 9; ++k) {
            EXPECT_NEAR(g_pow_state.th_node_temp[k], 250.0 + k + c.rise[k], 1e-9)
                << "panel angle " << c.panel_angle << " node " << k;
        }
    }

    // Cylinder, u = (0.6, 0, 0.8), alpha 0.5 / 0.75 / 0.25 for sectors / upper / lower:
    // sector i at azimuth 10 i + 5 deg rises 600 cos(10 i + 5 deg) x 0.5 / 1000 where lit, the upper end
    // 800 x 0.75 / 1000 = 0.6 K, the lower end and the inside nothing.
    const float group_alpha[3] = {0.5f, 0.75f, 0.25f};
    isolate_body_model(2);
    for (int g = 0; g < 3; ++g) {
        g_thbd.thbd_alpha_init[g] = g_thbd.thbd_alpha_lim[g] = group_alpha[g];
        g_thbd.thbd_mass[g] = 1.0f;
        g_thbd.thbd_cspec[g] = 1000.0f;
    }
    set_sun(0.6, 0.0, 0.8);
    update_th_cylinder(g_sim_control.sim_date_start, 1);
    for (int i = 0; i < 36; ++i) {
        const double c = std::cos((10 * i + 5) * deg);
        EXPECT_NEAR(g_pow_state.th_node_temp[i], 280.0 + (c > 0.0 ? 0.3 * c : 0.0), 1e-9) << "sector " << i;
    }
    EXPECT_NEAR(g_pow_state.th_node_temp[36], 280.6, 1e-9);
    EXPECT_NEAR(g_pow_state.th_node_temp[37], 280.0, 1e-9);
    EXPECT_NEAR(g_pow_state.th_node_temp[38], 280.0, 1e-9);

    // Square prism, same Sun and alphas; face 0 at elevation 0.5 rad, azimuth 0:
    // (cos 0.5, 0, sin 0.5) . u = 0.6 x 0.8775825619 + 0.8 x 0.4794255386 = 0.9100899680 -> 0.4550449840 K
    // (taken the other way round, elevation 0 and azimuth 0.5, it would be 0.2632747686 K);
    // faces 1..3 at azimuths 90, 180, 270 deg face away; upper end 0.6 K.
    isolate_body_model(0);
    for (int g = 0; g < 3; ++g) {
        g_thbd.thbd_alpha_init[g] = g_thbd.thbd_alpha_lim[g] = group_alpha[g];
        g_thbd.thbd_mass[g] = 1.0f;
        g_thbd.thbd_cspec[g] = 1000.0f;
    }
    set_sun(0.6, 0.0, 0.8);
    const double azimuths[4] = {0.0, 90 * deg, 180 * deg, 270 * deg};
    const double elevations[4] = {0.5, 0.0, 0.0, 0.0};
    update_th_faces(g_sim_control.sim_date_start, 1, azimuths, elevations);
    const double prism_rise[11] = {0.4550449840, 0, 0, 0, 0, 0, 0, 0, 0.6, 0, 0};
    for (int k = 0; k < 11; ++k) {
        EXPECT_NEAR(g_pow_state.th_node_temp[k], 280.0 + prism_rise[k], 1e-9) << "prism node " << k;
    }
}
