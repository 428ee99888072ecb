// Batch results: row dates, the loop over the date span, the rounding of the chart bounds, the
// tab-separated export and the power results catalogue.

#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "model/model_defaults.h"
#include "power/power.h"
#include "power/power_records.h"
#include "power/power_results_catalogue.h"
#include "results/results_batch_loop.h"
#include "results/results_chart_bounds.h"
#include "results/results_export.h"
#include "results/results_memory.h"
#include "support/file_bytes.h"
#include "support/pow_project_layout.h"
#include "support/qstring_print.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <sys/resource.h>
#include <unistd.h>

namespace {

double day_count(int year, int month, int day, int hour, int minute, int second)
{
    date_rec d{};
    d.year = static_cast<int16_t>(year);
    d.month = static_cast<int16_t>(month);
    d.day = static_cast<int16_t>(day);
    d.hour = static_cast<int16_t>(hour);
    d.minute = static_cast<int16_t>(minute);
    d.second = static_cast<int16_t>(second);
    return conv_date_to_jj(d);
}

class locale_c : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = QLocale();
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(c);
        set_model_defaults();
    }
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

// A fixed grid of texts, as the results grid hands them to the export.
class text_grid : public QAbstractTableModel {
public:
    QList<QStringList> rows;
    int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(rows.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 7; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole || i.column() >= rows[i.row()].size()) {
            return QVariant();
        }
        return rows[i.row()][i.column()];
    }
};

// The start-up values with a panel layout opened from an energy project (the reader derives the face
// tables of a prism), the clock at the start and the power state after its first step.
void run_first_step_with_layout(int16_t external, int16_t shape)
{
    set_model_defaults();
    ASSERT_TRUE(open_pow_project_with_layout(external != 0, shape));
    g_sim_control.sim_date_current = g_sim_control.sim_date_start;
    init_pow_state();
    run_pow_step();
}

}  // namespace

using results_bounds = locale_c;
using results_loop = locale_c;
using results_text = locale_c;
using results_catalogue = locale_c;

TEST_F(results_bounds, magnitude_rounds_up_to_2_5_10_on_the_three_digit_mantissa)
{
    struct row {
        double in;
        double out;
    };
    // Mantissa m of "0.00e+00": m <= 2 -> 2, m <= 5 -> 5, else 10, times 10^E.
    const row cases[] = {
        {123.4, 200.0},  // 1.23e+02
        {0.731, 1.0},    // 7.31e-01 -> 10e-01
        {4.2, 5.0},      // 4.20e+00
        {2.004, 2.0},    // 2.00e+00, below the value
        {20.04, 20.0},   // 2.00e+01
        {3.7, 5.0},
        {0.03, 0.05},    // 3.00e-02
        {730.0, 1000.0}, // 7.30e+02
        {0.2, 0.2},      // 2.00e-01
        {5.0, 5.0},      // 5.00e+00, boundary of the 5 class
        {5.004, 5.0},    // 5.00e+00 after rounding the mantissa
        {5.006, 10.0},   // 5.01e+00
        {0.0, 0.0},
    };
    for (const row& c : cases) {
        EXPECT_NEAR(round_chart_magnitude(c.in), c.out, 1e-12 * c.out) << c.in;
    }
}

TEST_F(results_bounds, end_of_run_bounds_keep_zero_or_become_symmetric)
{
    struct row {
        double vmax, vmin, rmax, rmin;
    };
    const row cases[] = {
        {123.4, 0.0, 200.0, 0.0},  // all positive
        {0.0, -3.7, 5.0, -5.0},    // all negative: symmetric on 3.7, rounded to 5
        {1.5, -12.0, 20.0, -20.0}, // both signs, larger magnitude 12
        {1.0, -2.5, 5.0, -5.0},
        {0.2, 0.0, 0.2, 0.0},      // both boxes then show 0
        {0.0, 0.0, 0.0, 0.0},      // no value: bounds stay 0
    };
    for (const row& c : cases) {
        double vmax = c.vmax;
        double vmin = c.vmin;
        round_chart_bounds(vmax, vmin);
        EXPECT_NEAR(vmax, c.rmax, 1e-12) << c.vmax << " " << c.vmin;
        EXPECT_NEAR(vmin, c.rmin, 1e-12) << c.vmax << " " << c.vmin;
    }
}

