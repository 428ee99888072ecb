#include "attitude/att_exp_data_window.h"

#include "attitude/att_atmosphere.h"
#include "attitude/att_records.h"
#include "attitude/att_torques_now.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "power/power_records.h"
#include "results/results_chart_widget.h"
#include "results/results_export.h"
#include "results/results_mechanics_gui.h"
#include "power/sim_clock.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableView>

namespace {

// Twips of the form at 15 twips a pixel.
constexpr int date_col_px = 2000 / 15;   // grid column 0
constexpr int value_col_px = 1560 / 15;  // grid columns 1..6
constexpr int grid_px = 11680 / 15;      // grid width
constexpr int grid_left = 240 / 15;
constexpr int grid_top = 900 / 15;
constexpr int grid_height = 5355 / 15;
constexpr int label_px = 1515 / 15;      // column header width
constexpr int empty_grid_rows = 30;      // rows of the grid before any run

const QColor column_colours[6] = {QColor(0, 0, 255),  QColor(255, 0, 0),   QColor(0, 0, 128),
                                  QColor(192, 64, 0), QColor(128, 0, 128), QColor(0, 64, 0)};

QPushButton* make_button(QWidget* parent, const char* name, const QString& text, const QRect& geom)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geom);
    return b;
}

}  // namespace

att_exp_data::att_exp_data(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("att_exp_data"));
    setWindowTitle(QStringLiteral("Exploitation de données"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(12090 / 15, 7365 / 15);

    // Scale boxes at the top left.
    make_label(this, QStringLiteral("Echelle :"), QRect(grid_left, 0, 60, 16), {.name = QStringLiteral("lab_echelle")});
    make_label(this, QStringLiteral("Min"), QRect(grid_left, 17, 28, 18), {.name = QStringLiteral("lab_min")});
    make_label(this, QStringLiteral("Max"), QRect(grid_left, 38, 28, 18), {.name = QStringLiteral("lab_max")});
    for (int i = 0; i < 2; ++i) {
        txt_lim[i] = make_box(this, QStringLiteral("txt_lim_%1").arg(i), QRect(grid_left + 30, 16 + i * 21, 100, 20));
        txt_lim[i]->setText(QStringLiteral("0"));
    }

    // Column headers above the grid's result columns.
    for (int i = 0; i < 6; ++i) {
        const int x = 2280 / 15 + i * value_col_px;
        for (int row = 0; row < 2; ++row) {
            const QString name = QStringLiteral("%1_%2").arg(row == 0 ? "lab_col" : "lab_colp").arg(i);
            QLabel* l = make_label(this, row == 0 ? QStringLiteral("--") : QString(),
                                   QRect(x, row == 0 ? 0 : 41, label_px, row == 0 ? 40 : 17), {.name = name});
            l->setWordWrap(row == 0);
            l->setAlignment(Qt::AlignCenter);
            l->setAutoFillBackground(true);
            QPalette pal = l->palette();
            pal.setColor(QPalette::Window, QColor(224, 224, 224));
            pal.setColor(QPalette::WindowText, column_colours[i]);
            l->setPalette(pal);
            QFont f = l->font();
            f.setPixelSize(10);
            l->setFont(f);
            l->setMargin(1);
            (row == 0 ? lab_col : lab_colp)[i] = l;
        }
        lab_col[i]->installEventFilter(this);
    }

    model_ = new results_grid_model(this);
    model_->grow_rows(empty_grid_rows);
    grid = make_results_grid(this, model_, date_col_px, value_col_px);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setGeometry(grid_left, grid_top, grid_px, grid_height);
    pict_graph = new results_chart_widget(this);
    pict_graph->move(grid_left, grid_top);
    pict_graph->hide();

    // Choice of a quantity and its axis, and the run buttons, in a frame along the bottom.
    const int y = grid_top + grid_height + 8;
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame_var"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(grid_left, y, 560, 62);
    make_label(frame, QStringLiteral("Variable :"), QRect(8, 8, 60, 20), {.name = QStringLiteral("z_lbl")});
    list_var = new QComboBox(frame);
    list_var->setObjectName(QStringLiteral("list_var"));
    list_var->setGeometry(70, 6, 280, 24);
    lab_pan = make_label(frame, QStringLiteral("Sur l'axe :"), QRect(358, 8, 64, 20),
                         {.name = QStringLiteral("lab_pan")});
    txt_axe = new QLineEdit(frame);
    txt_axe->setObjectName(QStringLiteral("txt_axe"));
    txt_axe->setGeometry(424, 6, 60, 24);
    txt_axe->setReadOnly(true);
    scroll_axe = new QScrollBar(Qt::Vertical, frame);
    scroll_axe->setObjectName(QStringLiteral("scroll_axe"));
    scroll_axe->setGeometry(486, 6, 16, 24);
    scroll_axe->setRange(0, 3);
    cmd_saisir = make_button(frame, "cmd_saisir", QStringLiteral("Calculer"), QRect(70, 34, 96, 24));
    cmd_stopcalcul = make_button(frame, "cmd_stopcalcul", QStringLiteral("Interrompre"), QRect(172, 34, 96, 24));

    // View options, export and quit at the bottom right.
    const int right = grid_left + grid_px;
    opt_view[0] = new QRadioButton(QStringLiteral("Tableau"), this);
    opt_view[1] = new QRadioButton(QStringLiteral("Graphique"), this);
    for (int i = 0; i < 2; ++i) {
        opt_view[i]->setObjectName(QStringLiteral("opt_view_%1").arg(i));
        opt_view[i]->setGeometry(right - 200, y + i * 24, 90, 22);
    }
    cmd_save = make_button(this, "cmd_save", QStringLiteral("Enregistrer"), QRect(right - 100, y, 100, 26));
    cmd_quit = make_button(this, "cmd_quit", QStringLiteral("Quitter"), QRect(right - 100, y + 32, 100, 26));

    // Progress along the bottom edge, right of the run buttons so that it covers none of them.
    const int progress_left = grid_left + 276;
    const int progress_top = y + 38;
    statusbar = new QProgressBar(this);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    statusbar->setRange(0, 100);
    statusbar->setTextVisible(false);
    statusbar->setGeometry(progress_left, progress_top, 190, 16);
    statusbar->hide();
    lab_status = make_label(this, QStringLiteral("100.0 %"),
                            QRect(progress_left + 196, progress_top, 80, 16), {.name = QStringLiteral("lab_status")});
    lab_status->hide();

    connect(cmd_saisir, &QPushButton::clicked, this, &att_exp_data::cmd_saisir_Click);
    connect(cmd_stopcalcul, &QPushButton::clicked, this, &att_exp_data::cmd_stopcalcul_Click);
    connect(cmd_save, &QPushButton::clicked, this, &att_exp_data::cmd_save_Click);
    connect(cmd_quit, &QPushButton::clicked, this, &att_exp_data::cmd_quit_Click);
    for (int i = 0; i < 2; ++i) {
        connect(opt_view[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                opt_view_Click(i);
            }
        });
        commit_on_focus_out(txt_lim[i], [this, i] { txt_lim_LostFocus(i); }, false);
    }
    connect(scroll_axe, &QScrollBar::valueChanged, this, &att_exp_data::scroll_axe_Change);
    connect(list_var, &QComboBox::currentIndexChanged, this, &att_exp_data::list_var_Click);

    // Form_Load.
    fill_att_list_var();
    opt_view[0]->setChecked(true);
}

