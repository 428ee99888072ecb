// Upper atmosphere: monthly solar flux (record file and sine law), exospheric temperature of the
// diurnal bulge, and density interpolation. Expected values are worked by hand from the published
// flux records, the table lines and the bulge formula, shown beside each case.

#include "attitude/att_atmosphere.h"
#include "common/sim_control.h"
#include "orbit/orb_records.h"
#include "shell/model_defaults.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace {

const QString kFixtures = QStringLiteral(VESKAN_TEST_DATA);
const QString kShipped = QStringLiteral(VESKAN_TEST_DATA "/../../resources/data");

QString fixture(const char* name) { return kFixtures + QLatin1Char('/') + QLatin1String(name); }

// Points the program folder at dir for one test, from the start-up defaults, and restores it.
struct program_folder {
    QString saved = app_base_path;
    explicit program_folder(const QString& dir)
    {
        set_model_defaults();
        app_base_path = dir;
    }
    ~program_folder() { app_base_path = saved; }
};

} // namespace

TEST(AtmSolarFlux, SineLawAtQuarterPeriods)
{
    // F = 135 + 65 sin(2 pi (jj - 17712) / 36525): 135 at 17712, 200 a quarter period later, 70 at three quarters.
    struct Case { double jj, flux; };
    const Case cases[] = {{17712.0, 135.0}, {17712.0 + 36525.0 / 4, 200.0}, {17712.0 + 36525.0 * 3 / 4, 70.0},
                          {17712.0 + 36525.0 / 2, 135.0}};
    for (const Case& c : cases) EXPECT_NEAR(compute_atm_solar_flux_sine(c.jj), c.flux, 1e-9) << c.jj;
}

TEST(AtmSolarFlux, ShippedRecordsByMonth)
{
    // Records of the shipped file (NOAA monthly observed F10.7): first, December 1994 (record 48), last.
    struct Case { int year, month; bool found; double flux; };
    const Case cases[] = {{1991, 1, true, 229.4}, {1994, 12, true, 77.4}, {2007, 12, true, 78.5},
                          {2008, 1, false, 0.0},  {1990, 12, false, 0.0}};
    for (const Case& c : cases) {
        double flux = 0.0;
        EXPECT_EQ(read_atm_solar_flux(kShipped + "/flux_solaire.txt", c.year, c.month, flux), c.found) << c.year;
        if (c.found) EXPECT_NEAR(flux, c.flux, 1e-12) << c.year << " " << c.month;
    }
}

TEST(AtmSolarFlux, DateSelectsFileOrSineLaw)
{
    // Day counts: 2008-01-01 is 58 * 365 + 14 leap days = 21184, so 2007-12-15 is 21167;
    // 1991-01-01 is 41 * 365 + 10 = 14975, so 1990-12-15 is 14958.
    const program_folder keep(kShipped);
    EXPECT_NEAR(compute_atm_solar_flux(21167.5), 78.5, 1e-12);
    // Outside 1991..2007: 135 + 65 sin(2 pi (21184.5 - 17712) / 36525) = 171.5597, and 105.3450 for 14958.
    EXPECT_NEAR(compute_atm_solar_flux(21184.5), 171.559692, 1e-5);
    EXPECT_NEAR(compute_atm_solar_flux(14958.0), 105.345004, 1e-5);
}

TEST(AtmSolarFlux, UnreadableRecordFallsBackToSineLaw)
{
    // Fixture: record 1 holds 150.0, record 2 text that is not a number, record 3 cut short.
    struct Case { int month; bool found; };
    const Case cases[] = {{1, true}, {2, false}, {3, false}};
    for (const Case& c : cases) {
        double flux = -1.0;
        EXPECT_EQ(read_atm_solar_flux(fixture("atm_flux_short.txt"), 1991, c.month, flux), c.found) << c.month;
        EXPECT_EQ(flux, c.found ? 150.0 : -1.0);
    }
    QTemporaryDir empty;
    const program_folder keep(empty.path());
    EXPECT_NEAR(compute_atm_solar_flux(21167.5), compute_atm_solar_flux_sine(21167.5), 0.0);
}

TEST(AtmExoTemperature, DiurnalBulgeByHand)
{
    // Tc = 379 + 3.24 F; Tl = Tc (1 + 0.3 s) (1 + 0.3 (cos^2.2 eta - s) / (1 + 0.3 s) cos^3(tau / 2)),
    // s = sin^2.2 theta, eta = |lat - decl| / 2, theta = |lat + decl| / 2,
    // tau = H - 37 deg + 6 deg sin(H + 43 deg) in (-pi, pi]; + 0.02 K below 200 km, + 0.03 K above.
    // A: F 135, lat = decl = 0, H = 0: tau = -0.574353, Tc = 816.4, 816.4 (1 + 0.3 * 0.882135) + 0.03.
    // B: F 135, lat = decl = 0.4, H = 0, 150 km: s = sin(0.4)^2.2 = 0.120935, + 0.02.
    // C: F 80, lat 0.3, decl -0.2, H = pi: eta 0.25, theta 0.05, tau = 2.424402, Tc = 638.2.
    struct Case { double flux, lat, decl, ha, alt, t; };
    const Case cases[] = {
        {135, 0.0, 0.0, 0.0, 300.0, 1032.475139},
        {135, 0.4, 0.4, 0.0, 150.0, 1036.091208},
        {80, 0.3, -0.2, 3.141592653589793, 300.0, 646.202323},
        {80, 0.3, -0.2, 3.141592653589793 + 4 * 3.14159265358979, 300.0, 646.202323},  // two turns later
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(compute_atm_exo_temperature_kernel(c.flux, c.lat, c.decl, c.ha, c.alt), c.t, 1e-5) << c.lat;
    }
    // The geomagnetic term with Kp = 0: 0.02 K under 200 km, 0.03 K from 200 km.
    EXPECT_NEAR(compute_atm_exo_temperature_kernel(135, 0, 0, 0, 200.0) -
                    compute_atm_exo_temperature_kernel(135, 0, 0, 0, 199.9), 0.01, 1e-9);
}