TEST_F(results_loop, rows_are_dated_from_their_number_and_include_the_end_date)
{
    // 21/03/2001 00:00:00 .. 01:00:00 at 600 s: 7 rows, 00:00:00 .. 01:00:00 (10 min apart).
    sim_control_rec& clk = g_sim_control;
    clk.sim_date_start = day_count(2001, 3, 21, 0, 0, 0);
    clk.sim_date_end = day_count(2001, 3, 21, 1, 0, 0);
    clk.sim_step = 600;
    clk.sim_date_current = clk.sim_date_start;
    QStringList dates;
    std::vector<double> progress;
    int samples = 0;
    results_loop_hooks h;
    h.sample = [&] { ++samples; };
    h.write_row = [&](int32_t r) { dates << conv_jj_to_str(results_row_date(clk.sim_date_start, r, clk.sim_step)); };
    h.progress = [&](double p) { progress.push_back(p); };
    EXPECT_EQ(run_results_loop(results_clock_span(), h), 7);
    EXPECT_EQ(samples, 7);
    const QStringList expected = {"21/03/2001 00:00:00", "21/03/2001 00:10:00", "21/03/2001 00:20:00",
                                  "21/03/2001 00:30:00", "21/03/2001 00:40:00", "21/03/2001 00:50:00",
                                  "21/03/2001 01:00:00"};
    EXPECT_EQ(dates, expected);
    // Progress of row r: r x 600 s over 3600 s.
    ASSERT_EQ(progress.size(), 7u);
    for (size_t r = 0; r < 7; ++r) {
        EXPECT_NEAR(progress[r], 100.0 * r / 6.0, 1e-6);
    }
    // The clock is left one step past the last row: 01:10:00.
    EXPECT_NEAR(clk.sim_date_current, day_count(2001, 3, 21, 1, 10, 0), 1e-6 / 86400.0 * 1000);
}

TEST_F(results_loop, rows_keep_the_span_and_step_the_run_started_with)
{
    // 21/03/2001 00:00:00 .. 01:00:00 at 600 s: 7 rows, 10 min apart, whatever the clock's record says
    // once the run has begun (its step set to 1 s and its end ten years on at the third row).
    sim_control_rec& clk = g_sim_control;
    clk.sim_date_start = day_count(2001, 3, 21, 0, 0, 0);
    clk.sim_date_end = day_count(2001, 3, 21, 1, 0, 0);
    clk.sim_step = 600;
    const results_span span = results_clock_span();
    std::vector<double> sampled;
    results_loop_hooks h;
    h.sample = [&] { sampled.push_back(clk.sim_date_current); };
    h.write_row = [&](int32_t r) {
        if (r == 2) {
            clk.sim_step = 1;
            clk.sim_date_end += 3652.0;
        }
    };
    EXPECT_EQ(run_results_loop(span, h), 7);
    ASSERT_EQ(sampled.size(), 7u);
    for (size_t r = 0; r < sampled.size(); ++r) {
        EXPECT_NEAR(sampled[r], day_count(2001, 3, 21, 0, 0, 0) + 600.0 * r / 86400.0, 1e-3 / 86400.0) << r;
    }
}

