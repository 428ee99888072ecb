// Cell efficiency (one-diode fit) and the power of the three array layouts.
// Start-up cell: Isc 0.53 A, Imp 0.5 A, Voc 1.0 V, Vmp 0.86 V at 28 degC, 16 cm2; slopes
// +0.3 mA/degC (Isc), +0.25 mA/degC (Imp), -2 mV/degC (Voc, Vmp).
#include <gtest/gtest.h>

#include <cmath>

#include "model/model_defaults.h"
#include "power/power.h"
#include "power/power_cells.h"
#include "power/power_env.h"
#include "power/power_pointing.h"
#include "power/power_records.h"
#include "common/sim_control.h"
#include "orbit/orb_records.h"

namespace {

constexpr double pi = 3.14159265358979;
constexpr double deg = 0.017453292519943278;
constexpr double t_ref_k = 28.0 + 273.15;
// One cell over the solar constant: 1368 W/m2 x 16e-4 m2.
constexpr double cell_reference_power = 1368.0 * 16e-4;

class CellsAndArray : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_model_defaults();
        cel_eol = 0;
        g_gst.gst_regulated = 1;
        g_orb_state.orb_pos[0] = 7000.0;
        g_env_state.env_eclipse = 0;
        g_env_state.env_solar_flux = 1361.0f;
        g_env_state.env_albedo_flux = 0.0;
        g_env_state.env_earth_z = -1.0;
        g_env_state.env_earth_h = 0.0;
        g_env_state.env_earth_az = 3.0 * pi / 2.0;
    }
    void TearDown() override { cel_eol = 0; }
    static void sun_in_xy_plane(double azimuth)
    {
        g_env_state.env_sun_z = 0.0;
        g_env_state.env_sun_h = 1.0;
        g_env_state.env_sun_az = azimuth;
    }
};

}  // namespace

TEST_F(CellsAndArray, EfficiencyAtTheWorkingVoltage)
{
    // The fit passes through the maximum-power point: I(Vmp) = Imp (to 1e-9, exp(Voc / Vt) ~ 8e8),
    // so the efficiency is Vmp Imp / (1368 x 16e-4). At Voc the current is 0; beyond it, 0.
    struct row { double t_k; float ns, np; double bus, expected; const char* what; };
    const row rows[] = {
        {t_ref_k, 1, 1, 0.86, 0.86 * 0.5 / cell_reference_power, "Vmp, 0.1964547"},
        {t_ref_k, 2, 3, 1.72, 0.86 * 0.5 / cell_reference_power, "per cell, whatever the counts"},
        {t_ref_k + 10.0, 1, 1, 0.84, 0.84 * 0.5025 / cell_reference_power, "10 degC warmer: Vmp 0.84, Imp 0.5025"},
        {t_ref_k, 1, 1, 1.0, 0.0, "open circuit"},
        {t_ref_k, 1, 1, 1.2, 0.0, "beyond Voc"},
        {t_ref_k, 1, 1, 0.0, 0.0, "short circuit"},
    };
    for (const row& r : rows) {
        g_cel.cel_nb_series = r.ns;
        g_cel.cel_nb_parallel = r.np;
        g_gst.gst_bus_voltage = static_cast<float>(r.bus);
        EXPECT_NEAR(compute_cel_efficiency(r.t_k), r.expected, 1e-7) << r.what;
    }
}

TEST_F(CellsAndArray, EndOfLifeFactorsOnlyWithTheOption)
{
    // EOL: Voc 0.9, Vmp 0.774, Imp 0.475, Isc 0.5035; at the bus 0.774 V the efficiency is
    // 0.774 x 0.475 / (1368 x 16e-4) = 0.1679688.
    g_cel.cel_voc_ratio = 0.9f;
    g_cel.cel_vmp_ratio = 0.9f;
    g_cel.cel_imp_ratio = 0.95f;
    g_cel.cel_isc_ratio = 0.95f;
    g_gst.gst_bus_voltage = 0.774f;
    cel_eol = -1;
    EXPECT_NEAR(compute_cel_efficiency(t_ref_k), 0.774 * 0.475 / cell_reference_power, 2e-7);
    g_gst.gst_bus_voltage = 0.86f;
    cel_eol = 0;
    EXPECT_NEAR(compute_cel_efficiency(t_ref_k), 0.86 * 0.5 / cell_reference_power, 1e-7);
}

TEST_F(CellsAndArray, UnregulatedBusWorksAtTheBatteryVoltage)
{
    g_gst.gst_regulated = 0;
    g_gst.gst_bus_voltage = 50.0f;  // not used
    g_bat.bat_cells_series = 2;
    g_cel.cel_nb_series = 2.0f;
    g_pow_state.bat_cell_voltage = 0.86;
    EXPECT_NEAR(compute_cel_efficiency(t_ref_k), 0.86 * 0.5 / cell_reference_power, 1e-7);
}

