// Rules between power parameters: the stability ratio of each thermal node, the largest power of a cell
// over the temperatures a node may take, real spacecraft kept by every rule, and the battery curves above
// 0 V over the rates, temperatures and states of charge a run may take them at.

#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "power/power_domains.h"
#include "power/power_records.h"
#include "support/battery_curves.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

struct node_want {
    const char* node;
    double bound;  // [K]
    double ratio;
};

void expect_nodes(const pow_params& p, const std::vector<node_want>& want, int32_t substep, const char* what)
{
    const std::vector<th_node_stability> got = th_stability(p);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].node, QString::fromUtf8(want[i].node)) << what;
        // The transcription solves the same balances by its own bisection.
        EXPECT_NEAR(got[i].bound, want[i].bound, 1e-6 * want[i].bound) << what << " " << want[i].node;
        EXPECT_NEAR(got[i].ratio, want[i].ratio, 1e-5 * want[i].ratio) << what << " " << want[i].node;
        EXPECT_EQ(got[i].substep, substep) << what;
    }
}

}  // namespace

TEST(PowerRules, NodeBoundsAndStabilityOfTheStartUpProject)
{
    // Values from a separate transcription of the balances (bisection in Python): strongest Sun
    // 4.5e26 W / (4 pi (147090267.04 - 600000 km)^2) = 1668.726 W/m2, albedo at the perihelion
    // 1655.140 W/m2, Earth infrared 500 W/m2; the AsGa cell gives at most Voc Isc = 0.7044592 W at 0 K,
    // 1.711643 W under both fluxes; the demand 50 W / 0.9 and the solvers' tolerance of 1e-5 W/Ah for
    // 10 cells of 10 Ah, 0.001 W. Ratios n (G + 4 sigma T*^3 (R + eps)) / (m c).
    set_model_defaults();
    pow_params p = current_pow_params();
    // External panels: the panels balance 0.77 and 0.3 of both fluxes and 500 W/m2 x (0.76 + 0.85) with
    // (0.76 + 0.85) sigma T^4; the inside receives 58.97984 W and passes it to six faces of 1 m2.
    const node_want face = {"", 468.388064, 0.002200717};
    std::vector<node_want> want = {{"Panneaux", 467.528035, 0.002332233}};
    for (const char* name : {"Face Y", "Face Z", "Face -Y", "Face -Z", "Face X", "Face -X"}) {
        want.push_back({name, face.bound, face.ratio});
    }
    want.push_back({"Noeud intérieur", 532.717099, 3.401932e-05});
    expect_nodes(p, want, 1, "external panels");

    // Square prism 0.4 x 0.8 m: a source lights at most 1 / sin(45 deg) of the four faces' cells (the
    // response 50/75 deg stays below the cosine): 57.97718 W inside.
    p.pan.pan_external = 0;
    expect_nodes(p,
                 {{"Faces des panneaux", 512.526290, 0.005842232},
                  {"Face supérieure", 417.771881, 0.008843290},
                  {"Face inférieure", 439.508523, 0.010295675},
                  {"Noeud intérieur", 655.099546, 1.644061e-05}},
                 1, "square prism");

    // Cylinder of 0.4 m at 3600 s: sub-steps of 12 s; 1 / sin(5 deg) = 11.474 sectors' worth of cells
    // under each source, 912.4655 W inside.
    p.pan.pan_body_shape = 2;
    p.step = 3600;
    expect_nodes(p,
                 {{"Faces des panneaux", 524.790338, 0.07534459},
                  {"Face supérieure", 437.347233, 0.12173550},
                  {"Face inférieure", 456.527049, 0.13845393},
                  {"Noeud intérieur", 1050.539024, 0.001373422}},
                 12, "cylinder at 3600 s");
}

