// Upper atmosphere: monthly solar flux (record file and sine law), exospheric temperature of the
// diurnal bulge, and density interpolation. Expected values are worked by hand from the published
// flux records, the table lines and the bulge formula, shown beside each case.

#include "attitude/att_atmosphere.h"
#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "support/file_bytes.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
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
        if (c.found) {
            EXPECT_NEAR(flux, c.flux, 1e-12) << c.year << " " << c.month;
        }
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

// 204 records "YYYY MM " + the flux as %7.1f, month m of 1991..2007 holding 100 + m / 10; record
// `bad` (1-based, 0 none) gets the text `cell` instead.
static QByteArray flux_records(int bad = 0, const QByteArray& cell = QByteArray())
{
    QByteArray bytes;
    for (int r = 1; r <= 204; ++r) {
        const int y = 1991 + (r - 1) / 12, m = (r - 1) % 12 + 1;
        bytes += QByteArray::number(y) + ' ' + QByteArray::number(m).rightJustified(2, '0') + ' ';
        bytes += (r == bad) ? cell : QByteArray::number(100 + r / 10.0, 'f', 1).rightJustified(7, ' ');
    }
    return bytes;
}

TEST(AtmSolarFlux, DamagedFileIsRefusedWhole)
{
    // A record whose characters 9-15 are not a flux within 50 .. 350 (the observed monthly record with
    // a margin that keeps the exospheric temperature within the table's 500 .. 2000 K), or a file of
    // fewer than 204 records, refuses every month, with one message per run that needs it; the intact
    // file gives record r = 100 + r / 10 (record 2 = 1991-02: 100.2). 1991-02-15 is day count
    // 14975 + 31 + 14 = 15020.
    struct Case { QByteArray bytes; bool valid; const char* why; };
    const Case cases[] = {
        {flux_records(), true, "204 records"},
        {flux_records() + "2008 01   140.0", true, "a record after 2007 is not read"},
        {flux_records(9, "   50.0"), true, "the lowest flux accepted"},
        {flux_records(9, "  350.0"), true, "the highest flux accepted"},
        {flux_records(150, "  abc.d"), false, "record 150 not a number"},
        {flux_records(7, "  -12.0"), false, "negative flux"},
        {flux_records(204, "    0.0"), false, "zero flux"},
        {flux_records(49, "    1.0"), false, "a monthly value of 1.0 (Tc = 382.2 K, below the table)"},
        {flux_records(9, "   49.9"), false, "just below the range"},
        {flux_records(9, "  350.1"), false, "just above the range"},
        {flux_records(9, "  1.0e6"), false, "a huge flux"},
        {flux_records(9, "    inf"), false, "an infinite flux"},
        {flux_records(9, "    nan"), false, "not a number"},
        {flux_records().left(203 * 15 + 10), false, "last record cut short"},
        {flux_records().left(203 * 15), false, "cut at a record's end"},
        {QByteArray(), false, "empty file"},
    };
    QTemporaryDir dir;
    const program_folder keep(dir.path());
    message_capture messages;
    messages.start();
    int refused = 0;
    for (const Case& c : cases) {
        const QString path = dir.path() + "/flux_solaire.txt";
        ASSERT_TRUE(write_bytes(path, c.bytes));
        clear_atm_data_fault();  // a new run looks at the file again
        atm_flux_table t;
        EXPECT_EQ(load_atm_solar_flux_table(path, t), c.valid) << c.why;
        double flux = -1.0;
        EXPECT_EQ(read_atm_solar_flux(path, 1991, 2, flux), c.valid) << c.why;
        EXPECT_EQ(flux, c.valid ? 100.2 : -1.0) << c.why;
        // The run's own path: the month's flux, or the file noted and told once.
        clear_atm_data_fault();
        EXPECT_EQ(compute_atm_solar_flux(15020.5), c.valid ? 100.2 : compute_atm_solar_flux_sine(15020.5)) << c.why;
        EXPECT_EQ(report_atm_data_fault(), !c.valid) << c.why;
        EXPECT_EQ(report_atm_data_fault(), !c.valid) << c.why;
        refused += c.valid ? 0 : 1;
        EXPECT_EQ(messages.size(), refused) << c.why;
        QFile::remove(path);
    }
    ASSERT_GT(refused, 0);
    EXPECT_EQ(messages.last().text, QStringLiteral("Fichier de données illisible ou non valable : flux_solaire.txt"));
    clear_atm_data_fault();
    // The three-record fixture (150.0, a text, a record cut short) is refused, its good record too.
    double flux = -1.0;
    EXPECT_FALSE(read_atm_solar_flux(fixture("atm_flux_short.txt"), 1991, 1, flux));
}