TEST_F(CellsAndArray, NoPowerAtAWorkingVoltageAtOrBelowZero)
{
    // A battery curve taken at the start rate of 1e-6 C with a rate coefficient of 0.38 V per decade
    // gives 1.41 - 6 x 0.38 = -0.87 V: the cells would take power (V I < 0 with I > Isc); they give none.
    // Just above zero they give V x Np Isc at most: 0.01 V x 0.53 A / 2.1888 W = 0.0024214.
    g_gst.gst_regulated = 0;
    g_bat.bat_cells_series = 1;
    const struct {
        double cell_voltage;
        double eff_max;
        const char* what;
    } rows[] = {{-0.87, 0.0, "negative"}, {0.0, 0.0, "zero"}, {0.01, 0.01 * 0.53 / cell_reference_power, "0.01 V"}};
    for (const auto& r : rows) {
        g_pow_state.bat_cell_voltage = r.cell_voltage;
        const double eff = compute_cel_efficiency(t_ref_k);
        EXPECT_GE(eff, 0.0) << r.what;
        EXPECT_LE(eff, r.eff_max + 1e-12) << r.what;
    }
}

TEST_F(CellsAndArray, CellDataOutsideTheFitGiveNoPower)
{
    g_gst.gst_bus_voltage = 0.5f;
    struct row { float ns, np, isc, imp, voc, vmp; const char* what; };
    const row rows[] = {
        {0, 1, 0.53f, 0.5f, 1.0f, 0.86f, "no cell in series"},
        {1, 0, 0.53f, 0.5f, 1.0f, 0.86f, "no string"},
        {1, 1, 0.5f, 0.5f, 1.0f, 0.86f, "Isc = Imp"},
        {1, 1, 0.45f, 0.5f, 1.0f, 0.86f, "Isc < Imp"},
        {1, 1, 0.53f, 0.5f, 0.86f, 0.86f, "Voc = Vmp"},
        {1, 1, 0.53f, 0.0f, 1.0f, 0.86f, "Imp = 0: no finite diode fit"},
        {1, 1, -0.1f, -0.2f, 1.0f, 0.86f, "Isc < 0: no finite diode fit"},
    };
    for (const row& r : rows) {
        g_cel.cel_nb_series = r.ns;
        g_cel.cel_nb_parallel = r.np;
        g_cel.cel_isc = r.isc;
        g_cel.cel_imp = r.imp;
        g_cel.cel_voc = r.voc;
        g_cel.cel_vmp = r.vmp;
        EXPECT_EQ(compute_cel_efficiency(t_ref_k), 0.0) << r.what;
    }
}

TEST_F(CellsAndArray, NegativeMaximumPowerCurrentStillFollowsTheFit)
{
    // Isc 0.53 A, Imp -0.1 A: the fit stays defined. At V = Vmp the diode law gives I = E Imp / (E - 1)
    // with E = exp(Voc / Vt) = (Isc / (Isc - Imp))^(Voc / (Voc - Vmp)) = (0.53 / 0.63)^(1 / 0.14)
    // = 0.2909536, so I = 0.0410345 A and the efficiency 0.86 x 0.0410345 / (1368 x 16e-4) = 0.0161228.
    g_cel.cel_imp = -0.1f;
    g_gst.gst_bus_voltage = 0.86f;
    EXPECT_NEAR(compute_cel_efficiency(t_ref_k), 0.0161228355, 2e-8);
}

TEST_F(CellsAndArray, ExternalPanelsFacingTheSun)
{
    // Panel angle 0 faces -X, the Sun along -X: 1361 W/m2 x efficiency x 16e-4 m2, two panels.
    sun_in_xy_plane(pi);
    g_gst.gst_bus_voltage = 0.86f;
    g_pow_state.th_node_temp[0] = t_ref_k;
    g_pow_state.pan_ext_angle = 0.0;
    update_pow_ext_panels(pi);
    const double eff = static_cast<float>(0.86 * 0.5 / cell_reference_power);
    EXPECT_NEAR(g_pow_state.pow_cell_eff[0], eff, 1e-7);
    EXPECT_NEAR(g_pow_state.pow_panel_power[0], 1361.0 * eff * 16e-4, 1e-7);  // 0.4278 W
    EXPECT_NEAR(g_pow_state.pow_array_power, 2.0 * 1361.0 * eff * 16e-4, 2e-7);
    g_env_state.env_eclipse = -1;
    update_pow_ext_panels(pi);
    EXPECT_EQ(g_pow_state.pow_array_power, 0.0);
}

