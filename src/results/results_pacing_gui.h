#pragma once
// The pacing of a batch run against the event loop: when a step passes through the event loop (every
// 8 ms of run, the clock read every 250 µs to 2 ms), how often what the passes ask to repaint is
// painted (every tenth of a second), the pass a test asks at a row the run reaches, and the paint
// threads started before any run.

#include <cstdint>
#include <functional>

// One pass of the event loop, as a batch step yields, once 8 ms have gone by since the last pass or
// when asked `at_once` (the first step of a run); a step taken sooner goes on at once. Screen
// refreshes asked for during these passes are paced to one every tenth of a second; the last
// one is delivered after the run.
void yield_batch_step(bool at_once = false);

// Whether a batch step's pass through the event loop is due now (yield_batch_step would take it). The
// clock is read only every few calls, as often as the pacing needs.
bool batch_pass_due();

// For tests that act during a run: the next results run forces a pass of the event loop once it has
// written `rows` rows, whatever the time, with `action` posted to it, so the action runs there, at the
// same row on any machine. The request ends with that run; an empty action drops it.
void at_batch_row(int32_t rows, std::function<void()> action);

// Whether a pass was asked at this row count by at_batch_row; posts its action if so.
bool batch_pass_asked_at(int32_t rows);

// Whether a refresh asked now would be painted at once: a tenth of a second has gone by since the
// last paint of a batch step's pass. What is shown only by painting need not be formed sooner.
bool batch_paint_due();

// Starts every thread of the global thread pool, on which the paint engine fills and scales large
// images, and keeps them for good (the first time only). Started during a run, such a thread would
// take its stack and its heap from the memory the run was counted in and keep them after it; one that
// could not be started would leave the paint engine waiting for it.
void keep_paint_threads();
