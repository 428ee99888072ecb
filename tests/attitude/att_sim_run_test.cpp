// Attitude simulation run: the results file byte for byte, its decimated read-back and a body at rest.
#include "attitude/att_records.h"
#include "attitude/att_sim_run.h"
#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "support/file_bytes.h"
#include "support/message_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr double pi = 3.14159265358979;

class AttSimRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_model_defaults();
        saved_base_ = app_base_path;
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("temp")));
        app_base_path = dir_.path();
    }
    void TearDown() override { app_base_path = saved_base_; }

    QString results_path() const { return dir_.path() + QStringLiteral("/temp/temp.tmp"); }

    // The shipped data files into the program folder, all or only the one named.
    void copy_data_files(const QString& only = QString()) const
    {
        for (const QString& name : {QStringLiteral("densite.txt"), QStringLiteral("flux_solaire.txt")}) {
            if (only.isEmpty() || only == name) {
                ASSERT_TRUE(QFile::copy(QStringLiteral(VESKAN_TEST_DATA "/../../resources/data/") + name,
                                        dir_.path() + QLatin1Char('/') + name));
            }
        }
    }

    QTemporaryDir dir_;
    QString saved_base_;
};

const QByteArray column_line =
    "\"j_courant\",\"omega(0) * (180 / pi)\",\"omega(1) * (180 / pi)\",\"omega(2) * (180 / pi)\","
    "\"omega(3) * (180 / pi)\",\"omega(4) * (180 / pi)\",\"omega(5) * (180 / pi)\","
    "\"yd(0) * (180 / pi)\",\"yd(2) * (180 / pi)\",\"yd(1) * (180 / pi)\","
    "\"yd(3) * (30 / pi)\",\"yd(4) * (30 / pi)\",\"yd(5) * (30 / pi)\","
    "\"yi(0) * (180 / pi)\",\"yi(1) * (180 / pi)\",\"yi(2) * (180 / pi)\","
    "\"yi(3) * (30 / pi)\",\"yi(4) * (30 / pi)\",\"yi(5) * (30 / pi)\","
    "\"om(0) * (180 / pi)\",\"om(1) * (180 / pi)\",\"om(2) * (180 / pi)\","
    "\"ctot(0)\",\"ctot(1)\",\"ctot(2)\"\r\n";

TEST_F(AttSimRun, TwoStepRunWritesHeaderColumnsAndRecords)
{
    // Span 18262.5 .. 18262.75 by 0.25 day (21600 s): steps start at 18262.5 and 18262.75, then
    // 18263.0 is past the end. Write interval 1: the first record, then one after each step carrying
    // the date at the step's start.
    g_att.att_wheel_rate[1] = pi / 180;  // 1 deg/s: wheels on, om(1) = 1 deg/s at rest
    g_att_torque.ctot[0] = 3.0;          // torque left by an earlier evaluation, N m
    int calls = 0;
    const att_sim_step_fn step = [&calls](const double& dt, const double&) {
        EXPECT_DOUBLE_EQ(dt, 21600.0);
        ++calls;
        if (calls == 1) {
            g_att_state.yd[0] = pi / 2;    // 90 deg
            g_att_state.yd[3] = pi / 30;   // 1 rev/min
            g_att_torque.ctot[0] = 0.5;
            g_att_torque.ctot[1] = -1.25e-6;
            g_att_torque.ctot[2] = 0.0;
        } else {
            g_att_state.yi[2] = pi;         // 180 deg
            g_att_state.omega[2] = pi / 180;  // 1 deg/s
            g_att_torque.ctot[0] = 0.0;
            g_att_torque.ctot[1] = 0.0;
            g_att_torque.ctot[2] = 2e20;
        }
    };
    att_sim_run_rec run;
    run.begin_time = 18262.5;
    run.end_time = 18262.75;
    run.time_step = 0.25;
    run.write_interval = 1;
    ASSERT_TRUE(run_att_sim(run, {}, step));
    EXPECT_EQ(calls, 2);

    const QByteArray expected = QByteArray("\"#BeginTime(JulianDays)\",18262.5\r\n")
        + "\"#EndTime(JulianDays)\",18262.75\r\n"
        + "\"#TimeStep(s)\",21600\r\n"
        + "\"#\"\r\n"
        + column_line
        + "18262.5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0,3,0,0\r\n"
        + "18262.5,0,0,0,0,0,0,90,0,0,1,0,0,0,0,0,0,0,0,0,1,0,0.5,-1.25e-06,0\r\n"
        + "18262.75,0,0,1,0,0,0,90,0,0,1,0,0,0,0,180,0,0,0,0,1,0,0,0,2e+20\r\n";
    EXPECT_EQ(read_bytes(results_path()), expected);
    EXPECT_EQ(run.temp_path, results_path());
    EXPECT_EQ(run.wheels_on, -1);

    // n = 2 steps / 1000 = 0.002, keep = round(1.002) = 1: the three records each take a row.
    EXPECT_EQ(run.keep_interval, 1);
    ASSERT_EQ(run.results_table.size(), 3u);
    EXPECT_DOUBLE_EQ(run.results_table[1][1], 90.0);   // local roll, deg
    EXPECT_DOUBLE_EQ(run.results_table[2][6], 180.0);  // inertial yaw, deg
    EXPECT_DOUBLE_EQ(run.results_table[2][9], 1.0);    // body rate z, deg/s
    EXPECT_DOUBLE_EQ(run.results_table[2][11], 1.0);   // wheel y vs body, deg/s
    EXPECT_EQ(att_results_scroll_max(run), 0);
}