TEST(AtmSolarFlux, FileNeededOnlyFor1991To2007)
{
    // Without the file: a date in 1991..2007 notes the file as the data fault (and gives the sine law
    // only as a neutral value); dates before and after use the sine law, no fault, no message.
    // Day counts: 1991-01-01 = 14975, 2008-01-01 = 21184 (see DateSelectsFileOrSineLaw).
    QTemporaryDir empty;
    const program_folder keep(empty.path());
    message_capture messages;
    messages.start();
    struct Case { double jj; bool needed; };
    const Case cases[] = {{14974.5, false}, {21184.0, false}, {30000.0, false}, {14975.0, true}, {21183.9, true}};
    for (const Case& c : cases) {
        clear_atm_data_fault();
        EXPECT_EQ(compute_atm_solar_flux(c.jj), compute_atm_solar_flux_sine(c.jj)) << c.jj;
        EXPECT_EQ(atm_data_fault(), c.needed ? QStringLiteral("flux_solaire.txt") : QString()) << c.jj;
        EXPECT_EQ(report_atm_data_fault(), c.needed) << c.jj;
    }
    // Two needing dates, one message each run (the fault is cleared between the cases).
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].text, QStringLiteral("Fichier de données illisible ou non valable : flux_solaire.txt"));
    EXPECT_EQ(messages[0].icon, msg_icon::critical);
    clear_atm_data_fault();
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
    // 400: 1e-12 5e-12 2.5e-11; 2500: 1e-17 2e-17 3e-17.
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
        {1000, 400, 5e-12, "third row"},
        {500, 1450, 5.00005e-13, "halfway 400-2500 km: (1e-12 + 1e-17) / 2"},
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

