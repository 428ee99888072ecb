#include "results/results_window_gui.h"

#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/message.h"
#include "common/run_hold_gui.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "power/power_records.h"
#include "power/sim_clock.h"
#include "results/results_chart_widget.h"
#include "results/results_batch_loop.h"
#include "results/results_export.h"
#include "results/results_memory.h"
#include "results/results_grid_model_gui.h"
#include "results/results_grid_view_gui.h"
#include "results/results_mechanics_gui.h"
#include "results/results_pacing_gui.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

const QColor column_colours[6] = {QColor(0, 0, 255),  QColor(255, 0, 0),   QColor(0, 0, 128),
                                  QColor(192, 64, 0), QColor(128, 0, 128), QColor(0, 64, 0)};

}  // namespace

results_window::results_window(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // What a run takes beyond its rows is taken before any run is counted.
    keep_paint_threads();
}

results_window::~results_window()
{
    release_sim_owner(this);
}

bool results_window::event(QEvent* e)
{
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate && activation_from_program()) {
        Form_Activate();
    }
    return done;
}

bool results_window::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        for (int i = 0; i < 6; ++i) {
            if (watched == lab_col[i]) {
                const column_choice before = column_choices();
                lab_col_Click(i);
                forget_changed_columns(before);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

void results_window::closeEvent(QCloseEvent* e)
{
    if (running_) {
        // The window is unloaded once its run has stopped.
        *run_fields.stop = -1;
        close_pending_ = true;
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// ---------------------------------------------------------------- controls

QPushButton* results_window::make_button(QWidget* parent, const char* name, const QString& text, const QRect& geom)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geom);
    return b;
}

QLabel* results_window::make_column_label(QWidget* parent, const char* name, int i, const QRect& geom)
{
    QLabel* l = make_label(parent, QString(), geom, {.name = QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i)});
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    pal.setColor(QPalette::WindowText, column_colours[i]);
    l->setPalette(pal);
    return l;
}

void results_window::build_column_headers(int x0, int step, int width, int top, int height, int sub_top,
                                          int sub_height)
{
    for (int i = 0; i < 6; ++i) {
        const int x = x0 + i * step;
        for (int row = 0; row < 2; ++row) {
            QLabel* l = make_column_label(this, row == 0 ? "lab_col" : "lab_colp", i,
                                          QRect(x, row == 0 ? top : sub_top, width, row == 0 ? height : sub_height));
            if (row == 0) {
                l->setText(QStringLiteral("--"));
            }
            l->setWordWrap(row == 0);
            QFont f = l->font();
            f.setPixelSize(10);
            l->setFont(f);
            l->setMargin(1);
            (row == 0 ? lab_col : lab_colp)[i] = l;
        }
        lab_col[i]->installEventFilter(this);
    }
}

void results_window::build_quantity_choice(QWidget* parent, const QRect& list, const QString& sub_caption,
                                           const QRect& sub_label, const char* text_name, const QRect& text,
                                           const char* scroll_name, const QRect& scroll, int lo, int hi)
{
    list_var = new QComboBox(parent);
    list_var->setObjectName(QStringLiteral("list_var"));
    list_var->setGeometry(list);
    lab_pan = make_label(parent, sub_caption, sub_label, {.name = QStringLiteral("lab_pan")});
    txt_sub = new QLineEdit(parent);
    txt_sub->setObjectName(QString::fromLatin1(text_name));
    txt_sub->setGeometry(text);
    txt_sub->setReadOnly(true);
    scroll_sub = new QScrollBar(Qt::Vertical, parent);
    scroll_sub->setObjectName(QString::fromLatin1(scroll_name));
    scroll_sub->setGeometry(scroll);
    scroll_sub->setRange(lo, hi);
    scroll_sub->setValue(lo);
}

void results_window::enable_sub_choice(bool on)
{
    lab_pan->setEnabled(on);
    txt_sub->setEnabled(on);
    scroll_sub->setEnabled(on);
}

int16_t results_window::assign_column(int index)
{
    const int k = list_var->currentIndex() < 0 ? 0 : list_var->currentIndex();
    lab_col[index]->setText(list_var->itemText(k));
    lab_colp[index]->setText(QString());
    run_fields.col_var[index] = static_cast<int16_t>(k);
    run_fields.col_sub[index] = 0;
    return static_cast<int16_t>(k);
}

results_window::column_choice results_window::column_choices() const
{
    column_choice choice;
    for (size_t c = 0; c < 6; ++c) {
        choice.var[c] = run_fields.col_var[c];
        choice.sub[c] = run_fields.col_sub[c];
    }
    return choice;
}

void results_window::forget_changed_columns(const column_choice& before)
{
    if (running_ || *run_fields.rows <= 0) {
        return;
    }
    bool changed = false;
    for (size_t c = 0; c < 6; ++c) {
        if (run_fields.col_var[c] != before.var[c] || run_fields.col_sub[c] != before.sub[c]) {
            model_->clear_column(static_cast<int>(c) + 1);
            changed = true;
        }
    }
    if (!changed) {
        return;
    }
    // The numbers the grid still shows, from the extremes it keeps of each column.
    double vmax = 0.0;
    double vmin = 0.0;
    for (int c = 1; c <= 6; ++c) {
        double least = 0.0;
        double greatest = 0.0;
        model_->extremes(c, 0, *run_fields.rows - 1, least, greatest);
        if (greatest > vmax) {
            vmax = greatest;
        }
        if (least < vmin) {
            vmin = least;
        }
    }
    if (vmax != 0.0 || vmin != 0.0) {
        run_rules.round_bounds(vmax, vmin);
        *run_fields.vmax = vmax;
        *run_fields.vmin = vmin;
        if (txt_lim[0]) {
            txt_lim[0]->setText(format_number(vmin, run_rules.bound_pattern));
            txt_lim[1]->setText(format_number(vmax, run_rules.bound_pattern));
        }
    }
    trace_graph();
    for (size_t c = 0; c < 6; ++c) {
        if ((run_fields.col_var[c] != before.var[c] || run_fields.col_sub[c] != before.sub[c]) &&
            !pict_graph->curve(static_cast<int>(c)).empty()) {
            // Bounds that draw no chart left the former curve in place.
            pict_graph->clear_drawing();
            break;
        }
    }
}

void results_window::set_column_sub(int index, int16_t sub, const QString& caption)
{
    run_fields.col_sub[index] = sub;
    lab_colp[index]->setText(caption);
}

void results_window::build_grid(const QRect& geom, int date_width, int value_width)
{
    model_ = new results_grid_model(this);
    model_->grow_rows(empty_grid_rows);
    grid = make_results_grid(this, model_, date_width, value_width);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setGeometry(geom);
    pict_graph = new results_chart_widget(this);
    pict_graph->move(geom.topLeft());
    pict_graph->hide();
}

void results_window::build_view_options(const QRect& first, const QPoint& offset)
{
    opt_view[0] = new QRadioButton(QStringLiteral("Tableau"), this);
    opt_view[1] = new QRadioButton(QStringLiteral("Graphique"), this);
    for (int i = 0; i < 2; ++i) {
        opt_view[i]->setObjectName(QStringLiteral("opt_view_%1").arg(i));
        opt_view[i]->setGeometry(first.translated(offset * i));
        connect(opt_view[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                opt_view_Click(i);
            }
        });
    }
}