TEST_F(AttSimRun, WriteIntervalAndWheelsOff)
{
    // 10 steps of 0.125 day (exact in binary) starting at 100, 100.125 .. 101.125, write interval 3:
    // the first record, then after steps 3, 6 and 9 (started at 100.25, 100.625, 101), 4 in all;
    // wheel rates below 1e-4 rad/s give zero wheel columns.
    g_att.att_wheel_rate[0] = 0.9e-4;
    att_sim_run_rec run;
    run.begin_time = 100.0;
    run.end_time = 101.125;
    run.time_step = 0.125;
    run.write_interval = 3;
    int calls = 0;
    ASSERT_TRUE(run_att_sim(run, {}, [&calls](const double&, const double&) { ++calls; }));
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(run.wheels_on, 0);
    const QList<QByteArray> lines = read_bytes(results_path()).split('\n');
    ASSERT_EQ(lines.size(), 5 + 4 + 1);  // header, records, empty tail after the last CR LF
    EXPECT_TRUE(lines[6].startsWith("100.25,"));
    EXPECT_TRUE(lines[7].startsWith("100.625,"));
    EXPECT_TRUE(lines[8].startsWith("101,") && lines[8].endsWith(",0,0,0,0,0,0\r"));
}

TEST_F(AttSimRun, LoaderKeepsTheLastRecordOfEachGroup)
{
    // Row 0: first record not earlier than start (date 2); keep 2 over the five records after it:
    // rows 1 and 2 hold the 2nd and 4th (dates 4 and 6); the 5th (date 7) leaves no row.
    QByteArray file = "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\n";
    for (int d = 1; d <= 7; ++d) {
        file += QByteArray::number(d) + ",10,0,0,0,0,0,20\r\n";
    }
    ASSERT_TRUE(write_bytes(results_path(), file));
    att_sim_run_rec run;
    run.temp_path = results_path();
    load_att_results(run, 2.0, 2);
    const double dates[] = {2, 4, 6};
    ASSERT_EQ(run.results_table.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(run.results_table[r][0], dates[r]);
        EXPECT_EQ(run.results_table[r][7], 10.0);  // field 2 goes to column 7
        EXPECT_EQ(run.results_table[r][1], 20.0);  // field 8 goes to column 1
    }
    // All records before start: row 0 holds the last one and the table has one row.
    load_att_results(run, 50.0, 1);
    ASSERT_EQ(run.results_table.size(), 1u);
    EXPECT_EQ(run.results_table[0][0], 7.0);
}

TEST_F(AttSimRun, SettingsOutsideTheRunBoundsWriteNothing)
{
    struct settings { double begin, end, step, every; };
    const settings cases[] = {
        {10, 10, 0.1, 1},      // empty span
        {10, 11, 0.0, 1},      // zero step
        {10, 11, -0.1, 1},     // negative step
        {10, 11, 0.1, 0.4},    // interval rounds to 0
        {10, 11, 0.1, 32768},  // interval beyond 16 bits
    };
    for (const settings& c : cases) {
        att_sim_run_rec run;
        run.begin_time = c.begin;
        run.end_time = c.end;
        run.time_step = c.step;
        run.write_interval = c.every;
        EXPECT_FALSE(run_att_sim(run, {}, [](const double&, const double&) {})) << c.begin << " " << c.step;
        EXPECT_FALSE(QFile::exists(results_path()));
    }
}