TEST(AtmDensity, DamagedTablesAreRefusedWhole)
{
    // Any unreadable line, altitudes that do not increase or do not reach from 100 km to 2500 km, a
    // density <= 0, or a column whose density does not fall from line to line refuse the whole table:
    // every lookup then gives 0 (even under 100 km, where no line would be used) and notes
    // "densite.txt" as the data fault, which is reported once.
    const QByteArray r100 = " 100 1.00E-08 2.00E-08 4.00E-08\n";
    const QByteArray r200 = " 200 1.00E-10 3.00E-10 9.00E-10\n";
    const QByteArray r400 = " 400 1.00E-12 5.00E-12 2.50E-11\n";
    const QByteArray r2500 = "2500 1.00E-17 2.00E-17 3.00E-17\n";
    const QByteArray shipped = read_bytes(kShipped + "/densite.txt");
    ASSERT_EQ(shipped.size(), 1632);  // 51 lines of 31 characters and a line feed
    QByteArray shipped_cut_number = shipped;
    shipped_cut_number.chop(2);  // "... 1.14E-16\n" becomes "... 1.14E-1": 0.114, above the 2400 km line
    QByteArray shipped_edited = shipped;
    shipped_edited.replace(" 400 8.10E-15", " 400 8.10E-13");  // denser than the 380 km line's 500 K value
    struct Case { QByteArray bytes; bool valid; const char* why; };
    const Case cases[] = {
        {r100 + r200 + r400 + r2500, true, "four rows"},
        {r100 + r200 + r400 + r2500 + "\n\n", true, "blank lines at the end"},
        {r100 + r2500, true, "only the two ends"},
        {shipped, true, "the shipped table"},
        {r100 + r2500 + QByteArray(1024 * 1024, '\n'), false, "over 1 MiB (blank lines at the end)"},
        {r100, false, "a single row"},
        {r100 + r200 + r400, false, "ends below 2500 km"},
        {" 110 1.00E-08 2.00E-08 4.00E-08\n" + r200 + r2500, false, "starts above 100 km"},
        {r100 + " 200 1.00E-10 xx.x0E-10 9.00E-10\n" + r2500, false, "a cell that is not a number"},
        {r100 + " 200 1.00E-10 -3.0E-10 9.00E-10\n" + r2500, false, "a negative density"},
        {r100 + r200 + " 400 0.00E+00 5.00E-12 2.50E-11\n" + r2500, false, "a zero density"},
        {r100 + " 200 1.00E-10 3.00E-10 5.00E-08\n" + r2500, false, "denser higher up (2000 K)"},
        {r100 + " 200 1.00E-08 3.00E-10 9.00E-10\n" + r2500, false, "as dense higher up (500 K)"},
        {r100 + " 100 7.00E-09 8.00E-09 9.00E-09\n" + r200 + r2500, false, "an altitude repeated"},
        {r100 + r400 + r200 + r2500, false, "altitudes decreasing"},
        {r100 + r200 + "2500 1.00E-17 2.00E", false, "last line cut short"},
        {r100 + r200 + "2500 1.00E-17 2.00E-17 3.00E-1", false, "last number cut short (3e-1)"},
        {shipped_cut_number, false, "the shipped table, last number cut short"},
        {shipped.left(shipped.size() - 32), false, "the shipped table cut at a line end (ends at 2400 km)"},
        {shipped_edited, false, "the shipped table, 400 km denser than 380 km at 500 K"},
        {r100 + "\n" + r200 + r2500, false, "a blank line between rows"},
        {QByteArray(), false, "empty file"},
    };
    int refused = 0;
    for (const Case& c : cases) refused += c.valid ? 0 : 1;
    QTemporaryDir dir;
    const program_folder keep(dir.path());
    message_capture messages;
    messages.start();
    const QString path = dir.path() + "/densite.txt";
    for (const Case& c : cases) {
        ASSERT_TRUE(write_bytes(path, c.bytes));
        atm_density_table t;
        EXPECT_EQ(load_atm_density_table(path, t), c.valid) << c.why;
        clear_atm_data_fault();
        // 1000 K at 100 km: the first row's 2e-8 (5.51e-8 in the shipped table); 3.43e-6 under 100 km.
        EXPECT_EQ(lookup_atm_density(1000, 100), c.valid ? (c.bytes == shipped ? 5.51e-8 : 2e-8) : 0.0) << c.why;
        EXPECT_EQ(lookup_atm_density(1000, 50), c.valid ? 3.43e-6 : 0.0) << c.why;
        EXPECT_EQ(atm_data_fault(), c.valid ? QString() : QStringLiteral("densite.txt")) << c.why;
        EXPECT_EQ(report_atm_data_fault(), !c.valid) << c.why;
        EXPECT_EQ(report_atm_data_fault(), !c.valid) << c.why;  // still failed, not shown again
        QFile::remove(path);
    }
    EXPECT_EQ(messages.size(), refused);  // one per refused table
    EXPECT_EQ(messages.last().text, QStringLiteral("Fichier de données illisible ou non valable : densite.txt"));

    // Missing, or a folder in its place (unreadable): refused the same way.
    clear_atm_data_fault();
    EXPECT_EQ(lookup_atm_density(1000, 300), 0.0);
    EXPECT_EQ(atm_data_fault(), QStringLiteral("densite.txt"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("densite.txt")));
    clear_atm_data_fault();
    EXPECT_EQ(lookup_atm_density(1000, 300), 0.0);
    EXPECT_EQ(atm_data_fault(), QStringLiteral("densite.txt"));
    // The old fixtures: a non-numeric cell and a repeated altitude are refused.
    atm_density_table t;
    EXPECT_FALSE(load_atm_density_table(fixture("atm_density_bad.txt"), t));
    EXPECT_FALSE(load_atm_density_table(fixture("atm_density_repeat.txt"), t));
    EXPECT_EQ(lookup_atm_density_in(fixture("atm_density_small.txt"), std::nan(""), 300.0), 0.0);
    clear_atm_data_fault();
}