void results_window::build_bound_boxes(const QRect& first, const QPoint& offset, const QString& text)
{
    for (int i = 0; i < 2; ++i) {
        txt_lim[i] = new QLineEdit(text, this);
        txt_lim[i]->setObjectName(QStringLiteral("txt_lim_%1").arg(i));
        txt_lim[i]->setGeometry(first.translated(offset * i));
        commit_on_focus_out(txt_lim[i], [this, i] { txt_lim_LostFocus(i); }, false);
    }
}

void results_window::build_progress(const QRect& bar, const QRect& label, const QString& label_text)
{
    statusbar = new QProgressBar(this);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    statusbar->setRange(0, 100);
    statusbar->setTextVisible(false);
    statusbar->setGeometry(bar);
    statusbar->hide();
    lab_status = make_label(this, label_text, label, {.name = QStringLiteral("lab_status")});
    lab_status->hide();
}

void results_window::connect_commands()
{
    commits_edited_field(cmd_saisir);
    connect(cmd_saisir, &QPushButton::clicked, this, [this] { cmd_saisir_Click(); });
    connect(cmd_stopcalcul, &QPushButton::clicked, this, &results_window::cmd_stopcalcul_Click);
    if (cmd_save) {
        connect(cmd_save, &QPushButton::clicked, this, &results_window::cmd_save_Click);
    }
    commits_edited_field(cmd_quit);
    connect(cmd_quit, &QPushButton::clicked, this, [this] { cmd_quit_Click(); });
}