att_exp_data::~att_exp_data()
{
    release_sim_owner(this);
}

bool att_exp_data::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        for (int i = 0; i < 6; ++i) {
            if (watched == lab_col[i]) {
                lab_col_Click(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

void att_exp_data::closeEvent(QCloseEvent* e)
{
    if (running_) {
        // The window is unloaded once its run has stopped.
        stop_calcul = -1;
        close_pending_ = true;
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// ---------------------------------------------------------------- list and columns

void att_exp_data::fill_att_list_var()
{
    list_var->clear();
    list_var->addItems(att_exp_captions());
    list_var->setCurrentIndex(0);
    list_var_Click();
    for (int i = 0; i < 6; ++i) {
        lab_col[i]->setText(QStringLiteral("--"));
        col_var[i] = 0;
        col_axe[i] = 0;
    }
}

void att_exp_data::list_var_Click()
{
    const int k = list_var->currentIndex();
    const bool torque = k >= 1 && k <= att_exp_quantities;
    lab_pan->setEnabled(torque);
    txt_axe->setEnabled(torque);
    scroll_axe->setEnabled(torque);
    if (torque) {
        scroll_axe_Change();
    }
}

void att_exp_data::scroll_axe_Change()
{
    txt_axe->setText(att_exp_axis_text(scroll_axe->value()));
}

void att_exp_data::lab_col_Click(int index)
{
    const int n = list_var->currentIndex() < 0 ? 0 : list_var->currentIndex();
    lab_col[index]->setText(list_var->itemText(n));
    lab_colp[index]->setText(QString());
    col_var[index] = static_cast<int16_t>(n);
    col_axe[index] = 0;
    if (n >= 1 && n <= att_exp_quantities) {
        col_axe[index] = static_cast<int16_t>(scroll_axe->value());
        lab_colp[index]->setText(txt_axe->text());
    }
}

// ---------------------------------------------------------------- run

void att_exp_data::cmd_saisir_Click()
{
    if (running_) {
        return;
    }
    stop_calcul = 0;
    bool any = false;
    for (int16_t v : col_var) {
        any = any || v != 0;
    }
    if (!any || !sim_clock_free_for(this)) {
        return;
    }
    {
        // The shared clock and orbit state are ours for the whole run.
        sim_owner_guard owner(this);
        if (!owner.owned()) {
            return;
        }
        running_ = true;
        g_sim_control.sim_date_current = g_sim_control.sim_date_start;
        cmd_saisir->setEnabled(false);
        statusbar->show();
        lab_status->show();
        lim_max = 0;
        lim_min = 0;
        compute_att_exp_grid();
        txt_lim[0]->setText(format_number(lim_min, QStringLiteral("0.0E+00")));
        txt_lim[1]->setText(format_number(lim_max, QStringLiteral("0.0E+00")));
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

void att_exp_data::sample_att_exp_values()
{
    eval_att_torques_now();
    // Only the texts of the shown columns are written.
    att_value_mask_t wanted{};
    for (int c = 0; c < 6; ++c) {
        const int var = col_var[c];
        const int axe = col_axe[c];
        if (var > 0 && var <= att_exp_quantities && axe >= 0 && axe <= 3) {
            wanted[static_cast<size_t>(var - 1)] |= static_cast<uint8_t>(1u << axe);
        }
    }
    norms = fill_att_exp_values(g_att_torque, val_tab, &wanted);
}

void att_exp_data::compute_att_exp_grid()
{
    model_->clear_grid();
    nb_rows = 0;
    const sim_control_rec& clk = g_sim_control;
    const double start = clk.sim_date_start;
    int shown = 0;
    for (int16_t v : col_var) {
        shown += v > 0 ? 1 : 0;
    }
    model_->reserve_rows(results_expected_rows(start, clk.sim_date_end, clk.sim_step), 11 * shown);
    QString values[6];
    results_loop_hooks hooks;
    hooks.sample = [this] { sample_att_exp_values(); };
    hooks.sample_failed = [] { return report_atm_data_fault(); };  // a data file the torques need is unusable
    hooks.write_row = [this, start, &values](int32_t row) {
        for (int c = 0; c < 6; ++c) {
            const int var = col_var[c];
            const int axe = col_axe[c];
            if (var > 0 && var <= att_exp_quantities && axe >= 0 && axe <= 3) {
                values[c] = val_tab[static_cast<size_t>(var - 1)][static_cast<size_t>(axe)];
            } else {
                values[c].clear();
            }
        }
        const double date = (start * 86400.0 + static_cast<double>(row) * g_sim_control.sim_step + 0.1) / 86400.0;
        model_->append_row(date, g_env_state.env_eclipse != 0, values);
        // The bounds follow the shown values, as the cells read.
        for (int c = 1; c <= 6; ++c) {
            const double v = model_->value(row, c);
            if (v > lim_max) {
                lim_max = v;
            }
            if (v < lim_min) {
                lim_min = v;
            }
        }
        nb_rows = row + 1;
    };
    hooks.progress = [this](double p) { show_batch_progress(statusbar, lab_status, p); };
    hooks.yield = yield_batch_step;
    hooks.stop_requested = [this] { return stop_calcul != 0; };
    clear_atm_data_fault();
    nb_rows = run_results_loop(hooks);
    model_->flush_rows();
    round_att_chart_bounds(lim_max, lim_min);
}

void att_exp_data::cmd_stopcalcul_Click()
{
    stop_calcul = -1;
}

// ---------------------------------------------------------------- views, scale and exports

void att_exp_data::trace_graph()
{
    trace_results_grid(pict_graph, *model_, nb_rows, txt_lim, col_var);
}

void att_exp_data::opt_view_Click(int)
{
    pict_graph->setVisible(opt_view[1]->isChecked());
    grid->setVisible(opt_view[0]->isChecked());
}

void att_exp_data::txt_lim_LostFocus(int index)
{
    commit_field(txt_lim[index], index == 1 ? lim_max : lim_min, field_check<double>(), [this] { trace_graph(); });
}

void att_exp_data::cmd_save_Click()
{
    save_results_view(this, opt_view[0]->isChecked(), lab_col, lab_colp, *model_, pict_graph);
}

// Writes one line per step straight from the torque evaluation, without the grid and from the current
// date on: the step's date plus 0.1 s, then per column two blanks and the value text, or "  -1" for a
// column without quantity.
void att_exp_data::export_att_exp_direct()
{
    export_results_direct(this, [this] {
        sample_att_exp_values();
        const sim_control_rec& clk = g_sim_control;
        QString line = conv_jj_to_str(clk.sim_date_current + 0.1 / 86400.0);
        for (int c = 0; c < 6; ++c) {
            const int var = col_var[c];
            const int axe = col_axe[c];
            line += QStringLiteral("  ") +
                    (var > 0 && var <= att_exp_quantities && axe >= 0 && axe <= 3
                         ? val_tab[static_cast<size_t>(var - 1)][static_cast<size_t>(axe)]
                         : QStringLiteral("-1"));
        }
        return line;
    });
}

void att_exp_data::cmd_quit_Click()
{
    hide();
}