TEST(PowerRules, InsideHeatOfLitPrismFaces)
{
    // A source lights at most two of the square prism's four faces, their cosines adding up to at most
    // 1 / sin(45 deg) = 1.41421. With a response falling from normal incidence to 90 deg, the parabola
    // 1 - 0.405285 i^2 exceeds cos(i) by up to 0.0560096 (at i = 1.02 rad; a separate maximisation over a
    // million points): 1.41421 + 2 x 0.0560096 = 1.526233 faces' worth of the 1.711643 W cell, and the
    // demand 50 W / 0.9 with 0.001 W of the solvers' tolerance: 58.16892 W. The start-up response (50 to
    // 75 deg) stays below the cosine: 1.41421 x 1.711643 + 55.55556 + 0.001 = 57.97718 W.
    set_model_defaults();
    pow_params p = current_pow_params();
    p.pan.pan_external = 0;
    EXPECT_NEAR(th_inside_heat_max(p), 57.97718, 1e-5);
    p.cel.cel_incidence_div = 0.0f;
    p.cel.cel_incidence_max = 90.0f;
    EXPECT_NEAR(th_inside_heat_max(p), 58.16892, 1e-5);
}

TEST(PowerRules, RealSpacecraftPassEveryRule)
{
    struct row {
        const char* what;
        void (*set)();
    };
    // Light panels: flexible arrays weigh 0.5-1 kg/m2, rigid ones 1.5-3 kg/m2.
    const row rows[] = {
        {"flexible panels 0.5 kg/m2, 800 J/(kg K)", [] { g_thex.thex_mass[0] = 0.5f; }},
        {"panels 1 kg/m2, 900 J/(kg K)", [] { g_thex.thex_mass[0] = 1.0f; g_thex.thex_cspec[0] = 900.0f; }},
        {"rigid panels 2 kg/m2, 1000 J/(kg K)", [] { g_thex.thex_mass[0] = 2.0f; g_thex.thex_cspec[0] = 1000.0f; }},
        {"rigid panels 2.5 kg/m2", [] { g_thex.thex_mass[0] = 2.5f; }},
        {"square prism, 1 kg/m2 end faces",
         [] { g_pan_geometry.pan_external = 0; g_thbd.thbd_mass[1] = g_thbd.thbd_mass[2] = 1.0f; }},
        {"hexagonal prism, 1.5 kg/m2 end faces",
         [] {
             g_pan_geometry.pan_external = 0;
             g_pan_geometry.pan_body_shape = 1;
             derive_pan_face_tables(g_pan_geometry);
             g_thbd.thbd_mass[1] = g_thbd.thbd_mass[2] = 1.5f;
         }},
        // A 3U cubesat: aluminium end plates of 10 x 10 cm and some 20 g (2 kg/m2), side panels of cells on
        // a printed board of some 90 g on 0.03 m2 (3 kg/m2).
        {"cubesat 0.1 x 0.3 m, 2 kg/m2 end faces, 3 kg/m2 sides, 4 kg inside",
         [] {
             g_pan_geometry.pan_external = 0;
             g_pan_geometry.pan_body_width = 0.1f;
             g_pan_geometry.pan_body_height = 0.3f;
             g_thbd.thbd_mass[0] = 3.0f;
             g_thbd.thbd_mass[1] = g_thbd.thbd_mass[2] = 2.0f;
             g_thbd.thbd_int_mass = 4.0f;
             g_gst.gst_power_demand[0] = g_gst.gst_power_demand[1] = 5.0f;
         }},
        // A geostationary platform: 20 kW asked, six 8 m2 faces well coupled to the inside.
        {"geostationary platform, 20 kW",
         [] {
             g_gst.gst_power_demand[0] = g_gst.gst_power_demand[1] = 20000.0f;
             g_thex.thex_body_face_area = 8.0f;
             g_thex.thex_mass[8] = 3000.0f;
             for (int k = 0; k < 6; ++k) {
                 g_thex.thex_cond[k] = 5.0f;
                 g_thex.thex_rad[k] = 0.5f;
             }
         }},
    };
    for (const row& r : rows) {
        set_model_defaults();
        r.set();
        for (const double step : pow_dom::step_values) {
            g_sim_control.sim_step = static_cast<int32_t>(step);
            const std::vector<pow_rule_fault> faults = pow_rules_faults(current_pow_params());
            EXPECT_TRUE(faults.empty()) << r.what << " at " << step << " s: "
                                        << (faults.empty() ? std::string() : faults.front().text.toStdString());
        }
    }
    // The start-up project in each configuration, at every step of the list (the cylinder's sub-steps
    // lengthen past 300 s up to 12 s at 3600 s).
    for (int config = 0; config < 4; ++config) {
        for (const double step : pow_dom::step_values) {
            set_model_defaults();
            g_pan_geometry.pan_external = config == 0 ? -1 : 0;
            g_pan_geometry.pan_body_shape = static_cast<int16_t>(config == 0 ? 0 : config - 1);
            derive_pan_face_tables(g_pan_geometry);
            g_sim_control.sim_step = static_cast<int32_t>(step);
            EXPECT_EQ(pow_params_fault(current_pow_params()), nullptr) << "configuration " << config << " step " << step;
        }
    }
}