TEST_F(results_loop, stops_after_the_step_of_the_request_and_takes_no_step_on_a_reversed_span)
{
    sim_control_rec& clk = g_sim_control;
    struct row {
        double start_h, end_h;
        int stop_after;  // rows before the stop request, -1 never
        int rows;
    };
    const row cases[] = {
        {0.0, 1.0, 3, 3},    // stop requested during the third step
        {2.0, 1.0, -1, 0},   // start after end: no step
        {1.0, 1.0, -1, 1},   // zero span: one row
    };
    for (const row& c : cases) {
        clk.sim_date_start = day_count(2001, 3, 21, 0, 0, 0) + c.start_h / 24.0;
        clk.sim_date_end = day_count(2001, 3, 21, 0, 0, 0) + c.end_h / 24.0;
        clk.sim_step = 60;
        clk.sim_date_current = clk.sim_date_start;
        int written = 0;
        double last_progress = -1;
        results_loop_hooks h;
        h.sample = [] {};
        h.write_row = [&](int32_t) { ++written; };
        h.progress = [&](double p) { last_progress = p; };
        h.stop_requested = [&] { return c.stop_after >= 0 && written >= c.stop_after; };
        EXPECT_EQ(run_results_loop(results_clock_span(), h), c.rows);
        EXPECT_EQ(written, c.rows);
        if (c.start_h == c.end_h) {
            EXPECT_EQ(last_progress, 100.0);  // a zero span counts as done
        }
    }
}

TEST_F(results_loop, row_count_is_exact_for_every_span_and_step)
{
    // A span of exactly k steps gives k + 1 rows, the last on the end date, whatever the step:
    // a year (365 days) at 10 s is 31,536,000 s / 10 = 3,153,600 steps; ten years from 2001 hold two
    // leap days (2004, 2008): 3652 days; a century of whole days overflows 32-bit seconds
    // (36,525 x 86,400 = 3.16e9 s > 2^31).
    sim_control_rec& clk = g_sim_control;
    struct row {
        double days;
        int32_t step;
        int32_t rows;
        const char* last;  // date of the last row
    };
    const row cases[] = {
        {365.0, 10, 3153601, "01/01/2002 00:00:00"},
        {365.0, 60, 525601, "01/01/2002 00:00:00"},
        {3652.0, 60, 3652 * 1440 + 1, "01/01/2011 00:00:00"},
        {1.0, 7, 86400 / 7 + 1, "01/01/2001 23:59:54"},  // 12,342 steps of 7 s = 86,394 s
        {36525.0, 86400, 36526, "01/01/2101 00:00:00"},
    };
    for (const row& c : cases) {
        clk.sim_date_start = day_count(2001, 1, 1, 0, 0, 0);
        clk.sim_date_end = clk.sim_date_start + c.days;
        clk.sim_step = c.step;
        clk.sim_date_current = clk.sim_date_start;
        double last_sampled = 0.0;
        results_loop_hooks h;
        h.sample = [&] { last_sampled = clk.sim_date_current; };
        h.write_row = [](int32_t) {};
        EXPECT_EQ(run_results_loop(results_clock_span(), h), c.rows) << c.days << " days at " << c.step << " s";
        // The clock of the last row is the row's own date (less the 0.1 s of the shown text).
        EXPECT_EQ(conv_jj_to_str(last_sampled + 0.1 / 86400.0), QString::fromLatin1(c.last));
        EXPECT_EQ(conv_jj_to_str(results_row_date(clk.sim_date_start, c.rows - 1, c.step)),
                  QString::fromLatin1(c.last));
    }
}

