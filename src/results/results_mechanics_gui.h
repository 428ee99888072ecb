#pragma once
// The commands of the batch result windows over the grid (results/results_grid_model_gui.h) and the
// pacing of a run (results/results_pacing_gui.h): the progress shown during a run, the chart of the
// grid's rows, and the exports (the save dialog, the grid as text or the chart as a bitmap, and the
// direct export that runs the batch loop without the grid).

#include "results/results_chart_widget.h"
#include "results/results_batch_loop.h"
#include "results/results_grid_model_gui.h"
#include "results/results_pacing_gui.h"

#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class QWidget;

// Save dialog of the exports: title "Enregistrement des résultats", started in the folder of the last
// export (the program folder before any), the given filter ("description|pattern"), whose extension a
// name takes unless it ends with it. Empty when cancelled. A target that is no regular file is refused
// with its reason; one that cannot be written (a missing or protected folder, a protected file) with
// `write_failure` (the export's "Impossible d'enregistrer le fichier <path>." when empty) and the reason,
// before any question; a file that exists is replaced only when the user says so ("Non" cancels).
// Answered by the file chooser installed with set_file_chooser (common/file_chooser_gui.h) when there is
// one.
QString choose_results_file(QWidget* parent, const QString& filter, const QString& write_failure = QString());

// Progress of a batch run in percent: the bar at its truncated value and the label "x,x %", painted
// with the window's next paced paint when they change (and only then).
void show_batch_progress(QProgressBar* bar, QLabel* label, double percent);

// Draws the chart of the grid's first `rows` rows from the numbers the grid keeps: the given bounds,
// the time axis over the span of the run that wrote them, a column drawn when its quantity
// (col_var[0..5]) is set.
void trace_results_chart(results_chart_widget* chart, const results_grid_model& model, int32_t rows,
                         const results_span& span, double vmax, double vmin, const int16_t* col_var);

// The same with the bounds read from the two bound fields (0 min, 1 max).
void trace_results_grid(results_chart_widget* chart, const results_grid_model& model, int32_t rows,
                        const results_span& span, QLineEdit* const* txt_lim, const int16_t* col_var);

// Saves the view shown: the grid as a text file (column captions and sub-captions of the six column
// labels) or the chart as a bitmap, each after its save dialog. A file that cannot be written is
// reported with a critical message.
void save_results_view(QWidget* parent, bool grid_shown, QLabel* const* captions, QLabel* const* sub_captions,
                       results_grid_model& model, const results_chart_widget* chart);

// Direct export without the grid: after the save dialog, one line "text\r\n" per step from the current
// date up to the end date plus 0.1 s, line k sampled k steps after the first. Written only when the
// clock is free for `owner`; the file is kept only when every line was written.
void export_results_direct(QWidget* owner, const std::function<QString()>& step_line);
