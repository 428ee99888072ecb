#pragma once
// The one loop of every batch run: the power-data, solar-panel and attitude results windows, the
// direct export, the tests and the benchmarks run their rows through run_results_rows. The loop moves
// the shared clock over the span and calls the run's hooks; what a row holds, where it goes and how
// the run meets the event loop are the hooks'.
//
// The hooks of a run are one object whose members the loop calls, compiled into the loop (a window's
// run pays no call through a pointer per row). At each row k = 0, 1, ... of the span, in this order:
//
//   sim_date_current = results_clock_date(span.start, k, span.step)   (set by the loop)
//   sample()          computes the step at sim_date_current into what write_row reads (a power step and
//                     its value table, the torques of the date; the direct export forms and writes its
//                     line here). Called after the processor's vector state is cleaned.
//   sample_failed()   true when that step could not be done: the run ends at once, without row k,
//                     the clock left at the row's date.
//   write_row(k)      writes row k from what sample() computed.
//   progress(p)       p = the run's progress at row k in percent (results_progress of the row's date
//                     over the span: 0 at the first row, 100 at the end date; 100 for a span of zero
//                     length). Formed only where the hook uses it: a hook that shows the progress at its
//                     paints may leave this empty and form it there.
//   sim_date_current = results_clock_date(span.start, k + 1, span.step)   (set by the loop)
//   yield()           the run's chance to pass through the event loop; whether it does (and paints
//                     the progress) is the hook's: a window passes every 8 ms (results_pacing_gui.h),
//                     the direct export, the tests and the benchmarks never.
//   stop_requested()  true ends the run after row k ("Interrompre", the window destroyed). The run
//                     also ends once the program has begun to end (program_ending).
//
// Every member must exist; one a run does not need does nothing (returns false). The run ends after
// the row on or just before the end date (results_expected_rows rows). The caller owns the shared clock
// for the whole loop; the loop reads only the span it is given, never the clock's start, end or step,
// so a run holds the span it started with whatever the user does during it.
//
// run_results_loop is the same loop for hooks given as std::function objects (tests, benchmarks),
// where any hook but sample and write_row may be left empty.

#include "common/sim_control.h"
#include "common/vector_state.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

// The span and step of a batch run, taken from the clock when the run starts and held to its end: its
// row count, its row dates and the time axis of its chart come from these, whatever the clock says later.
struct results_span {
    double start = 0.0;  // [day count] date of row 0
    double end = 0.0;    // [day count] last date a row may fall on (0.1 s later counts as on it)
    int32_t step = 0;    // [s] between two rows
};

// The clock's start, end and step as they are now.
results_span results_clock_span();

// Rows a run from `start` to `end` at `step_s` seconds takes (0 for a reversed span or no step).
int64_t results_expected_rows(double start, double end, int32_t step_s);

// Clock date of result row `row`: start + row x step / 86400, the product in 64-bit whole seconds, so
// no error builds up over a long span.
inline double results_clock_date(double start, int32_t row, int32_t step_s)
{
    const int64_t seconds = static_cast<int64_t>(row) * static_cast<int64_t>(step_s);
    return start + static_cast<double>(seconds) / 86400.0;
}

// Day count of result row `row` of a run that started at `start` with `step_s` seconds per step:
// start + (row x step + 0.1 s) / 86400, the 0.1 s keeping a whole second from showing one early.
inline double results_row_date(double start, int32_t row, int32_t step_s)
{
    // Whole seconds from the start, exact in 64 bits for any span.
    const int64_t seconds = static_cast<int64_t>(row) * static_cast<int64_t>(step_s);
    return start + (static_cast<double>(seconds) + 0.1) / 86400.0;
}

// Progress of the date `current` in [start, end], in percent, at most 100; a span of zero length
// counts as done (100).
inline double results_progress(double current, double start, double end)
{
    if (!(end != start)) {
        return 100.0;
    }
    const double p = (current - start) / (end - start) * 100.0;
    return p > 100.0 ? 100.0 : p;
}

// Runs the rows of `span` through `hooks` (the contract above). Returns the number of rows written;
// sim_date_current is left one step past the last row (at the failed row's date when a sample failed).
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
        hooks.progress(results_progress(date, span.start, span.end));
        ++rows;
        clk.sim_date_current = results_clock_date(span.start, rows, span.step);
        hooks.yield();
        if (program_ending || hooks.stop_requested()) {
            break;
        }
    }
    return rows;
}

// The hooks of run_results_loop, each with the meaning of the member of the same name above; those
// marked so may be left empty (nothing done, never a stop).
struct results_loop_hooks {
    std::function<void()> sample;
    std::function<bool()> sample_failed;           // may be empty
    std::function<void(int32_t row)> write_row;
    std::function<void(double percent)> progress;  // may be empty
    std::function<void()> yield;                   // may be empty
    std::function<bool()> stop_requested;          // may be empty
};

// run_results_rows over hooks given as std::function objects.
int32_t run_results_loop(const results_span& span, const results_loop_hooks& hooks);
