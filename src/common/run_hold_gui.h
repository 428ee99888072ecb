#pragma once
// What a batch run holds, and so what the user may not change while it goes on.
//
// A batch run takes its span and step when it starts and computes the project it started with: it owns
// the shared clock holding the project (power/sim_clock.h). Whatever would reach its rows is refused with
// one message, and the control shows again what it showed; whatever cannot reach them stays free.
//
// Which controls are held is said where a control is bound to the project or the clock, by a mark on the
// control or on a part of a window holding it; the nearest mark up a control's parents decides:
// - holds_the_project(part): the part and every control in it write the project or the clock. The windows
//   that edit the project mark themselves when they are built (the orbit, power and attitude configuration
//   windows), the main window marks its clock frame, and bind_field and bind_silent mark the field they
//   bind to a record member, in whatever window. So a control added to one of those windows is held unless
//   it is said otherwise.
// - leaves_the_project(control): the control writes nothing of the project or the clock: it only chooses
//   what its window shows (a month, a face, a group or an axis whose values the fields show, the quantity a
//   chart draws), or what it chooses is stored nowhere. Free, even inside a held window.
// - asks_before_writing(control): held, but the control writes only in some states (a check box that
//   clears values only when there are some, a list that matters only in one panel configuration): its
//   handler asks refused_during_run where it would write and shows its choice again when refused, so that
//   the choices that change nothing stay free.
// - No mark up to the control's window: free. Every dialog and message box is a window of its own, so
//   they stay free (a file dialog, a question), and so do the windows that only show results (the results
//   windows, the battery cycle, the live simulation's view); a list's or a date picker's pop-up belongs to
//   its control. The running window's own controls act as at any other time, whatever their mark.
//
// How a held control is refused while a run holds the project:
// - a text field: its changed text, at its commit (common/field_commit_widget.h);
// - a list, an option button, a check box, a slider or a scroll bar: the press, key or wheel turn that
//   would change it is not delivered (hold_choices_during_runs); a click on the option button already
//   chosen changes nothing and passes, and so do the keys that only move the focus; a list's pop-up
//   opens, to be read, moved in and closed again, and only the item taken in it (the button released on
//   it, Enter or Space) is refused;
// - a date picker: a key that would type or step a change, a wheel turn and a press on its stepping
//   arrows; a click in its text, copying (Ctrl+C) and opening its calendar pass, and in the calendar, which
//   sets the date as soon as another day is selected, everything but closing it is refused;
// - a button whose command writes the project (a preset, an open) asks refused_during_run itself, when its
//   command would change something.
// A command that starts a run asks sim_clock_free_for, wherever it is. Tabs, the buttons that open a
// window, save or export, views and their scroll bars, labels and copying text are never held.

#include <QString>

class QWidget;

// The one message of a change or a command refused while a run goes on.
QString run_going_text();

// Marks `part` (a control, or a window or frame with every control in it) as writing the project or the
// clock: held while a batch run goes on.
void holds_the_project(QWidget* part);

// Marks `control` (and what lies in it) as writing nothing of the project or the clock: free during a run,
// even inside a part that holds the project.
void leaves_the_project(QWidget* control);

// Marks `control` as held, its handler asking refused_during_run where it would write: the user's changes
// reach the handler during a run too.
void asks_before_writing(QWidget* control);

// Whether `control` is held while a batch run goes on: the nearest mark up its parents, within its
// window (a pop-up counting as part of the control that opened it), says so.
bool held_during_runs(const QWidget* control);

// True, after the one message, when a batch run holds the project and `control` is held (a command of no
// window, nullptr, always is) and not one of the running window's own nor of a dialog it opened. The caller
// then changes nothing and shows again what the control showed.
bool refused_during_run(const QWidget* control);

// True when the shared clock is free for `who` (or already its own); otherwise the one message, and
// false. A run command asks this before it commits anything.
bool sim_clock_free_for(const void* who);

// From the first call on, the user's changes to held lists, option buttons, check boxes, sliders, scroll
// bars and date pickers outside the running window (but those whose handler asks) are refused while a batch
// run holds the project: the press, key or wheel turn that would change them gives the one message and is
// not delivered, so the choice never moves.
void hold_choices_during_runs();