TEST(AtmExoTemperature, WarmestPointOfTheBulge)
{
    // Sun on the inertial +X axis (right ascension 0, declination 0), latitude 0: along the equator the
    // temperature peaks where tau = 0 (37 deg - 6 deg sin 43 deg east of the sub-solar point), at
    // Tc (1 + 0.3) + 0.03 with the record of 2007-12 (78.5): Tc = 379 + 3.24 * 78.5 = 633.34.
    const program_folder keep(kShipped);
    g_orb_state.sun_pos[0] = 1.496e8;
    g_orb_state.sun_pos[1] = 0.0;
    g_orb_state.sun_pos[2] = 0.0;
    const double jj = 21167.5;
    double best = 0.0;
    for (int i = -1800; i < 1800; ++i) {
        best = std::max(best, compute_atm_exo_temperature(jj, i * 0.1 * 0.017453292519943278, 0.0, 300.0));
    }
    EXPECT_NEAR(best, 633.34 * 1.3 + 0.03, 0.01);
    // A Sun vector of zero length (orbit state not computed yet) gives a finite temperature.
    g_orb_state.sun_pos[0] = 0.0;
    EXPECT_TRUE(std::isfinite(compute_atm_exo_temperature(jj, 0.0, 0.0, 300.0)));
}

TEST(AtmDensity, SmallTableInterpolation)
{
    // Fixture rows (km; 500 K, 1000 K, 2000 K): 100: 1e-8 2e-8 4e-8; 200: 1e-10 3e-10 9e-10;
    // 400: 1e-12 5e-12 2.5e-11.
    struct Case { double t, alt, rho; const char* why; };
    const Case cases[] = {
        {1000, 200, 3e-10, "table point, 1000 K column"},
        {500, 200, 1e-10, "500 K column"},
        {2000, 200, 9e-10, "2000 K column"},
        {750, 200, 2e-10, "halfway 500-1000 K: (1e-10 + 3e-10) / 2"},
        {1500, 200, 6e-10, "halfway 1000-2000 K: (3e-10 + 9e-10) / 2"},
        {1000, 150, 1.015e-8, "halfway 100-200 km: (2e-8 + 3e-10) / 2"},
        {500, 150, 5.05e-9, "(1e-8 + 1e-10) / 2"},
        {1500, 300, 3.075e-10, "(1.525e-10 + 4.625e-10) / 2 from the two 300 km midpoints"},
        {1000, 100, 2e-8, "first row"},
        {1000, 400, 5e-12, "last row"},
        {1000, 99.9, 3.43e-6, "under 100 km"},
        {1000, 2500, 0.0, "from 2500 km"},
        {1000, 3000, 0.0, "above 2500 km"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(lookup_atm_density_in(fixture("atm_density_small.txt"), c.t, c.alt), c.rho,
                    std::fabs(c.rho) * 1e-12)
            << c.why;
    }
}

TEST(AtmDensity, ShippedTableRows)
{
    // Lines of the shipped table: " 100 5.58E-08 5.51E-08 5.45E-08", " 400 8.10E-15 3.69E-13 2.72E-12".
    const program_folder keep(kShipped);
    struct Case { double t, alt, rho; };
    const Case cases[] = {{1000, 100, 5.51e-8}, {500, 100, 5.58e-8}, {2000, 400, 2.72e-12}, {1000, 400, 3.69e-13}};
    for (const Case& c : cases) EXPECT_NEAR(lookup_atm_density(c.t, c.alt), c.rho, c.rho * 1e-12) << c.alt;
}

TEST(AtmDensity, DamagedOrMissingTables)
{
    struct Case { const char* file; double t, alt, rho; const char* why; };
    const Case cases[] = {
        {"atm_density_bad.txt", 1000, 150, 0.0, "a line that does not convert: no density"},
        {"atm_density_bad.txt", 1000, 50, 3.43e-6, "under 100 km no line is needed"},
        {"atm_density_repeat.txt", 1000, 100, 2e-8, "two rows at 100 km: the lower row, no 0 / 0"},
        {"atm_density_repeat.txt", 1000, 150, 4.15e-9, "(8e-9 + 3e-10) / 2 between the second 100 km row and 200 km"},
        {"atm_density_one_line.txt", 1000, 150, 2e-8, "a single row: its values"},
        {"no_such_table.txt", 1000, 150, 0.0, "missing file"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(lookup_atm_density_in(fixture(c.file), c.t, c.alt), c.rho, c.rho * 1e-12) << c.why;
    }
    EXPECT_EQ(lookup_atm_density_in(fixture("atm_density_small.txt"), std::nan(""), 300.0), 0.0);
}
