#include "results/results_mechanics_gui.h"

#include "common/file_chooser_gui.h"
#include "common/format.h"
#include "common/message.h"
#include "common/run_hold_gui.h"
#include "common/safe_file.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "power/sim_clock.h"
#include "results/results_chart_widget.h"
#include "results/results_export.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QStringList>

#include <cmath>

namespace {

// The words of a results file that could not be written; the reason, naming the file, follows.
QString save_failure_words(const QString& path)
{
    return QStringLiteral("Impossible d'enregistrer le fichier ") + QDir::toNativeSeparators(path) + QLatin1Char('.');
}

}  // namespace

QString choose_results_file(QWidget* parent, const QString& filter, const QString& write_failure)
{
    // The folder of the last export, the program's own before any.
    static QString last_export;
    file_dialog_request r;
    r.parent = parent;
    r.save = true;
    r.title = QStringLiteral("Enregistrement des résultats");
    r.filter = filter;
    r.flags = 4100;
    r.initial_dir = dialog_folder(last_export);
    const QString path = with_default_extension(choose_file(r), filter_extension(filter));
    if (path.isEmpty() ||
        !confirm_replace(path, r.title, -1, write_failure.isEmpty() ? save_failure_words(path) : write_failure)) {
        return QString();
    }
    last_export = path;
    return path;
}
void show_batch_progress(QProgressBar* bar, QLabel* label, double percent)
{
    // A bar whose value moves repaints itself at once: it is painted with the next paint instead.
    const int value = static_cast<int>(static_cast<float>(percent));
    if (bar->value() != value) {
        bar->setUpdatesEnabled(false);
        bar->setValue(value);
        bar->setUpdatesEnabled(true);
    }
    // The label changes a thousand times in a run at most: it is painted with the window's next paint
    // (paced while a run yields), and only when its text changed. Away from a rounding edge, the same
    // tenth of a percent is the same text and the text need not be made.
    // Guarded pointer: a label of a later window may take the address of a destroyed one.
    static QPointer<QLabel> last_label;
    static double last_tenths = -1.0;
    const double tenths = std::floor(percent * 10.0 + 0.5);
    const double edge = std::fabs(percent * 10.0 - std::floor(percent * 10.0) - 0.5);
    if (label == last_label && tenths == last_tenths && edge > 1e-6) {
        return;
    }
    last_label = label;
    last_tenths = tenths;
    const QString text = format_number(percent, QStringLiteral("0.0")) + QStringLiteral(" %");
    if (text != label->text()) {
        label->setText(text);
    }
}

void trace_results_chart(results_chart_widget* chart, const results_grid_model& model, int32_t rows,
                         const results_span& span, double vmax, double vmin, const int16_t* col_var)
{
    results_chart_input in;
    in.rows = rows;
    in.vmax = vmax;
    in.vmin = vmin;
    in.date_start = span.start;
    in.date_end = span.end;
    for (int c = 0; c < 6; ++c) {
        in.drawn[static_cast<size_t>(c)] = col_var[c] > 0;
    }
    in.source = &model.store();
    chart->trace(in);
}

void trace_results_grid(results_chart_widget* chart, const results_grid_model& model, int32_t rows,
                        const results_span& span, QLineEdit* const* txt_lim, const int16_t* col_var)
{
    double vmax = 0.0;
    double vmin = 0.0;
    parse_locale_number(txt_lim[1]->text(), vmax);
    parse_locale_number(txt_lim[0]->text(), vmin);
    trace_results_chart(chart, model, rows, span, vmax, vmin, col_var);
}

namespace {

// The one message of a results file that could not be written (the previous file, if any, stays), with
// why, naming the file (safe_save::error).
void show_save_failure(const QString& path, const QString& reason)
{
    show_message(save_failure_words(path) + QChar(13) + reason, msg_icon::critical, msg_buttons::ok);
}

}  // namespace

void save_results_view(QWidget* parent, bool grid_shown, QLabel* const* captions, QLabel* const* sub_captions,
                       results_grid_model& model, const results_chart_widget* chart)
{
    // Every row written so far, also during a run.
    model.flush_rows();
    const QString path = choose_results_file(
        parent, grid_shown ? QStringLiteral("Fichier texte (*.txt)|*.txt") : QStringLiteral("Image bitmap|*.bmp"));
    if (path.isEmpty()) {
        return;
    }
    bool saved = false;
    QString reason;
    if (grid_shown) {
        QStringList cols;
        QStringList subs;
        for (int i = 0; i < 6; ++i) {
            cols << captions[i]->text();
            subs << sub_captions[i]->text();
        }
        saved = write_results_text(path, cols, subs, model, &reason);
    } else {
        saved = chart->save_bitmap(path, &reason);
    }
    if (!saved) {
        show_save_failure(path, reason);
    }
}

void export_results_direct(QWidget* owner, const std::function<QString()>& step_line)
{
    // The clock is looked at before anything is chosen or written.
    if (!sim_clock_free_for(owner)) {
        return;
    }
    const QString path = choose_results_file(owner, QString());
    if (path.isEmpty()) {
        return;
    }
    safe_save file(path);
    if (!file.open()) {
        show_save_failure(path, file.error());
        return;
    }
    sim_owner_guard guard(owner);
    if (!guard.owned()) {
        return;
    }
    // Line k is sampled k steps after the date the export starts from, up to the end date, by the loop
    // of every run: the line is formed and written as the row's step, and a line that could not be
    // written ends the export there, as a step that could not be computed ends a run.
    results_span span = results_clock_span();
    span.start = g_sim_control.sim_date_current;
    struct line_hooks {
        const std::function<QString()>& step_line;
        safe_save& file;
        bool failed = false;
        void sample() { failed = !file.write(step_line().toLatin1() + "\r\n"); }
        bool sample_failed() const { return failed; }
        void write_row(int32_t) {}
        void progress(double) {}
        void yield() {}
        bool stop_requested() const { return false; }
    } hooks{step_line, file};
    run_results_rows(span, hooks);
    if (hooks.failed) {
        show_save_failure(path, file.error());
        return;
    }
    // The last lines are written out at the commit: a failure there keeps the previous file.
    if (!file.commit()) {
        show_save_failure(path, file.error());
    }
}