// ---------------------------------------------------------------- run

bool results_window::has_something_to_compute() const
{
    if (!run_rules.needs_a_column) {
        return true;
    }
    for (int c = 0; c < 6; ++c) {
        if (run_fields.col_var[c] != 0) {
            return true;
        }
    }
    return false;
}

void results_window::run_batch(const std::function<void()>& prepare)
{
    if (running_) {
        return;
    }
    *run_fields.stop = 0;
    if (!has_something_to_compute() || !sim_clock_free_for(this)) {
        return;
    }
    // The run's span and step, held from here to its end: the memory check, the rows and their dates
    // and the chart all take these.
    const results_span span = results_clock_span();
    // The rows must fit in memory before anything starts; the last run's rows are given back first.
    const QString too_big = results_run_fit_fault(results_expected_rows(span.start, span.end, span.step),
                                                  results_grid_model::row_bytes,
                                                  results_memory_room(model_->held_memory()),
                                                  results_grid_model::max_rows);
    if (!too_big.isEmpty()) {
        show_message(too_big, msg_icon::exclamation, msg_buttons::ok);
        return;
    }
    hold_choices_during_runs();
    QPointer<results_window> self(this);
    {
        // The shared clock, model state and project are ours for the whole run.
        sim_owner_guard owner(static_cast<QWidget*>(this), sim_hold::project);
        if (!owner.owned()) {
            return;
        }
        running_ = true;
        if (prepare) {
            prepare();
        }
        cmd_saisir->setEnabled(false);
        statusbar->show();
        lab_status->show();
        *run_fields.vmax = 0;
        *run_fields.vmin = 0;
        compute_grid(span);
        if (!self) {
            return;  // destroyed from outside during a step's yield
        }
        if (txt_lim[0]) {
            txt_lim[0]->setText(format_number(*run_fields.vmin, run_rules.bound_pattern));
            txt_lim[1]->setText(format_number(*run_fields.vmax, run_rules.bound_pattern));
        }
        statusbar->hide();
        lab_status->hide();
        cmd_saisir->setEnabled(true);
        running_ = false;
    }
    if (close_pending_) {
        close_pending_ = false;
        close();
        return;
    }
    trace_graph();
}

void results_window::compute_grid(const results_span& span)
{
    // A test's request of a pass at a row this run did not reach is not left to the next run.
    const auto drop_row_request = qScopeGuard([] { at_batch_row(-1, {}); });
    model_->clear_grid();
    *run_fields.rows = 0;
    // The chart of these rows spans the run's own dates.
    rows_span_ = span;
    const int64_t expected = results_expected_rows(span.start, span.end, span.step);
    if (!model_->reserve_rows(expected)) {
        show_message(results_memory_text(expected, results_grid_model::row_bytes,
                                         results_usable_memory(results_memory_room())),
                     msg_icon::exclamation, msg_buttons::ok);
        return;
    }
    // A window destroyed during a step's yield stops the run at once.
    QPointer<results_window> self(this);
    struct grid_hooks {
        results_window& w;
        const results_span& span;
        const QPointer<results_window>& self;
        const std::function<void()> sample_step;
        const std::function<bool()> failed;
        bool first = true;

        void sample() { sample_step(); }
        bool sample_failed() { return failed && failed(); }
        void write_row(int32_t row)
        {
            const double date = w.run_rules.date_in_seconds
                                    ? (span.start * 86400.0 + static_cast<double>(row) * span.step + 0.1) / 86400.0
                                    : results_row_date(span.start, row, span.step);
            // Each shown column's number, where it lies in the window's value table.
            w.model_->append_row_from(date, g_env_state.env_eclipse != 0, w.current_columns().source);
            *w.run_fields.rows = row + 1;
        }
        // The progress is shown at the passes through the event loop whose paint is due, the only times
        // it can be painted, and formed there only: the date of the row last written against the span.
        void progress(double) {}
        void yield()
        {
            const bool at_start = std::exchange(first, false);
            const bool asked = batch_pass_asked_at(*w.run_fields.rows);
            if (at_start || asked || batch_pass_due()) {
                if (at_start || batch_paint_due()) {
                    const double written = results_clock_date(span.start, *w.run_fields.rows - 1, span.step);
                    show_batch_progress(w.statusbar, w.lab_status, results_progress(written, span.start, span.end));
                }
                yield_batch_step(true);
            }
        }
        bool stop_requested() { return !self || *w.run_fields.stop != 0; }
    } hooks{*this, span, self, sample, sample_failed};
    int32_t rows = 0;
    // The number conventions of the locale, read once for the run's rows.
    const number_locale_batch same_locale;
    try {
        rows = run_results_rows(span, hooks);
    } catch (const std::bad_alloc&) {
        // No memory for a row the check counted: the run ends with the rows written.
        if (!self) {
            return;
        }
        rows = *run_fields.rows;
        show_message(results_memory_text(std::max<int64_t>(expected, rows + 1), results_grid_model::row_bytes,
                                         results_usable_memory(results_memory_room())),
                     msg_icon::exclamation, msg_buttons::ok);
    }
    if (!self) {
        return;
    }
    *run_fields.rows = rows;
    model_->flush_rows();
    // The bounds take in every number the rows read as, from the extremes the grid keeps.
    for (int c = 1; c <= 6; ++c) {
        double least = 0.0;
        double greatest = 0.0;
        model_->extremes(c, 0, model_->written_rows() - 1, least, greatest);
        if (greatest > *run_fields.vmax) {
            *run_fields.vmax = greatest;
        }
        if (least < *run_fields.vmin) {
            *run_fields.vmin = least;
        }
    }
    run_rules.round_bounds(*run_fields.vmax, *run_fields.vmin);
}