TEST(results_memory, a_run_that_does_not_fit_is_refused_with_its_rows_and_memory)
{
    // 1 Mo = 1,048,576 bytes; the rows may take three quarters of the room. Rows of 63 bytes (the
    // grid's: a date and a mark, six numbers and six patterns = 8 + 1 + 6 x (8 + 1)).
    constexpr uint64_t mo = 1048576;
    constexpr int64_t grid_max = 2147483646;
    struct row {
        int64_t rows;
        uint64_t room;  // [bytes]
        const char* text;
    };
    const row cases[] = {
        // A day at 1 s: 86,401 rows x 63 = 5,443,263 bytes, within 3/4 of 8 Mo = 6 Mo.
        {86401, 8 * mo, ""},
        // Two weeks at 1 s: 14 x 86,400 + 1 = 1,209,601 rows x 63 = 76,204,863 bytes = 72.7 Mo, up to 73;
        // 3/4 of 64 Mo = 48 Mo.
        {1209601, 64 * mo, "Calcul impossible : 1209601 lignes demandent 73 Mo de mémoire, 48 Mo disponibles."},
        // Ten years from 2001 at 1 s: 3652 x 86,400 + 1 = 315,532,801 rows x 63 = 19,878,566,463 bytes
        // = 18,957.7 Mo, up to 18,958; 3/4 of 16 Go = 12,288 Mo.
        {315532801, 16384 * mo, "Calcul impossible : 315532801 lignes demandent 18958 Mo de mémoire, 12288 Mo disponibles."},
        // Exactly the usable memory fits; one row more does not: 3/4 of 84 x 65,536 = 4,128,768 bytes
        // = 65,536 rows of 63 bytes (3.94 Mo, up to 4; 3.94 Mo down to 3).
        {65536, 84 * 65536, ""},
        {65537, 84 * 65536, "Calcul impossible : 65537 lignes demandent 4 Mo de mémoire, 3 Mo disponibles."},
        {0, 0, ""},
        // Memory enough, but more rows than the grid can number.
        {grid_max + 1, UINT64_MAX, "Calcul impossible : 2147483647 lignes, le tableau en tient au plus 2147483646."},
    };
    for (const row& c : cases) {
        EXPECT_EQ(results_run_fit_fault(c.rows, 63, c.room, grid_max), QString::fromUtf8(c.text)) << c.rows;
    }
}

TEST(results_memory, room_stays_within_the_address_space_limit)
{
    // With the address space limited to what the process holds now plus 100 Mo, at most 100 Mo are
    // free (a little less: the process may take some in between).
    constexpr uint64_t mo = 1048576;
    QFile statm(QStringLiteral("/proc/self/statm"));
    ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
    const uint64_t held = statm.readAll().split(' ').value(0).toULongLong() * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    ASSERT_GT(held, 0u);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = held + 100 * mo;
    if (saved.rlim_max != RLIM_INFINITY && lowered.rlim_cur > saved.rlim_max) {
        GTEST_SKIP() << "the hard limit is lower than the test's";
    }
    ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
    const uint64_t room = results_memory_room();
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    EXPECT_LE(room, 100 * mo);
    EXPECT_GE(room, 90 * mo);
}

TEST_F(results_loop, row_date_of_a_long_run_has_no_drift)
{
    // Row 525600 of a 60 s run: exactly 365 days after the start, plus 0.1 s.
    const double start = day_count(2001, 1, 1, 0, 0, 0);
    EXPECT_EQ(conv_jj_to_str(results_row_date(start, 525600, 60)), QStringLiteral("01/01/2002 00:00:00"));
    EXPECT_EQ(conv_jj_to_str(results_row_date(start, 1, 1)), QStringLiteral("01/01/2001 00:00:01"));
}

TEST_F(results_text, header_and_rows_are_tab_separated_latin1_with_crlf)
{
    const QStringList cols = {" Puissance GS (W) ", "Flux albedo (W/m²)", "--", "--", "--", "--"};
    const QStringList pans = {"", "Panneau 2 (+Y)", "", "", "", ""};
    const QByteArray header = results_text_header(cols, pans);
    EXPECT_EQ(header, QByteArray("Date\tPuissance GS (W)\tFlux albedo (W/m\xB2)\t--\t--\t--\t--\t\r\n"
                                 "...\t\tPanneau 2 (+Y)\t\t\t\t\t\r\n"));
    EXPECT_EQ(results_text_row({"", "", "", "", "", "", ""}), QByteArray("\t\t\t\t\t\t\r\n"));
}