TEST(PowerRules, ACellAboveHundredPercentSaysTheSurfaceItNeeds)
{
    // The start-up AsGa cell gives at most 1.6023 V x 0.439655 A = 0.7044592 W (at 0 K): on 5 cm2
    // (0.684 W of sunlight) its efficiency passes 100 %; it needs 0.7044592 / 1368 m2 = 5.1495 cm2, 5.15
    // at three digits up.
    QLocale::setDefault(QLocale::c());
    set_model_defaults();
    const QString text = pow_change_within_rules([] { g_cel.cel_surface = 5.0f; });
    EXPECT_TRUE(text.split(QChar(13)).contains(QStringLiteral(
        "Une Surf cellule (cm²) d'au moins 5.15, ou des Isc, Voc plus faibles ou des dIsc/dT, dVoc/dT plus proches "
        "de 0, serait acceptée.")))
        << text.toStdString();
    EXPECT_TRUE(pow_change_within_rules([] { g_cel.cel_surface = 5.15f; }).isEmpty());
}

TEST(PowerRules, AnInsideNodeHeatedByTheCellsAloneSaysWhichWayOut)
{
    // External panels carrying 200 x 100 start-up cells: each gives at most 0.7044592 W at 1368 W/m2,
    // 0.7044592 / 1368 x 3323.866 = 1.7116 W under the strongest Sun and albedo, all of it dissipated
    // inside: 2 x 20000 x 1.7116 = 68.5 kW, while the six 1-m2 faces take 27036.7 W away at 2000 K. No
    // demand helps.
    QLocale::setDefault(QLocale::c());
    set_model_defaults();
    g_cel.cel_nb_series = 200.0f;
    g_cel.cel_nb_parallel = 100.0f;
    const std::vector<pow_rule_fault> faults = pow_rules_faults(current_pow_params());
    const auto heat = std::find_if(faults.begin(), faults.end(), [](const pow_rule_fault& f) { return f.rule == 700; });
    ASSERT_NE(heat, faults.end());
    EXPECT_TRUE(heat->text.contains(QStringLiteral(
        " Les cellules seules y suffisent : il faut des couplages Conductifs ou Radiatifs des faces plus forts, ou "
        "moins de cellules (Nb Série, Nb Parallèle).")))
        << heat->text.toStdString();
}