TEST_F(CellsAndArray, SquarePrismFaces)
{
    // Faces at 0, 90, 180, 270 deg. Sun at 45 deg: faces 0 and 1 at 45 deg incidence (cos 45 inside
    // the cosine range), faces 2 and 3 turned away. Only the first four table entries are used.
    sun_in_xy_plane(45.0 * deg);
    g_gst.gst_bus_voltage = 0.86f;
    double az[10], el[10];
    for (int i = 0; i < 10; ++i) {
        az[i] = i * 90.0 * deg;
        el[i] = 0.0;
        g_pow_state.th_node_temp[i] = t_ref_k;
    }
    g_pan_geometry.pan_body_face_count = 4;
    g_pow_state.pow_panel_power[4] = -7.0;
    update_pow_faces(az, el);
    const double eff = static_cast<float>(0.86 * 0.5 / cell_reference_power);
    const double face = 1361.0 * std::cos(45.0 * deg) * eff * 16e-4;
    const double expected[4] = {face, face, 0.0, 0.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(g_pow_state.pow_panel_power[i], expected[i], 1e-7) << i;
    EXPECT_EQ(g_pow_state.pow_panel_power[4], -7.0);
    EXPECT_NEAR(g_pow_state.pow_array_power, 2.0 * face, 2e-7);
}

TEST_F(CellsAndArray, CylinderSectorsAsGiven)
{
    // 36 sectors of area width x 10 deg in radians (0.4 x 0.1745329 = 0.0698132 m2; the height does not
    // enter). Sun along +X: sectors at +-5 .. +-45 deg by the cosine, +-55 and +-65 deg on the response
    // parabola (0.5635961, 0.3311641), +-75 deg and beyond nothing; the sum of responses is 10.5788947.
    // Relative tolerance 3e-7: the width, Vmp and Isc are singles.
    sun_in_xy_plane(0.0);
    g_gst.gst_bus_voltage = 0.86f;
    for (int i = 0; i < 36; ++i)
        g_pow_state.th_node_temp[i] = t_ref_k;
    const double eff = static_cast<float>(0.86 * 0.5 / cell_reference_power);
    const double sector_area = 0.4 * 10.0 * deg;
    for (float height : {0.8f, 3.0f}) {
        g_pan_geometry.pan_body_height = height;
        update_pow_cylinder();
        const double unit = 1361.0 * eff * sector_area;
        EXPECT_NEAR(g_pow_state.pow_array_power, unit * 10.578894670, 3e-7 * unit * 10.6) << height;
        EXPECT_NEAR(g_pow_state.pow_panel_power[0], unit * std::cos(5.0 * deg), 3e-7 * unit);
        EXPECT_NEAR(g_pow_state.pow_panel_power[5], unit * 0.5635961143, 3e-7 * unit);
        EXPECT_EQ(g_pow_state.pow_panel_power[18], 0.0);
    }
}

TEST_F(CellsAndArray, StartUpDefaultsDeliverNoPower)
{
    // Unregulated bus at the battery voltage, 10 cells x about 1.3 V, while the string is one cell
    // (Voc 1 V): beyond the open-circuit voltage the array gives nothing, though the Sun shines.
    set_model_defaults();
    cel_eol = 0;
    init_pow_state();
    update_pow_environment(g_sim_control.sim_date_start);
    compute_pan_optimal_angle();
    update_pan_rotation(g_sim_control.sim_step);
    update_pow_ext_panels(pi);
    EXPECT_EQ(g_env_state.env_eclipse, 0);
    EXPECT_GT(compute_pan_flux_sun_albedo(g_pow_state.pan_ext_angle, pi), 1000.0);
    EXPECT_GT(g_pow_state.bat_cell_voltage * g_bat.bat_cells_series, 1.0);
    EXPECT_EQ(g_pow_state.pow_cell_eff[0], 0.0f);
    EXPECT_EQ(g_pow_state.pow_array_power, 0.0);
}

TEST(CellModel, DiodeFitAndNominalEfficiency)
{
    set_model_defaults();  // AsGa: Isc 0.53 A, Imp 0.5 A, Voc 1.0 V, Vmp 0.86 V at 28 degC, 16 cm2
    // Vmp Imp / (1368 W/m2 x 16e-4 m2) = 0.43 / 2.1888 = 0.196455; end of life with Imp/Imp0 = 0.85:
    // 0.85 x 0.196455 = 0.166987.
    EXPECT_NEAR(compute_cel_nominal_efficiency(false), 0.196455, 1e-6);
    g_cel.cel_imp_ratio = 0.85f;
    EXPECT_NEAR(compute_cel_nominal_efficiency(true), 0.166987, 1e-6);

    // At 28 degC: Vt = 0.14 / ln(0.53 / 0.03) = 0.048752 V; the fit passes through short circuit,
    // the maximum-power point and open circuit (one cell, one string).
    const cel_diode_fit f = compute_cel_diode_fit(28.0 + 273.15, false);
    ASSERT_TRUE(f.valid);
    EXPECT_NEAR(f.vt, 0.048752, 1e-6);
    EXPECT_NEAR(compute_cel_array_current(f, 0.0), 0.53, 1e-7);
    EXPECT_NEAR(compute_cel_array_current(f, 0.86), 0.5, 1e-6);
    EXPECT_NEAR(compute_cel_array_current(f, 1.0), 0.0, 1e-6);
    EXPECT_EQ(compute_cel_array_current(f, 1.01), 0.0);  // above open circuit
    // 50 degC: Isc = 0.53 + 22 x 0.0003 = 0.5366 A.
    EXPECT_NEAR(compute_cel_diode_fit(50.0 + 273.15, false).isc, 0.5366, 1e-6);
    g_cel.cel_imp = 0.6f;  // above Isc: no fit
    EXPECT_FALSE(compute_cel_diode_fit(28.0 + 273.15, false).valid);
}
