/*
 * Integrates the global attitude state at a fixed step over a span of dates, then reads the
 * results back. A header and one comma-separated record every write_interval steps go through
 * safe_save, which commits only after the loop. The file is then read back, thinned, into the
 * run's table of at most 1000 rows. record_line and parse_record share field_column, so fields
 * mapped to -1 are written but dropped on reading. For each date, the loop sets the orbital
 * environment, takes the step, checks for a data fault, writes a record when due, and reports
 * progress.
 */
#include "attitude/att_sim_run.h"

#include "attitude/att_atmosphere.h"
#include "attitude/att_dynamics.h"
#include "attitude/att_global.h"
#include "attitude/att_records.h"
#include "common/constants.h"
#include "common/format.h"
#include "common/message.h"
#include "common/safe_file.h"
#include "common/sim_control.h"
#include "common/vector_state.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace {

constexpr int max_rows = 1000;
constexpr int record_fields = 25;

// Column of the results table for each field of a record; -1: read and dropped.
constexpr std::array<int, record_fields> field_column = {0, 7, 8, 9, -1, -1, -1, 1, 2, 3, -1, -1, -1,
                                                         4, 5, 6, -1, -1, -1, 10, 11, 12, -1, -1, -1};

// The reason names the file (safe_save::error).
void show_results_write_error(const QString& reason)
{
    // QChar(13) puts the reason on its own line of the message.
    show_message(QStringLiteral("Impossible d'écrire le fichier des résultats :") + QChar(13) + reason,
                 msg_icon::critical);
}

void write_line(safe_save& f, const QByteArray& line)
{
    // Each line of the results file ends with CR LF.
    f.write(line + "\r\n");
}

QByteArray header_line(const char* name, double value)
{
    return QByteArray("\"") + name + "\"," + att_results_number(value);
}

// One record: the date, then the body rates, the local-frame and inertial angles and rates, the wheel
// rates vs body and the disturbance torque sum, angles in degrees and angle rates in rev/min.
QByteArray record_line(double j_courant, bool wheels_on)
{
    const att_state_rec& s = g_att_state;
    const double deg = 180 / pi;
    // 30/pi turns rad/s into rev/min (60 / 2pi); for example, 1 rad/s becomes about 9.549.
    const double rpm = 30 / pi;
    // The yd angles are written in the order 0, 2, 1, matching the column names. The wheel fields
    // are 0 when no wheel rate is configured.
    const double v[record_fields] = {
        j_courant,
        s.omega[0] * deg, s.omega[1] * deg, s.omega[2] * deg,
        s.omega[3] * deg, s.omega[4] * deg, s.omega[5] * deg,
        s.yd[0] * deg, s.yd[2] * deg, s.yd[1] * deg,
        s.yd[3] * rpm, s.yd[4] * rpm, s.yd[5] * rpm,
        s.yi[0] * deg, s.yi[1] * deg, s.yi[2] * deg,
        s.yi[3] * rpm, s.yi[4] * rpm, s.yi[5] * rpm,
        wheels_on ? s.om[0] * deg : 0.0, wheels_on ? s.om[1] * deg : 0.0, wheels_on ? s.om[2] * deg : 0.0,
        g_att_torque.ctot[0], g_att_torque.ctot[1], g_att_torque.ctot[2]};
    QByteArray line;
    for (int i = 0; i < record_fields; ++i) {
        if (i > 0) {
            line += ',';
        }
        line += att_results_number(v[i]);
    }
    return line;
}

// Parses one record line into a table row; missing or unreadable fields read as 0.
att_results_row parse_record(const QByteArray& line)
{
    att_results_row row{};
    // Trimming removes the CR LF before splitting; fields beyond the 25 are ignored.
    const QList<QByteArray> parts = line.trimmed().split(',');
    for (int i = 0; i < record_fields && i < parts.size(); ++i) {
        if (field_column[i] >= 0) {
            bool ok = false;
            const double v = parts[i].toDouble(&ok);
            row[field_column[i]] = (ok && std::isfinite(v)) ? v : 0.0;
        }
    }
    return row;
}