TEST_F(results_text, export_writes_every_grid_row_empty_ones_included)
{
    // 7 computed rows in a 16-row grid: 2 header lines and 16 row lines.
    text_grid g;
    for (int r = 0; r < 16; ++r) {
        g.rows << (r < 7 ? QStringList{QStringLiteral("21/03/2001 00:%1:00").arg(r * 10, 2, 10, QLatin1Char('0')),
                                       "12.50", "", "", "", "", "-0.25"}
                         : QStringList{});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("res.txt");
    ASSERT_TRUE(write_results_text(path, {"a", "--", "--", "--", "--", "b"}, {"", "", "", "", "", ""}, g));
    const QList<QByteArray> lines = read_bytes(path).split('\n');
    ASSERT_EQ(lines.size(), 2 + 16 + 1);  // the last CR LF leaves an empty piece
    EXPECT_EQ(lines[2], QByteArray("21/03/2001 00:00:00\t12.50\t\t\t\t\t-0.25\r"));
    EXPECT_EQ(lines[17], QByteArray("\t\t\t\t\t\t\r"));
    EXPECT_FALSE(write_results_text(dir.filePath("missing/res.txt"), {}, {}, g));
}

TEST_F(results_catalogue, list_holds_dash_15_common_items_and_those_of_the_mode)
{
    EXPECT_EQ(pow_exp_captions(1).size(), 37);  // 1 + 15 + 21
    EXPECT_EQ(pow_exp_captions(2).size(), 26);  // 1 + 15 + 10
    EXPECT_EQ(pow_exp_captions(3).size(), 29);  // 1 + 15 + 13
    EXPECT_EQ(pow_exp_captions(1)[16], QStringLiteral("Angle d'incidence Solaire (°)"));
    EXPECT_EQ(pow_exp_captions(3)[16], QStringLiteral("Angle d'incidence solaire (°)"));
    EXPECT_EQ(pow_exp_captions(2)[25], QStringLiteral("Température Panneaux min (°C)"));

    struct row {
        int16_t external, shape, faces;
        int16_t mode;
    };
    const row cases[] = {{-1, 2, 4, 1}, {0, 2, 4, 2}, {0, 0, 4, 3}, {0, 1, 6, 3}};
    for (const row& c : cases) {
        g_pan_geometry.pan_external = c.external;
        g_pan_geometry.pan_body_shape = c.shape;
        EXPECT_EQ(pow_exp_mode(), c.mode);
    }
}

TEST_F(results_catalogue, face_texts_and_sector_extremes)
{
    struct row {
        int value, faces;
        const char* text;  // nullptr: refused
    };
    const row cases[] = {{1, 4, "1 (+X)"}, {3, 4, "3 (-X)"}, {4, 4, "4 (-Y)"}, {5, 4, nullptr},
                         {5, 6, "5"},      {6, 6, "6"},      {0, 6, nullptr},  {7, 6, nullptr}};
    for (const row& c : cases) {
        QString t = QStringLiteral("old");
        EXPECT_EQ(pow_exp_face_text(c.value, static_cast<int16_t>(c.faces), t), c.text != nullptr);
        EXPECT_EQ(t, c.text ? QString::fromLatin1(c.text) : QStringLiteral("old"));
    }
    // Equal maxima: the last wins; equal minima: the first wins.
    double temp[39] = {};
    for (double& t : temp) {
        t = 300.0;
    }
    temp[5] = 350.0;
    temp[20] = 350.0;
    temp[7] = 250.0;
    temp[30] = 250.0;
    temp[36] = 400.0;  // not a sector node
    int imax = -1;
    int imin = -1;
    find_sector_extremes(temp, imax, imin);
    EXPECT_EQ(imax, 20);
    EXPECT_EQ(imin, 7);
}

TEST_F(results_catalogue, battery_items_follow_the_sign_and_time_rules)
{
    g_sim_control.sim_date_current = g_sim_control.sim_date_start;
    init_pow_state();
    run_pow_step();
    pow_state_rec& s = g_pow_state;
    g_bat.bat_cells_parallel = 3;
    g_bat.bat_cells_series = 10;
    g_sim_control.sim_step = 60;
    struct row {
        double bat_power, cell_current;
        int32_t discharge_s, charge_s;
        const char* current;   // 3 x cell current, negative while discharging
        const char* discharge; // (discharge - step) / 60, 0 when not positive
        const char* charge;    // charge / 60
    };
    const row cases[] = {
        {10.0, 2.0, 60, 90, "-6.000", "0.0", "1.5"},
        {-10.0, 2.0, 30, 0, "6.000", "0.0", "0.0"},
        {5.0, 0.5, 150, 600, "-1.500", "1.5", "10.0"},
    };
    for (const row& c : cases) {
        s.bat_power = c.bat_power;
        s.bat_cell_current = c.cell_current;
        s.bat_cell_voltage = 1.25;
        s.bat_discharge_time = c.discharge_s;
        s.bat_charge_time = c.charge_s;
        exp_value_table_t t;
        fill_pow_exp_values(t);
        EXPECT_EQ(t[0][0], QString::fromLatin1(c.current));
        EXPECT_EQ(t[2][0], QStringLiteral("12.500"));  // 10 x 1.25 V
        EXPECT_EQ(t[3][0], QString::fromLatin1(c.discharge));
        EXPECT_EQ(t[4][0], QString::fromLatin1(c.charge));
        EXPECT_EQ(t[10][0], QString::number(c.bat_power, 'f', 2));
    }
    // The locale's decimal separator.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    exp_value_table_t t;
    fill_pow_exp_values(t);
    EXPECT_EQ(t[0][0], QStringLiteral("-1,500"));
}

TEST_F(results_catalogue, per_face_values_are_written_for_each_face_only)
{
    struct row {
        int16_t shape;
        int faces;
    };
    for (const row c : {row{0, 4}, row{1, 6}}) {
        run_first_step_with_layout(0, c.shape);
        ASSERT_EQ(g_pan_geometry.pan_body_face_count, c.faces);
        exp_value_table_t t;
        fill_pow_exp_values(t);
        for (int p = 0; p < 6; ++p) {
            EXPECT_EQ(t[15][p].isEmpty(), p >= c.faces) << p;
            EXPECT_EQ(t[24][p].isEmpty(), p >= c.faces) << p;
        }
        // Face temperature: node p in kelvin less 273.15.
        EXPECT_EQ(t[24][1], QString::number(g_pow_state.th_node_temp[1] - 273.15, 'f', 2));
        EXPECT_FALSE(t[25][0].isEmpty());
        EXPECT_TRUE(t[25][1].isEmpty());
    }
}

TEST_F(results_catalogue, a_sampling_limited_to_the_shown_elements_writes_the_same_texts)
{
    // Each configuration: the full table of one step, then a table that asks for three elements only
    // (one common item, one item of the mode, one of the last face) starting from marker texts.
    struct row {
        int16_t external, shape, faces;
        int mode_item;  // quantity index of the mode asked for
    };
    for (const row c : {row{-1, 0, 0, 26}, row{0, 2, 0, 23}, row{0, 0, 4, 24}, row{0, 1, 6, 19}}) {
        run_first_step_with_layout(c.external, c.shape);
        if (c.faces > 0) {
            ASSERT_EQ(g_pan_geometry.pan_body_face_count, c.faces);
        }
        exp_value_table_t full;
        fill_pow_exp_values(full);
        const int last_face = c.faces > 0 ? c.faces - 1 : 0;
        exp_value_mask_t wanted{};
        wanted[11] = 1;                                           // "Puissance GS (W)", panel 0
        wanted[static_cast<size_t>(c.mode_item)] = static_cast<uint8_t>(1u << last_face);
        exp_value_table_t part;
        for (auto& q : part) {
            q.fill(QStringLiteral("kept"));
        }
        fill_pow_exp_values(part, &wanted);
        for (int i = 0; i < 50; ++i) {
            for (int p = 0; p < 6; ++p) {
                const bool asked = (wanted[static_cast<size_t>(i)] >> p & 1u) != 0;
                EXPECT_EQ(part[i][p], asked ? full[i][p] : QStringLiteral("kept")) << i << " " << p;
            }
        }
        EXPECT_FALSE(full[static_cast<size_t>(c.mode_item)][static_cast<size_t>(last_face)].isEmpty());
    }
}
