#pragma once
// What the user may do while a batch run holds the project (power/sim_clock.h): a batch run takes its
// span and step when it starts and computes the project it started with, so whatever would reach its
// rows is refused with one message, and the field or choice shows again what it showed. Only the
// running window's own controls (its columns, views, bound boxes, exports and "Interrompre") act.

#include <QString>

class QWidget;

// The one message of a change or a command refused while a run goes on.
QString run_going_text();

// True, after the one message, when a batch run holds the project and `control` is not one of the
// running window's own nor of a dialog it opened (nullptr: a command of no window, refused whenever a
// run holds the project).
// The caller then changes nothing and shows again what the control showed.
bool refused_during_run(const QWidget* control);

// True when the shared clock is free for `who` (or already its own); otherwise the one message, and
// false. A run command asks this before it commits anything.
bool sim_clock_free_for(const void* who);

// From the first call on, the user's choices in lists, option buttons, check boxes, sliders and date
// pickers outside the running window are refused while a batch run holds the project: the press, key
// or wheel turn that would change them gives the one message and is not delivered, so the choice never
// moves. Moving the focus on (Tab, Enter, Escape) stays free.
void hold_choices_during_runs();
