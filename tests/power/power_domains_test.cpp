// Rules between power parameters: the stability ratio of each thermal node, the largest power of a cell
// over the temperatures a node may take, and the rules the start-up project keeps at every step.
// 4 sigma T^3 at T = 2000 K: 4 x 5.67e-8 x 8e9 = 1814.4 W/(m2 K).

#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "power/power_domains.h"
#include "power/power_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double rad_slope = 1814.4;

struct node_ratio {
    const char* node;
    double ratio;
};

void expect_ratios(const pow_params& p, const std::vector<node_ratio>& want, int32_t substep, const char* what)
{
    const std::vector<th_node_stability> got = th_stability(p);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].node, QString::fromUtf8(want[i].node)) << what;
        // The parameters are singles (0.01f, 0.005f, 0.76f...): within 1e-7 relative of the decimal ones.
        EXPECT_NEAR(got[i].ratio, want[i].ratio, 1e-6 * want[i].ratio) << what << " " << want[i].node;
        EXPECT_EQ(got[i].substep, substep) << what;
    }
}

}  // namespace

TEST(PowerRules, StabilityRatiosOfTheStartUpProjectInEachConfiguration)
{
    set_model_defaults();
    pow_params p = current_pow_params();
    // External panels: panels 1814.4 (0.76 + 0.85) / (20 x 800); each face (0.01 + 1814.4 (0.005 + 0.75))
    // / (10 x 800); inside 1 m2 x 6 (0.01 + 1814.4 x 0.005) / (40 x 800).
    const double face = (0.01 + rad_slope * 0.755) / 8000.0;
    expect_ratios(p,
                  {{"Panneaux", rad_slope * 1.61 / 16000.0},
                   {"Face Y", face},
                   {"Face Z", face},
                   {"Face -Y", face},
                   {"Face -Z", face},
                   {"Face X", face},
                   {"Face -X", face},
                   {"Noeud intérieur", 6.0 * (0.01 + rad_slope * 0.005) / 32000.0}},
                  1, "external panels");

    // Square prism 0.4 x 0.8 m: lateral (0.01 + 1814.4 (0.005 + 0.76)) / (5 x 800); ends
    // (0.01 + 1814.4 (0.005 + 0.85)) / (2 x 800); inside 4 x 0.32 m2 (0.01 + 1814.4 x 0.005) + 0.16 m2 x
    // 2 (0.01 + 1814.4 x 0.005), over 40 x 800.
    p.pan.pan_external = 0;
    const double lateral = (0.01 + rad_slope * 0.765) / 4000.0;
    const double end = (0.01 + rad_slope * 0.855) / 1600.0;
    const double link = 0.01 + rad_slope * 0.005;
    expect_ratios(p,
                  {{"Faces des panneaux", lateral},
                   {"Face supérieure", end},
                   {"Face inférieure", end},
                   {"Noeud intérieur", (4 * 0.32 * link + 0.16 * 2 * link) / 32000.0}},
                  1, "square prism");

    // Hexagonal prism of side 0.4 m: six faces of 0.32 m2, ends 6 x 0.16 / 4 / tan(30 deg) = 0.415692 m2.
    p.pan.pan_body_shape = 1;
    p.pan.pan_body_face_count = 6;
    expect_ratios(p,
                  {{"Faces des panneaux", lateral},
                   {"Face supérieure", end},
                   {"Face inférieure", end},
                   {"Noeud intérieur", (6 * 0.32 * link + 0.415692194 * 2 * link) / 32000.0}},
                  1, "hexagonal prism");

    // Cylinder of 0.4 m at 600 s: sub-step 2 s; sectors of 0.4 x 0.1745329 m2 with their ring
    // conductance 2 x 0.001 / 0.06981317; ends pi 0.16 / 4 = 0.1256637 m2; inside 36 sectors.
    p.pan.pan_body_shape = 2;
    p.step = 600;
    const double a_l = 0.4 * 0.17453292519943278;
    const double a_e = 3.14159265358979 * 0.16 / 4.0;
    expect_ratios(p,
                  {{"Faces des panneaux", 2.0 * (0.01 + rad_slope * 0.765 + 2.0 * 0.001 / a_l) / 4000.0},
                   {"Face supérieure", 2.0 * end},
                   {"Face inférieure", 2.0 * end},
                   {"Noeud intérieur", 2.0 * (36 * a_l * link + a_e * 2 * link) / 32000.0}},
                  2, "cylinder at 600 s");
}

