#pragma once
// Start-up state of every model: each record is cleared, then the power, environment, attitude and
// orbit parameters get their defaults, the attitude set-up procedures run on them, and the simulation
// clock spans one orbital period from the orbit epoch (step 120 s, stopped, real-time mode off).
// The main window calls it once at load, before showing the clock values; tests call it to start
// from a known state. No widgets are touched.
void set_model_defaults();

struct date_rec;
// The same, also handing back the calendar records of the start and end dates (whole seconds), from
// which the main window builds its date picker texts: a day count of a whole second may lie a hair
// below that second, so its own conversion back to text can show one second less.
void set_model_defaults(date_rec& start_rec, date_rec& end_rec);