TEST(PowerRules, AnUnstableNodeSaysTheMassItNeeds)
{
    // Panels of 0.1 kg/m2 at 50 J/(kg K), far lighter than any real one: at 467.528 K they need
    // 4 x 5.67e-8 x 467.528^3 x 1.61 / 50 = 0.7464 kg/m2 (at least 0.747), or 373.2 J/(kg K) (at least
    // 374) at their mass.
    set_model_defaults();
    g_thex.thex_cspec[0] = 50.0f;
    const QString text = pow_change_within_rules([] { g_thex.thex_mass[0] = 0.1f; });
    EXPECT_TRUE(text.startsWith(QStringLiteral("Modèle thermique instable : noeud « Panneaux », sous-pas de 1 s.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("il lui faut une masse d'au moins 0.747 kg/m²"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("une chaleur spécifique d'au moins 374 J/(kg K)"))) << text.toStdString();
    EXPECT_EQ(g_thex.thex_mass[0], 20.0f);
    // The mass it names is accepted; one just below is not.
    EXPECT_FALSE(pow_change_within_rules([] { g_thex.thex_mass[0] = 0.74f; }).isEmpty());
    EXPECT_TRUE(pow_change_within_rules([] { g_thex.thex_mass[0] = 0.747f; }).isEmpty());

    // A cylinder whose end faces are light enough for 1 s sub-steps but not for 12 s: the message names
    // the longest step of the list it takes.
    set_model_defaults();
    g_pan_geometry.pan_external = 0;
    g_pan_geometry.pan_body_shape = 2;
    g_sim_control.sim_step = 300;
    ASSERT_TRUE(pow_change_within_rules([] { g_thbd.thbd_mass[1] = 0.1f; }).isEmpty());
    const QString step_text = pow_change_within_rules([] { g_sim_control.sim_step = 3600; });
    EXPECT_TRUE(step_text.contains(QStringLiteral("ou un pas de simulation d'au plus"))) << step_text.toStdString();
    EXPECT_EQ(g_sim_control.sim_step, 300);
}

TEST(PowerRules, TheSpanOfAParameterIsWhatEveryRuleAccepts)
{
    struct row {
        const char* what;
        std::function<void()> setup;
        float* member;
        num_domain range;  // the ends before the rules
        double lo;
        int lo_rule;
        double hi;
        int hi_rule;
    };
    const std::vector<row> rows = {
        // Cell side of the external panels, limit 0.777: at most 0.99 x 0.777 = 0.76923, 0.769 at three
        // digits (ageing rule of surface 0); at least 0.704459 / (1368 x 0.5) = 0.00102991, 0.00103, for the
        // one cell's largest power, Voc x Isc at 0 K = 1.6023 x 0.439655 W (cells' rule, 600).
        {"initial absorptivity of the cell side", [] { g_thex.thex_alpha_lim[0] = 0.777f; },
         &g_thex.thex_alpha_init[0], dom_range(0, true, 0.777f, false), 0.00103, 600, 0.769, 400},
        // Face X (node 6, 0.3 -> 0.5): a limit of at least 0.3 / 0.99 = 0.30303, 0.304 (ageing rule of
        // surface 6), up to 1.
        {"limit absorptivity of face X", [] {}, &g_thex.thex_alpha_lim[6], dom_range(0.3f, false, 1, true), 0.304, 406,
         1.0, 0},
        // Panels at 50 J/(kg K): at least 0.747 kg/m2 (AnUnstableNodeSaysTheMassItNeeds), rule 100 of the
        // panels' node; its domain's 1000 kg/m2 at most.
        {"mass of the panels", [] { g_thex.thex_cspec[0] = 50.0f; }, &g_thex.thex_mass[0], pow_dom::mass_per_area, 0.747,
         100, 1000.0, 0},
    };
    for (const row& r : rows) {
        set_model_defaults();
        r.setup();
        pow_span_end lo;
        lo.value = r.range.vmin;
        lo.inclusive = r.range.incl_min;
        pow_span_end hi;
        hi.value = r.range.vmax;
        hi.inclusive = r.range.incl_max;
        const pow_span s = pow_rules_span(
            current_pow_params(), [&r](pow_params& q) -> float& { return *pow_member_in(q, r.member); }, lo, hi);
        EXPECT_NEAR(s.lo.value, r.lo, 1e-7 * r.lo) << r.what;
        EXPECT_EQ(s.lo.rule, r.lo_rule) << r.what;
        EXPECT_NEAR(s.hi.value, r.hi, 1e-7 * r.hi) << r.what;
        EXPECT_EQ(s.hi.rule, r.hi_rule) << r.what;
        EXPECT_EQ(s.lo.rule != 0, !s.lo.text.isEmpty()) << r.what;
        // Both ends, inclusive, are accepted.
        EXPECT_TRUE(s.lo.inclusive && s.hi.inclusive) << r.what;
        for (const double end : {s.lo.value, s.hi.value}) {
            EXPECT_TRUE(pow_change_within_rules([&] { *r.member = static_cast<float>(end); }).isEmpty())
                << r.what << " " << end;
        }
    }
}

TEST(PowerRules, LargestCellPowerOverTheNodeTemperatures)
{
    // Voc(T) Isc(T) on (0 K, 2000 K], Tref 28 degC: x = T - 301.15.
    struct row {
        float voc, dvoc, isc, disc, voc_ratio, isc_ratio;
        double power;  // [W]
        double temp;   // [K]
        const char* what;
    };
    const row rows[] = {
        // AsGa: at 0 K, (1 + 0.002 x 301.15) (0.53 - 0.0003 x 301.15) = 1.6023 x 0.439655.
        {1.0f, -0.002f, 0.53f, 0.0003f, 1.0f, 1.0f, 1.6023 * 0.439655, 0.0, "AsGa"},
        // Silicium: at the product's vertex x = -(0.54 x 0.0012 - 1 x 0.002) / (2 x -0.002 x 0.0012)
        // = -281.667: (0.54 + 0.563333) (1 - 0.338) = 1.103333 x 0.662.
        {0.54f, -0.002f, 1.0f, 0.0012f, 1.0f, 1.0f, 1.103333 * 0.662, 301.15 - 281.6667, "Silicium"},
        // Both rising with temperature: at 2000 K, x = 1698.85: (1 + 1.69885) (0.53 + 1.69885).
        {1.0f, 0.001f, 0.53f, 0.001f, 1.0f, 1.0f, 2.69885 * 2.22885, 2000.0, "rising"},
        // End-of-life factors raising the product: 1.05 x 1.02 x the AsGa value.
        {1.0f, -0.002f, 0.53f, 0.0003f, 1.05f, 1.02f, 1.071 * 1.6023 * 0.439655, 0.0, "factors above 1"},
        // Factors below 1 do not lower the bound: the option may be off.
        {1.0f, -0.002f, 0.53f, 0.0003f, 0.9f, 0.9f, 1.6023 * 0.439655, 0.0, "factors below 1"},
        // Voc negative at every temperature (no slope): no power.
        {-0.03f, 0.0f, 0.53f, 0.0003f, 1.0f, 1.0f, 0.0, 0.0, "no open-circuit voltage"},
    };
    for (const row& r : rows) {
        cel_rec c{};
        c.cel_voc = r.voc;
        c.cel_dvoc_dt = r.dvoc;
        c.cel_isc = r.isc;
        c.cel_disc_dt = r.disc;
        c.cel_voc_ratio = r.voc_ratio;
        c.cel_isc_ratio = r.isc_ratio;
        c.cel_temp_ref = 28.0f;
        double temp = -1.0;
        EXPECT_NEAR(cel_max_power(c, &temp), r.power, 1e-5 * std::max(1.0, r.power)) << r.what;
        if (r.power > 0.0) {
            EXPECT_NEAR(temp, r.temp, 1e-3) << r.what;
        }
    }
}

TEST(PowerRules, AChangeThatBreaksARuleIsTakenBackWhole)
{
    set_model_defaults();
    const pow_params before = current_pow_params();
    // Panel mass 0.01 kg/m2 and a new cell count together: the mass makes the panels unstable, so both
    // are taken back and the rule's message returned.
    const QString text = pow_change_within_rules([] {
        g_cel.cel_nb_series = 2.0f;
        g_thex.thex_mass[0] = 0.01f;
    });
    EXPECT_TRUE(text.startsWith(QStringLiteral("Modèle thermique instable : noeud « Panneaux »")));
    EXPECT_EQ(g_cel.cel_nb_series, before.cel.cel_nb_series);
    EXPECT_EQ(g_thex.thex_mass[0], before.thex.thex_mass[0]);
    // A change that keeps every rule stays, with no message.
    EXPECT_TRUE(pow_change_within_rules([] { g_thex.thex_mass[0] = 4.0f; }).isEmpty());
    EXPECT_EQ(g_thex.thex_mass[0], 4.0f);
}

namespace {

// The start-up project with the panel configuration config: 0 external panels, 1 cylinder, 2 square prism.
pow_params start_up_in(int config)
{
    set_model_defaults();
    pow_params p = current_pow_params();
    p.pan.pan_external = config == 0 ? -1 : 0;
    p.pan.pan_body_shape = config == 1 ? 2 : 0;
    return p;
}

const bat_curve_span& span_of(const bat_reach& r, bool charge)
{
    return charge ? r.charge : r.discharge;
}

bat_curve_low lowest(const pow_params& p, bool charge)
{
    const bat_reach r = bat_curve_reach(p);
    return charge ? bat_charge_curve_lowest(p.bat, r.charge) : bat_discharge_curve_lowest(p.bat, r.discharge);
}

}  // namespace

TEST(PowerRules, BatteryCurveReachOfTheStartUpProject)
{
    // Rates from 1e-6 per hour. Charge up to the maximum charge current over Cnom: 100 A / 10 Ah = 10 per
    // hour. Discharge up to a cell's share of the largest demand at the end-of-discharge voltage of point
    // 3: 50 W / 10 cells / 0.9 / 1 string / (1.0 V / 2) / 10 Ah = 1.111111 per hour. Battery temperatures from
    // -50 to 50 degC in every model: the first step of a run takes what the last step run left.
    for (const int config : {0, 1, 2}) {
        const pow_params p = start_up_in(config);
        const bat_reach r = bat_curve_reach(p);
        for (const bool charge : {true, false}) {
            const bat_curve_span& s = span_of(r, charge);
            EXPECT_EQ(s.rate_lo, 1e-6) << config;
            EXPECT_NEAR(s.rate_hi, charge ? 10.0 : 50.0 / 10.0 / 0.9 / 0.5 / 10.0, 1e-6) << config << charge;
            EXPECT_EQ(s.temp_lo, -50.0) << config;
            EXPECT_EQ(s.temp_hi, 50.0) << config;
        }
    }
    // A demand of 0 W and the smallest charge current: both tops at the floor of 1e-6 per hour.
    pow_params p = start_up_in(0);
    p.gst.gst_power_demand[0] = p.gst.gst_power_demand[1] = 0.0f;
    p.gst.bat_charge_imax = 1e-9f;
    const bat_reach r = bat_curve_reach(p);
    EXPECT_EQ(r.charge.rate_hi, 1e-6);
    EXPECT_EQ(r.discharge.rate_hi, 1e-6);
}

TEST(PowerRules, BatteryCurvesAreTakenOverTheirWholeReach)
{
    // The start-up nickel curves in the square prism (rates up to 10 and 1.111111 per hour, -50 to
    // 50 degC) with one or two coefficients changed; a point's voltage is V + dV/dT (t - 25) + dV/dlog(Ic)
    // log10(i). Where a curve is lowest, written from the points' laws:
    struct row {
        const char* what;
        bool charge;
        float* (*field)(bat_rec&);  // the value changed
        float value;
        float demand;               // [W] both demands
        double v;                   // [V] lowest voltage expected (or found first, when not above 0)
        double level;               // state of charge or depth there (-1: not checked)
        double rate;                // [1/h] rate there (-1: not checked)
    };
    const row rows[] = {
        // Preset discharge: its end parabola (concave, V2 > V3) ends at V3 = 1.0 V at depth 1, whatever the
        // rate and temperature (point 3 has no coefficients).
        {"discharge preset", false, nullptr, 0, 50, 1.0, 1.0, -1},
        // Preset charge: from V0 = 1.3 V at an empty cell the start parabola rises (concave) to point 1.
        {"charge preset", true, nullptr, 0, 50, 1.3, 0.0, -1},
        // Point 3 of the discharge at +1 V per decade: 1 + log10(1e-6) = -5 V at the smallest rate, where
        // at -50 degC point 2 lies at depth 0.995 (95 + 0.1 x (-75) - 2 x (-6) = 99.5 %): the end parabola
        // reaches point 3 at depth 1.
        {"discharge point 3 at +1 V per decade", false, [](bat_rec& b) { return &b.bat_dch_pt3[5]; }, 1, 50, -5.0,
         1.0, 1e-6},
        // At -1 V per decade, 1 - log10(i): for 400 W the top is 400 / 10 / 0.9 / 0.5 / 10 = 8.888889 per
        // hour, 1 - 0.9488475 = 0.0511525 V; for 500 W, 11.11111 per hour, -0.0457575 V.
        {"discharge point 3 at -1 V per decade, 400 W", false, [](bat_rec& b) { return &b.bat_dch_pt3[5]; }, -1,
         400, 1.0 - std::log10(800.0 / 90.0), 1.0, 800.0 / 90.0},
        {"discharge point 3 at -1 V per decade, 500 W", false, [](bat_rec& b) { return &b.bat_dch_pt3[5]; }, -1,
         500, 1.0 - std::log10(1000.0 / 90.0), 1.0, 1000.0 / 90.0},
        // Charge point 0 at +0.3 V per decade: 1.3 - 1.8 = -0.5 V for an empty cell at 1e-6 per hour.
        {"charge point 0 at +0.3 V per decade", true, [](bat_rec& b) { return &b.bat_ch_pt0[5]; }, 0.3f, 50, -0.5,
         0.0, 1e-6},
    };
    for (const row& r : rows) {
        pow_params p = start_up_in(2);
        p.gst.gst_power_demand[0] = p.gst.gst_power_demand[1] = r.demand;
        if (r.field) {
            *r.field(p.bat) = r.value;
        }
        const bat_curve_low low = lowest(p, r.charge);
        // The parameters are singles: within 1e-6 V; the expanded end parabola within 1e-4 V of its
        // limit at depth 1 when point 2 lies near depth 1.
        EXPECT_NEAR(low.v, r.v, r.rate < 0 ? 1e-4 : 1e-6) << r.what;
        if (r.level >= 0) {
            EXPECT_NEAR(low.level, r.level, 1e-9) << r.what;
        }
        if (r.rate >= 0) {
            EXPECT_NEAR(low.rate, r.rate, 1e-6 * r.rate) << r.what;
        }
        // The rule refuses exactly the curves that are not above 0 V somewhere.
        const std::vector<pow_rule_fault> faults = pow_rules_faults(p);
        const bool refused = std::any_of(faults.begin(), faults.end(),
                                         [&r](const pow_rule_fault& f) { return f.rule == (r.charge ? 900 : 901); });
        EXPECT_EQ(refused, !(r.v > 0.0)) << r.what;
    }
}

TEST(PowerRules, ABatteryCurveRefusedNamesTheCurveWhereItFallsAndTheParameters)
{
    // Point 3 of the discharge at +1 V per decade in the square prism: -5 V at depth 1 and 1e-6 per hour,
    // found first at the coldest temperature of the reach.
    QLocale::setDefault(QLocale::c());
    pow_params p = start_up_in(2);
    p.bat.bat_dch_pt3[5] = 1.0f;
    const std::vector<pow_rule_fault> faults = pow_rules_faults(p);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].field, &p.bat.bat_dch_pt3[5]);
    const QChar cr(13);
    EXPECT_EQ(faults[0].text,
              QStringLiteral("Courbe de décharge : la tension d'un accumulateur tombe à -5 V à une profondeur de "
                             "décharge de 100 %, un courant de 1E-06 Cnom et -50 °C.") +
                  cr +
                  QStringLiteral("Elle doit rester au-dessus de 0 V de 0 à 100 % de décharge, pour un courant de 1E-06 "
                                 "à 1.111111 Cnom (la plus forte puissance demandée, à la moitié de la tension du point 3) et une "
                                 "température de la batterie de -50 à 50 °C.") +
                  cr +
                  // Below 0 V at the reach's lowest rate already: no reach avoids it.
                  QStringLiteral("Aucun courant ne l'évite : relevez la tension (V) des points de la courbe de "
                                 "décharge.") +
                  cr +
                  QStringLiteral("Paramètres en cause : points de la courbe de décharge, Capacité nominale par accu "
                                 "(Ah), Série, Parallèle, Puissance demandée, Rendement BAT/CU (%)."));
}

TEST(PowerRules, BatteryCurvesAreTakenUpToFiftyDegreesInEveryConfiguration)
{
    // Point 3 of the discharge at -0.01 V/degC, point 2 at 95 + 0.1 (t - 25) % whatever the rate (short of
    // depth 1 below 75 degC, so the end parabola reaches point 3): at 1e-6 per hour point 3 gives
    // 1 - 6 k - 0.01 (t - 25) V at depth 1 for k V per decade. At k = 0.12 the curve reaches 0 V at
    // 53 degC, above the 50 degC at most at which a run takes the curves: 0.03 V there, taken in every
    // configuration. At k = 0.15 it reaches 0 V at 35 degC: refused in every configuration, the prism's
    // too (its battery is at 20 degC once a step has run, but the first step takes what the last step
    // run left).
    for (const int config : {0, 1, 2}) {
        pow_params p = start_up_in(config);
        p.bat.bat_dch_pt2[2] = 0.0f;
        p.bat.bat_dch_pt3[4] = -0.01f;
        p.bat.bat_dch_pt3[5] = 0.12f;
        const bat_curve_low low = lowest(p, false);
        EXPECT_NEAR(low.v, 1.0 - 0.72 - 0.01 * (50.0 - 25.0), 1e-6) << config;
        EXPECT_NEAR(low.temp, 50.0, 1e-5) << config;
        EXPECT_EQ(pow_params_fault(p), nullptr) << config;
        p.bat.bat_dch_pt3[5] = 0.15f;
        const bat_curve_low refused = lowest(p, false);
        EXPECT_LE(refused.v, 0.0) << config;
        EXPECT_GE(refused.temp, 35.0 - 1e-9) << config;
        EXPECT_EQ(pow_params_fault(p), &p.bat.bat_dch_pt3[5]) << config;
    }
}

TEST(PowerRules, ChargeLevelsMeetingWithinTheReachLeaveTheCurveUndefined)
{
    // Charge point 2 at +1 %/degC against point 1 at +0.1: their levels 65 + (t - 25) and 15 + 0.1 (t - 25)
    // meet at t = 25 - 50 / 0.9 = -30.6 degC at every rate; the curve has no value there (or an unbounded
    // one around it): refused.
    pow_params p = start_up_in(2);
    p.bat.bat_ch_pt2[1] = 1.0f;
    EXPECT_LE(lowest(p, true).v, 0.0);
    const std::vector<pow_rule_fault> faults = pow_rules_faults(p);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].rule, 900);
    EXPECT_TRUE(faults[0].text.startsWith(QStringLiteral("Courbe de charge : la tension d'un accumulateur tombe à ")));
    EXPECT_EQ(faults[0].field, &p.bat.bat_ch_pt3[5]);
}