bool results_window::column_shown(int c) const
{
    const int var = run_fields.col_var[c];
    const int sub = run_fields.col_sub[c];
    return var > 0 && var <= run_rules.quantities && sub >= 0 && sub < run_rules.subs;
}

const shown_number& results_window::column_number(int c) const
{
    return table_value(run_fields.col_var[c] - 1, run_fields.col_sub[c]);
}

void results_window::form_columns() const
{
    plan_.of = column_choices();
    plan_.made = true;
    plan_.marks.fill(0);
    for (int c = 0; c < 6; ++c) {
        plan_.source[c] = nullptr;
        if (column_shown(c)) {
            plan_.source[c] = &column_number(c);
            const auto at = static_cast<size_t>(run_fields.col_var[c] - 1);
            if (at < plan_.marks.size() && run_fields.col_sub[c] < 8) {
                plan_.marks[at] |= static_cast<uint8_t>(1u << run_fields.col_sub[c]);
            }
        }
    }
}

QString results_window::direct_line(double date_jj) const
{
    QString line = conv_jj_to_str(date_jj);
    for (int c = 0; c < 6; ++c) {
        line += QStringLiteral("  ") + (column_shown(c) ? shown_text(column_number(c)) : QStringLiteral("-1"));
    }
    return line;
}

void results_window::cmd_stopcalcul_Click()
{
    *run_fields.stop = -1;
}

// ---------------------------------------------------------------- views, scale and exports

void results_window::trace_graph()
{
    if (txt_lim[0]) {
        trace_results_grid(pict_graph, *model_, *run_fields.rows, rows_span_, txt_lim, run_fields.col_var);
    } else {
        // The run has ordered and rounded the bounds.
        trace_results_chart(pict_graph, *model_, *run_fields.rows, rows_span_, *run_fields.vmax,
                            *run_fields.vmin, run_fields.col_var);
    }
}

void results_window::opt_view_Click(int)
{
    pict_graph->setVisible(opt_view[1]->isChecked());
    grid->setVisible(opt_view[0]->isChecked());
}

void results_window::txt_lim_LostFocus(int index)
{
    if (!txt_lim[index]) {
        return;
    }
    commit_field(txt_lim[index], index == 1 ? *run_fields.vmax : *run_fields.vmin, field_check<double>(),
                 [this] { trace_graph(); });
}

void results_window::cmd_save_Click()
{
    if (!cmd_save) {
        return;
    }
    save_results_view(this, opt_view[0]->isChecked(), lab_col, lab_colp, *model_, pict_graph);
}

void results_window::cmd_quit_Click()
{
    // The bound being typed is committed first: a refused one keeps the window.
    if (!commit_edited_field(this)) {
        return;
    }
    hide();
}