void report(const att_sim_progress_fn& progress, bool visible, int value)
{
    if (progress) {
        progress(visible, value);
    }
}

}  // namespace

QString att_results_temp_file()
{
    return app_base_path + QStringLiteral("/temp/temp.tmp");
}

const std::array<const char*, 25>& att_results_column_names()
{
    static const std::array<const char*, 25> names = {
        "j_courant",
        "omega(0) * (180 / pi)", "omega(1) * (180 / pi)", "omega(2) * (180 / pi)",
        "omega(3) * (180 / pi)", "omega(4) * (180 / pi)", "omega(5) * (180 / pi)",
        "yd(0) * (180 / pi)", "yd(2) * (180 / pi)", "yd(1) * (180 / pi)",
        "yd(3) * (30 / pi)", "yd(4) * (30 / pi)", "yd(5) * (30 / pi)",
        "yi(0) * (180 / pi)", "yi(1) * (180 / pi)", "yi(2) * (180 / pi)",
        "yi(3) * (30 / pi)", "yi(4) * (30 / pi)", "yi(5) * (30 / pi)",
        "om(0) * (180 / pi)", "om(1) * (180 / pi)", "om(2) * (180 / pi)",
        "ctot(0)", "ctot(1)", "ctot(2)"};
    return names;
}

QByteArray att_results_number(double v)
{
    // QString::number always converts with the C locale, whatever QLocale() holds.
    return QString::number(v, 'g', QLocale::FloatingPointShortest).toLatin1();
}

bool run_att_sim(att_sim_run_rec& run, const att_sim_progress_fn& progress, const att_sim_step_fn& step)
{
    // write_interval is rounded to whole steps; for example, 2.4 becomes 2. The upper check
    // rejects values that would not fit in int16.
    const int16_t every = round_to_int16(run.write_interval);
    // Each test is written as a negation, so NaN settings fail as well.
    if (!(run.end_time > run.begin_time) || !(run.time_step > 0.0) || !std::isfinite(run.end_time) ||
        !std::isfinite(run.begin_time) || every < 1 || run.write_interval >= 32767.5) {
        return false;
    }

    const double* w = g_att.att_wheel_rate;
    // The wheels count as on when any configured wheel rate reaches 0.0001 in magnitude.
    const bool wheels = std::fabs(w[0]) >= 0.0001 || std::fabs(w[1]) >= 0.0001 || std::fabs(w[2]) >= 0.0001;

    const QString path = att_results_temp_file();
    // The "temp" folder under the program folder is made when it is missing.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        show_message(QStringLiteral("Impossible de créer le dossier des résultats :") + QChar(13) +
                         QDir::toNativeSeparators(folder),
                     msg_icon::critical);
        return false;
    }
    safe_save file(path);
    if (!file.open()) {
        show_results_write_error(file.error());
        return false;
    }
    run.wheels_on = wheels ? -1 : 0;
    // The state is reset only after the file has opened, so the earlier failures leave it
    // untouched.
    init_att_sim_state();

    write_line(file, header_line("#BeginTime(JulianDays)", run.begin_time));
    write_line(file, header_line("#EndTime(JulianDays)", run.end_time));
    // time_step is held in days, while the header gives it in seconds.
    write_line(file, header_line("#TimeStep(s)", run.time_step * seconds_per_day));
    // Together with the three numbers above and the names below, this makes the five header lines
    // that load_att_results skips.
    write_line(file, "\"#\"");
    QByteArray names;
    for (const char* n : att_results_column_names()) {
        if (!names.isEmpty()) {
            names += ',';
        }
        names += '"';
        names += n;
        names += '"';
    }
    write_line(file, names);

    double j_courant = run.begin_time;
    // The first record is the state at begin_time, before any step.
    write_line(file, record_line(j_courant, wheels));

    report(progress, true, 0);
    // With every = 3, a record is written after steps 3, 6, 9 and so on.
    int16_t counter = 0;
    const double dt = run.time_step * seconds_per_day;
    clear_atm_data_fault();
    orb_frame_keeper frame;
    // The comparison includes end_time, so a step may still start on the last date.
    while (j_courant <= run.end_time) {
        clean_vector_state();  // the progress bar repaints between steps
        orb_date_env env;
        compute_orb_date_env(j_courant, frame.current(), env);
        apply_orb_date_env(env);
        compute_orb_ground_point(env, g_orb_state.orb_ground_point);
        if (step) {
            step(dt, j_courant);
        } else {
            integrate_att_step(dt, env, frame.current());
        }
        if (report_atm_data_fault()) {
            break;  // a data file the step needs is unusable: the run ends with the records written so far
        }
        ++counter;
        if (counter == every) {
            counter = 0;
            write_line(file, record_line(j_courant, wheels));
        }
        report(progress, true,
               round_to_int32((j_courant - run.begin_time) / (run.end_time - run.begin_time) * 100));
        const double next = j_courant + run.time_step;
        if (!(next > j_courant)) {
            break;  // a step too small to move the date would never end the run
        }
        j_courant = next;
    }
    report(progress, false, 0);
    if (!file.commit()) {
        show_results_write_error(file.error());
        return false;
    }
    run.temp_path = path;

    const double n = (run.end_time - run.begin_time) / run.time_step / 1000;
    // Sized so that the table fits about 1000 rows. For example, a one-day span with a one-second
    // step gives n = 86.4 and keep_interval = 87.
    run.keep_interval = round_to_int32(n + 1);
    load_att_results(run, run.begin_time, run.keep_interval, progress);
    return true;
}