TEST(PowerRules, PresetsAndRealCellCurvesAreAcceptedInEveryConfiguration)
{
    // battery_curves.h: the nickel and lithium presets and curves of real nickel-cadmium, nickel-hydrogen
    // and lithium-ion cells; the lowest voltage of each stays near its end-of-discharge voltage.
    for (const battery_curve_case& c : battery_curve_cases()) {
        for (const int config : {0, 1, 2}) {
            pow_params p = start_up_in(config);
            float* ch[4] = {p.bat.bat_ch_pt0, p.bat.bat_ch_pt1, p.bat.bat_ch_pt2, p.bat.bat_ch_pt3};
            float* dc[4] = {p.bat.bat_dch_pt0, p.bat.bat_dch_pt1, p.bat.bat_dch_pt2, p.bat.bat_dch_pt3};
            for (int i = 0; i < 4; ++i) {
                std::copy(c.charge[i], c.charge[i] + 6, ch[i]);
                std::copy(c.discharge[i], c.discharge[i] + 6, dc[i]);
            }
            p.bat.bat_cells_series = static_cast<uint8_t>(c.cells_series);
            EXPECT_EQ(pow_params_fault(p), nullptr) << c.name << " configuration " << config;
            EXPECT_GT(lowest(p, true).v, 0.5) << c.name << " configuration " << config;
            EXPECT_GT(lowest(p, false).v, 0.5) << c.name << " configuration " << config;
        }
    }
}