TEST(AtmDensity, TableEditedBetweenRunsIsReadAgain)
{
    // The table is read once; a new run (clear_atm_data_fault) sees an edited file, whether its size
    // or only its modification time changed, and a file that appears or disappears.
    QTemporaryDir dir;
    const program_folder keep(dir.path());
    const QString path = dir.path() + "/densite.txt";
    const QByteArray a = " 100 1.00E-08 2.00E-08 4.00E-08\n 200 1.00E-10 3.00E-10 9.00E-10\n"
                         "2500 1.00E-17 2.00E-17 3.00E-17\n";
    const QByteArray b = " 100 1.00E-08 6.00E-08 4.00E-08\n 200 1.00E-10 3.00E-10 9.00E-10\n"
                         "2500 1.00E-17 2.00E-17 3.00E-17\n";  // same size
    const QByteArray c = " 100 1.00E-08 7.00E-08 4.00E-08\n2500 1.00E-17 2.00E-17 3.00E-17\n";
    clear_atm_data_fault();
    EXPECT_EQ(lookup_atm_density(1000, 100), 0.0);  // no file yet
    ASSERT_TRUE(write_bytes(path, a));
    clear_atm_data_fault();
    EXPECT_EQ(lookup_atm_density(1000, 100), 2e-8);
    EXPECT_TRUE(atm_data_fault().isEmpty());
    ASSERT_TRUE(write_bytes(path, b));
    {
        // Same size: only the modification time tells the edit; set it apart from the first write's.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    clear_atm_data_fault();
    EXPECT_EQ(lookup_atm_density(1000, 100), 6e-8);
    ASSERT_TRUE(write_bytes(path, c));
    clear_atm_data_fault();
    EXPECT_EQ(lookup_atm_density(1000, 100), 7e-8);
    ASSERT_TRUE(QFile::remove(path));
    clear_atm_data_fault();
    EXPECT_EQ(lookup_atm_density(1000, 100), 0.0);
    EXPECT_EQ(atm_data_fault(), QStringLiteral("densite.txt"));
    clear_atm_data_fault();
}

TEST(AtmDensity, FarTemperaturesKeepTheEndColumn)
{
    // Beyond 500 K and 2000 K the columns' straight line holds while it stays above 0; where it would
    // cross 0 the end column's density is taken. Shipped lines: " 100 5.58E-08 5.51E-08 5.45E-08",
    // " 400 8.10E-15 3.69E-13 2.72E-12", "1000 4.79E-16 3.02E-16 2.06E-14".
    atm_density_table table;
    ASSERT_TRUE(load_atm_density_table(kShipped + "/densite.txt", table));
    struct Case { double t, alt, rho; const char* why; };
    const Case cases[] = {
        // 8.10e-15 + (3.69e-13 - 8.10e-15) (100 - 500) / 500 = -2.806e-13: the 500 K column.
        {100, 400, 8.10e-15, "line below 0 at 100 K"},
        {-1e9, 400, 8.10e-15, "absurd temperature"},
        // 5.51e-8 + (5.45e-8 - 5.51e-8) (1e6 - 1000) / 1000 < 0: the 2000 K column.
        {1e6, 100, 5.45e-8, "line below 0 at 1e6 K"},
        // 5.51e-8 + (5.45e-8 - 5.51e-8) (2500 - 1000) / 1000 = 5.42e-8: above 0, the line holds.
        {2500, 100, 5.42e-8, "line kept at 2500 K"},
        // 4.79e-16 + (3.02e-16 - 4.79e-16) (400 - 500) / 500 = 5.144e-16: rising below 500 K, kept.
        {400, 1000, 5.144e-16, "line kept at 400 K"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(lookup_atm_density_in(table, c.t, c.alt), c.rho, c.rho * 1e-12) << c.why;
    }
}

TEST(AtmDensity, AcceptedFilesNeverGiveDensityAtOrBelowZero)
{
    // With any accepted pair of files, at any date (the flux file's months and the sine law's years),
    // any place and any Sun declination, the exospheric temperature stays within what the flux range
    // gives by hand: from 379 + 3.24 * 50 + 0.02 = 541.02 K (night side, no bulge) up to
    // 1.3 (379 + 3.24 * 350) + 0.03 = 1966.93 K (the bulge's peak), inside the table's 500 .. 2000 K;
    // so the density from 100 km up to 2500 km is above 0.
    QByteArray low, high;
    for (int r = 1; r <= 204; ++r) {
        low += "1991 01    50.0";
        high += "1991 01   350.0";
    }
    const QByteArray shipped_flux = read_bytes(kShipped + "/flux_solaire.txt");
    const QByteArray shipped_density = read_bytes(kShipped + "/densite.txt");
    const QByteArray two_ends = " 100 1.00E-08 2.00E-08 4.00E-08\n2500 1.00E-17 2.00E-17 3.00E-17\n";
    const double decl[] = {-0.4091, 0.0, 0.4091};  // [rad] the Sun's declination, -23.44, 0, +23.44 deg
    const double alts[] = {100.0, 150.0, 399.9, 1000.0, 2499.9};  // [km]
    QTemporaryDir dir;
    const program_folder keep(dir.path());
    for (const QByteArray& flux : {low, high, shipped_flux}) {
        for (const QByteArray& density : {shipped_density, two_ends}) {
            ASSERT_TRUE(write_bytes(dir.path() + "/flux_solaire.txt", flux));
            ASSERT_TRUE(write_bytes(dir.path() + "/densite.txt", density));
            clear_atm_data_fault();
            double t_min = 1e9, t_max = 0.0, rho_min = 1e9;
            // The 15th of each month from December 1990 to January 2008, and every 400 days after.
            for (int m = -1; m <= 205 + 40; ++m) {
                const double jj = m <= 205 ? 14975.0 + 14 + m * 30.436875 : 21184.0 + (m - 205) * 400.0;
                for (const double d : decl) {
                    g_orb_state.sun_pos[0] = 1.496e8 * std::cos(d);
                    g_orb_state.sun_pos[1] = 0.0;
                    g_orb_state.sun_pos[2] = 1.496e8 * std::sin(d);
                    for (int lon = -180; lon <= 180; lon += 30) {
                        for (int lat = -90; lat <= 90; lat += 30) {
                            for (const double alt : alts) {
                                const double t = compute_atm_exo_temperature(jj, lon * 0.017453292519943278,
                                                                             lat * 0.017453292519943278, alt);
                                const double rho = lookup_atm_density(t, alt);
                                t_min = std::min(t_min, t);
                                t_max = std::max(t_max, t);
                                rho_min = std::min(rho_min, rho);
                            }
                        }
                    }
                }
            }
            EXPECT_TRUE(atm_data_fault().isEmpty());
            EXPECT_GE(t_min, 541.02 - 1e-9);
            EXPECT_LE(t_max, 1966.93 + 1e-9);
            EXPECT_GT(rho_min, 0.0);
        }
    }
    clear_atm_data_fault();
}
