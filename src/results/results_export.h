#pragma once
// Batch results shared by the result windows: the loop over the date span, the date of a result row,
// the rounding of the chart bounds and the tab-separated text export of a results grid.

#include "common/sim_control.h"
#include "common/vector_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

class QAbstractItemModel;

// ---------------------------------------------------------------- batch loop

// What one batch run does at each step. The loop itself only moves the shared clock.
struct results_loop_hooks {
    std::function<void()> sample;                // one power step at sim_date_current, values sampled
    std::function<bool()> sample_failed;         // true when that step could not be computed (may be empty)
    std::function<void(int32_t row)> write_row;  // writes result row `row` from the sampled values
    std::function<void(double percent)> progress;  // run progress, 0 .. 100 (may be empty)
    std::function<void()> yield;                 // offers the event loop a pass (may be empty)
    std::function<bool()> stop_requested;        // true once "Interrompre" was clicked (may be empty)
};

// The span and step of a batch run, taken from the clock when the run starts and held to its end: its
// row count, its row dates and the time axis of its chart come from these, whatever the clock says later.
struct results_span {
    double start = 0.0;  // [day count] date of row 0
    double end = 0.0;    // [day count] last date a row may fall on (0.1 s later counts as on it)
    int32_t step = 0;    // [s] between two rows
};

// The clock's start, end and step as they are now.
results_span results_clock_span();

// Runs the rows of `span`, results_expected_rows of them: row k sets sim_date_current to the start plus
// k steps (results_clock_date, so no error builds up over a long span), samples, writes the row, reports
// the progress and yields; the run leaves after the step during which a stop was requested or the
// program began to end (program_ending). A step whose sample failed ends the run at once, without its
// row. The caller owns the shared clock. Returns the number of rows written; sim_date_current is left
// one step past the last row.
int32_t run_results_loop(const results_span& span, const results_loop_hooks& hooks);

// The same loop with hooks given as an object whose members sample(), sample_failed(), write_row(row),
// progress(date), yield() and stop_requested() are called where run_results_loop calls its hooks (the
// progress with the date of the row written), so that a run's own hooks are compiled into it.
template <class Hooks>
int32_t run_results_rows(const results_span& span, Hooks& hooks);

// Progress of the date `current` in [start, end], in percent, at most 100; a span of zero length
// counts as done (100).
double results_progress(double current, double start, double end);

// Day count of result row `row` of a run that started at `start` with `step_s` seconds per step:
// start + (row x step + 0.1 s) / 86400, the 0.1 s keeping a whole second from showing one early.
inline double results_row_date(double start, int32_t row, int32_t step_s)
{
    // Whole seconds from the start, exact in 64 bits for any span.
    const int64_t seconds = static_cast<int64_t>(row) * static_cast<int64_t>(step_s);
    return start + (static_cast<double>(seconds) + 0.1) / 86400.0;
}

// Rows a run from `start` to `end` at `step_s` seconds takes (0 for a reversed span or no step).
int64_t results_expected_rows(double start, double end, int32_t step_s);

// Clock date of result row `row`: start + row x step / 86400, the product in 64-bit whole seconds.
inline double results_clock_date(double start, int32_t row, int32_t step_s)
{
    const int64_t seconds = static_cast<int64_t>(row) * static_cast<int64_t>(step_s);
    return start + static_cast<double>(seconds) / 86400.0;
}

template <class Hooks>
int32_t run_results_rows(const results_span& span, Hooks& hooks)
{
    sim_control_rec& clk = g_sim_control;
    const int64_t total = std::min<int64_t>(results_expected_rows(span.start, span.end, span.step),
                                            std::numeric_limits<int32_t>::max());
    int32_t rows = 0;
    clk.sim_date_current = span.start;
    while (rows < total) {
        const double date = clk.sim_date_current;
        clean_vector_state();
        hooks.sample();
        if (hooks.sample_failed()) {
            break;
        }
        hooks.write_row(rows);
        hooks.progress(date);
        ++rows;
        clk.sim_date_current = results_clock_date(span.start, rows, span.step);
        hooks.yield();
        if (program_ending || hooks.stop_requested()) {
            break;
        }
    }
    return rows;
}

// ---------------------------------------------------------------- memory of a run

// [bytes] What the process holds that it would give back before a run: the address space it maps and,
// of that, the memory really in use (pages written), which is all the system and a control group count.
struct results_memory_back {
    uint64_t mapped = 0;
    uint64_t resident = 0;
};

// [bytes] Memory this process can still take: the least of the memory the system has available, the
// room left under the process's address-space and data-size limits (RLIMIT_AS, RLIMIT_DATA) and under
// the memory limit of its control group; each counting what `back` gives back as that limit counts it.
uint64_t results_memory_room(const results_memory_back& back = {});

// [bytes] The part of `room` a run's rows may take: three quarters, the rest left to the program.
uint64_t results_usable_memory(uint64_t room);

// "Calcul impossible : N lignes demandent X Mo de mémoire, Y Mo disponibles." for `rows` rows of
// `row_bytes` bytes each and `usable` bytes (1 Mo = 1,048,576 bytes; X rounded up, Y rounded down).
QString results_memory_text(int64_t rows, uint64_t row_bytes, uint64_t usable);

// Why a run of `rows` rows of `row_bytes` bytes each cannot be held when `room` bytes are free:
// results_memory_text with results_usable_memory(room) when they need more than that, or a text
// naming the grid's largest row count when there are more rows than the grid can number (max_rows).
// Empty when the run fits.
QString results_run_fit_fault(int64_t rows, uint64_t row_bytes, uint64_t room, int64_t max_rows);

// ---------------------------------------------------------------- chart bounds

// Rounds the magnitude of a chart bound up to 2, 5 or 10 times a power of ten, judged on the
// three-digit mantissa of the pattern "0.00e+00" (20.04 has the mantissa 2.00 and gives 20). 0 stays 0.
double round_chart_magnitude(double magnitude);

// End-of-run bounds: both of one sign keep 0 as the other bound; bounds of both signs become
// symmetric on the larger magnitude; then each non-zero bound is rounded by its magnitude.
void round_chart_bounds(double& vmax, double& vmin);

// ---------------------------------------------------------------- text export

// Bytes of the tab-separated results text: line 1 "Date", TAB, then each column caption (trimmed)
// followed by TAB; line 2 "...", TAB, then each panel caption (trimmed) followed by TAB; then one line
// per grid row, the row's cells joined by TAB. Lines end with CR LF, text in Latin-1; the cell texts are
// written as displayed.
QByteArray results_text_header(const QStringList& col_captions, const QStringList& pan_captions);
QByteArray results_text_row(const QStringList& cells);

// Writes the header and every row of `model` (all its columns, DisplayRole texts) to path, through a
// temporary file renamed over it, row by row (the grid is not copied). False on any failure, which leaves the previous file as it was;
// a target that is not a regular file (a FIFO, a device, a folder) is refused and never replaced. error
// (when given) then receives why, naming the file (safe_save::error).
bool write_results_text(const QString& path, const QStringList& col_captions, const QStringList& pan_captions,
                        const QAbstractItemModel& model, QString* error = nullptr);