void load_att_results(att_sim_run_rec& run, const double& start, const int32_t& keep,
                      const att_sim_progress_fn& progress)
{
    run.results_table.clear();
    QFile file(run.temp_path);
    if (run.temp_path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    std::vector<att_results_row> table(max_rows, att_results_row{});
    // Skips the five header lines written by run_att_sim.
    for (int i = 0; i < 5 && !file.atEnd(); ++i) {
        file.readLine();
    }
    // A file with no record leaves the table cleared.
    if (file.atEnd()) {
        return;
    }
    table[0] = parse_record(file.readLine());
    // Row 0 moves forward to the first record dated at or after start; when every record is
    // earlier, row 0 keeps the last one.
    while (start > table[0][0] && !file.atEnd()) {
        table[0] = parse_record(file.readLine());
    }
    report(progress, true, 0);
    int r = 1;
    int32_t k = 0;
    // Row r is overwritten by each record until k reaches keep, so each kept row is the last
    // record of its group. For example, with keep = 3, row 1 ends up holding record 3.
    while (!file.atEnd() && r != max_rows) {
        table[r] = parse_record(file.readLine());
        ++k;
        if (k == keep) {
            k = 0;
            ++r;
        }
        // Progress is measured against the 999 rows after row 0.
        report(progress, true, round_to_int32(r / 999.0 * 100));
    }
    // The row being filled when the file ended holds an incomplete group and is dropped. When the
    // loop stopped at max_rows, this leaves 1000 rows.
    --r;
    report(progress, false, 0);
    table.resize(static_cast<size_t>(r) + 1);
    run.results_table = std::move(table);
}

int32_t att_results_scroll_max(const att_sim_run_rec& run)
{
    // Guards the divisions below against a zero step or a zero keep_interval.
    if (!(run.time_step > 0.0) || run.keep_interval == 0) {
        return 0;
    }
    const double n = (run.end_time - run.begin_time) / run.time_step / 1000;
    // For example, n = 86.4 with keep_interval 87 gives 0.99, which rounds to 1.
    return round_to_int32(n / run.keep_interval);
}
