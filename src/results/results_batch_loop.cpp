/*
 * Carries the batch-loop contract to hooks given as std::function objects and counts the rows of a
 * span; results_clock_span reads the span from the shared clock at the moment a run starts.
 */
#include "results/results_batch_loop.h"

#include <algorithm>
#include <cmath>

results_span results_clock_span()
{
    const sim_control_rec& clk = g_sim_control;
    return {clk.sim_date_start, clk.sim_date_end, clk.sim_step};
}

int32_t run_results_loop(const results_span& span, const results_loop_hooks& hooks)
{
    // The adapter gives run_results_rows the member calls it expects; an empty optional hook does
    // nothing or answers false, so only sample and write_row must be set.
    struct given {
        const results_loop_hooks& h;
        void sample() { h.sample(); }
        bool sample_failed() { return h.sample_failed && h.sample_failed(); }
        void write_row(int32_t row) { h.write_row(row); }
        void progress(double percent)
        {
            if (h.progress) {
                h.progress(percent);
            }
        }
        void yield()
        {
            if (h.yield) {
                h.yield();
            }
        }
        bool stop_requested() { return h.stop_requested && h.stop_requested(); }
    } given_hooks{hooks};
    return run_results_rows(span, given_hooks);
}

int64_t results_expected_rows(double start, double end, int32_t step_s)
{
    if (step_s <= 0 || !(end + 0.1 / 86400.0 >= start)) {
        return 0;
    }
    // Example: a span of one day at 60 s gives floor(86400.1 / 60) = 1440 steps, so 1441 rows; the
    // 0.1 s keeps an end a hair short of a whole step on its row.
    const double steps = std::floor(((end - start) * 86400.0 + 0.1) / step_s);
    return steps < 0.0 ? 1 : static_cast<int64_t>(std::min(steps, 4.0e9)) + 1;
}