TEST_F(AttSimRun, MissingTempFolderIsMadeAndAFolderThatCannotBeMadeIsTold)
{
    message_capture messages;
    messages.start();
    ASSERT_TRUE(QDir(dir_.path()).rmdir(QStringLiteral("temp")));
    att_sim_run_rec run;
    run.begin_time = 1;
    run.end_time = 2;
    run.time_step = 0.5;
    run.write_interval = 1;
    const auto still = [](const double&, const double&) {};
    EXPECT_TRUE(run_att_sim(run, {}, still));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(run.temp_path, results_path());
    // Steps start at 1, 1.5 and 2: the first record and one per step.
    EXPECT_EQ(read_bytes(results_path()).count("\r\n"), 5 + 1 + 3);

    // "temp" is a file: no folder can be made there, the run says so and writes nothing.
    QDir base(dir_.path());
    ASSERT_TRUE(base.removeRecursively());
    ASSERT_TRUE(QDir().mkpath(dir_.path()));
    ASSERT_TRUE(write_bytes(dir_.path() + QStringLiteral("/temp"), "pas un dossier"));
    att_sim_run_rec again;
    again.begin_time = 1;
    again.end_time = 2;
    again.time_step = 0.5;
    again.write_interval = 1;
    EXPECT_FALSE(run_att_sim(again, {}, still));
    EXPECT_TRUE(again.temp_path.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].icon, msg_icon::critical);
    EXPECT_EQ(messages[0].text, QStringLiteral("Impossible de créer le dossier des résultats :\r") +
                                    QDir::toNativeSeparators(dir_.path() + QStringLiteral("/temp")));
    EXPECT_EQ(read_bytes(dir_.path() + QStringLiteral("/temp")), QByteArray("pas un dossier"));
}

TEST_F(AttSimRun, BodyWithoutRateOrTorqueStaysAtRest)
{
    // Equal principal inertias (no gravity-gradient torque), faces at the centre of mass (no lever arm
    // for aerodynamic or radiation forces), no dipole and no jets: the real step keeps every body
    // rate and inertial angle at 0.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            g_att.att_inertia_total[i][j] = (i == j) ? 10.0 : 0.0;
        }
        g_att.att_dip_res[i] = 0.0;
        g_att.att_dip_mtq[i] = 0.0;
        g_att.att_jet_torque[i] = 0.0;
        g_att.att_rate_init[i] = 0.0;
    }
    for (auto& f : g_att.att_face_pos) {
        f[0] = f[1] = f[2] = 0.0;
    }
    copy_data_files();
    att_sim_run_rec run;
    run.begin_time = g_sim_control.sim_date_start;
    run.end_time = run.begin_time + 0.01;
    run.time_step = 10.0 / 86400;
    run.write_interval = 10;
    ASSERT_TRUE(run_att_sim(run));
    ASSERT_GE(run.results_table.size(), 2u);
    for (const att_results_row& row : run.results_table) {
        for (int c : {4, 5, 6, 7, 8, 9}) {  // inertial angles and body rates
            EXPECT_NEAR(row[c], 0.0, 1e-12) << "column " << c;
        }
    }
    for (double t : g_att_torque.ctot) {
        EXPECT_NEAR(t, 0.0, 1e-15);
    }
}

TEST_F(AttSimRun, UnusableDataFileEndsTheRunWithOneMessage)
{
    // Real steps from 21/03/2001 (the flux file is needed) every 60 s for 0.01 day (15 steps), one
    // record per step. Without the density table, or with the flux file cut short, the first step
    // cannot be computed: one message, the run ends with the records written before it (the initial
    // one) and the file is whole. With the density table present and a date in 2010, the flux file
    // is not needed: the run goes to its end without a message.
    message_capture messages;
    messages.start();
    struct Case { const char* copy; QByteArray flux; double begin; int records; const char* file; };
    const Case cases[] = {
        {"flux_solaire.txt", {}, 18707.55, 1, "densite.txt"},
        {"densite.txt", "1991 01   229.4", 18707.55, 1, "flux_solaire.txt"},
        {"densite.txt", {}, 21915.5, 16, nullptr},  // 01/01/2010 = 60 * 365 + 15 leap days
    };
    for (const Case& c : cases) {
        QFile::remove(dir_.path() + "/densite.txt");
        QFile::remove(dir_.path() + "/flux_solaire.txt");
        copy_data_files(QString::fromLatin1(c.copy));
        if (!c.flux.isEmpty()) {
            ASSERT_TRUE(write_bytes(dir_.path() + "/flux_solaire.txt", c.flux));
        }
        messages.clear();
        att_sim_run_rec run;
        run.begin_time = c.begin;
        run.end_time = c.begin + 0.01;
        run.time_step = 60.0 / 86400;
        run.write_interval = 1;
        ASSERT_TRUE(run_att_sim(run));
        const QByteArray bytes = read_bytes(results_path());
        EXPECT_EQ(bytes.count("\r\n"), 5 + c.records) << c.copy;
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_EQ(run.results_table.size(), size_t(c.records));
        if (c.file == nullptr) {
            EXPECT_TRUE(messages.isEmpty());
        } else {
            ASSERT_EQ(messages.size(), 1) << c.file;
            EXPECT_EQ(messages[0].text, QStringLiteral("Fichier de données illisible ou non valable : ") +
                                            QString::fromLatin1(c.file));
            EXPECT_EQ(messages[0].icon, msg_icon::critical);
        }
    }
}

}  // namespace