TEST(PowerRules, StartUpProjectKeepsEveryRuleAtTheStepsItsModelAllows)
{
    // External panels and prisms step in 1 s whatever the step; the cylinder's 2 kg end faces allow
    // sub-steps of 1 s only (0.97 x n), so steps up to 300 s.
    for (const double step : pow_dom::step_values) {
        for (int config = 0; config < 4; ++config) {
            set_model_defaults();
            g_pan_geometry.pan_external = config == 0 ? -1 : 0;
            g_pan_geometry.pan_body_shape = static_cast<int16_t>(config == 0 ? 0 : config - 1);
            g_pan_geometry.pan_body_face_count = config == 2 ? 6 : 4;
            g_sim_control.sim_step = static_cast<int32_t>(step);
            const bool stable = config != 3 || step <= 300;
            EXPECT_EQ(pow_params_fault(current_pow_params()) == nullptr, stable)
                << "configuration " << config << " step " << step;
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

TEST(PowerRules, InsideNodeHeatBalanceAtTheRulesTemperature)
{
    // Strongest fluxes: 4.5e26 W / (4 pi (147090267.04 - 600000 km)^2) = 1668.726 W/m2 of Sun and
    // 4.5e26 / (4 pi 147090267.04 km^2) = 1655.140 W/m2 of albedo: 3323.866 W/m2. The start-up AsGa cell
    // gives at most 0.7044592 / 1368 x 3323.866 = 1.711627 W.
    // External panels: faces of 1 m2 (alpha 0.5, eps 0.75, couplings 0.01 and 0.005) are at most at
    // 626.302 K, where 0.75 sigma T^4 = 0.5 x 3323.866 + 0.75 x 500 + 0.01 (2000 - T) + 0.005 sigma
    // (2000^4 - T^4); the six pass 27036.7 W at 2000 K. The inside receives at most 2 x 1.711627 W and
    // 50 W / 0.9 = 58.97884 W. Square prism 0.4 x 0.8 m: four faces of 0.32 m2 and ends of 0.16 m2 pass
    // 7205.301 W; four faces of one cell and the demand, 62.40213 W. (Values from a separate transcription
    // of the balance, solved by bisection.)
    set_model_defaults();
    pow_params p = current_pow_params();
    th_inside_balance b = th_inside_heat(p);
    EXPECT_NEAR(b.heat_in, 58.97884, 1e-4);
    EXPECT_NEAR(b.heat_out, 27036.7, 0.05);
    p.pan.pan_external = 0;
    b = th_inside_heat(p);
    EXPECT_NEAR(b.heat_in, 62.40213, 1e-4);
    EXPECT_NEAR(b.heat_out, 7205.301, 0.001);
}

TEST(PowerRules, AChangeThatBreaksARuleIsTakenBackWhole)
{
    set_model_defaults();
    const pow_params before = current_pow_params();
    // Panel mass 1 kg/m2 and a new cell count together: the mass makes the panels unstable
    // (1814.4 x 1.61 / 800 = 3.65), so both are taken back and the rule's message returned.
    const QString text = pow_change_within_rules([] {
        g_cel.cel_nb_series = 2.0f;
        g_thex.thex_mass[0] = 1.0f;
    });
    EXPECT_TRUE(text.startsWith(QStringLiteral("Modèle thermique instable : noeud « Panneaux »")));
    EXPECT_EQ(g_cel.cel_nb_series, before.cel.cel_nb_series);
    EXPECT_EQ(g_thex.thex_mass[0], before.thex.thex_mass[0]);
    // A change that keeps every rule stays, with no message.
    EXPECT_TRUE(pow_change_within_rules([] { g_thex.thex_mass[0] = 4.0f; }).isEmpty());
    EXPECT_EQ(g_thex.thex_mass[0], 4.0f);
}
