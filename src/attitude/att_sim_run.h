#pragma once
// Attitude time simulation run: fixed-step integration of the attitude state over a span of dates,
// the state written to the results file under the program folder, and that file read back decimated
// into a table of at most 1000 rows.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// One row of the results table: 0 date [day count], 1..3 roll, pitch, yaw vs local orbital [deg],
// 4..6 roll, pitch, yaw vs inertial [deg], 7..9 body rates [deg/s, body frame], 10..12 wheel rates vs
// body [deg/s].
using att_results_row = std::array<double, 13>;

// Settings and results of one attitude simulation run.
struct att_sim_run_rec {
    double begin_time = 0.0;              // [day count since 1950-01-01] first date of the run
    double end_time = 0.0;                // [day count since 1950-01-01] last date a step may start at
    double time_step = 0.0;               // [days] step of the run
    double write_interval = 0.0;          // [steps] a record is written every so many steps
    QString temp_path;                    // path of the results file, empty until a run sets it
    int16_t wheels_on = 0;                // [bool, true = -1] a wheel rate is configured
    int32_t keep_interval = 0;            // [records] the loader keeps one record in so many
    std::vector<att_results_row> results_table;  // rows read back by the loader (at most 1000)
    QString result_name;                  // name of saved results (never set)
};

// Progress of a run or a load: visible, value in percent.
using att_sim_progress_fn = std::function<void(bool visible, int value)>;
// One integration step of dt seconds starting at the day count date.
using att_sim_step_fn = std::function<void(const double& dt, const double& date)>;

// The results file: the program folder followed by temp/temp.tmp.
QString att_results_temp_file();

// The 25 column names of a results record, in field order.
const std::array<const char*, 25>& att_results_column_names();

// Text of a number in the results file: shortest round-trip text, "." separator, C conversion.
QByteArray att_results_number(double v);

// Runs the simulation from begin_time to end_time and writes the results file, then reads it back
// into results_table. Without a step function the dynamics step integrate_att_step is used. A step
// that needed a data file it could not use shows the data-file message and ends the run: the file
// then holds the records written before that step.
// The "temp" folder is made when it is missing. Returns false, with nothing written or changed, when
// the run's settings are outside end_time > begin_time, time_step > 0, write_interval a whole number
// in 1..32767; returns false after a critical message when the folder cannot be made or the file
// cannot be written (an earlier results file then stays as it was, temp_path too).
bool run_att_sim(att_sim_run_rec& run, const att_sim_progress_fn& progress = {},
                 const att_sim_step_fn& step = {});

// Reads the results file at run.temp_path into run.results_table: row 0 the first record not earlier
// than start (the last record when all are earlier), then the record closing each group of keep
// records, at most 1000 rows. A file that cannot be read leaves an empty table.
void load_att_results(att_sim_run_rec& run, const double& start, const int32_t& keep,
                      const att_sim_progress_fn& progress = {});

// Upper end of the results scroll bar after a run: (span / step / 1000) / keep_interval, to the
// nearest whole number (halves to even).
int32_t att_results_scroll_max(const att_sim_run_rec& run);
