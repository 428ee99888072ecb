#include "power/power_exp_data_window.h"

#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/message.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "power/power.h"
#include "power/power_records.h"
#include "results/results_chart_widget.h"
#include "results/results_export.h"
#include "results/results_mechanics_gui.h"
#include "power/sim_clock.h"

#include <QCloseEvent>
#include <QDir>
#include <QSaveFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>

namespace {

// Twips of the form at 15 twips a pixel.
constexpr int date_col_px = 2000 / 15;   // grid column 0
constexpr int value_col_px = 1560 / 15;  // grid columns 1..6
constexpr int grid_px = 11680 / 15;      // grid width
constexpr int grid_left = 8;
constexpr int grid_top = 92;
constexpr int grid_height = 353;
constexpr int empty_grid_rows = 30;      // rows of the grid as the window opens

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

power_exp_data::power_exp_data(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("power_exp_data"));
    setWindowTitle(QStringLiteral("Exploitation de données"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(grid_px + 16, 520);

    make_label(this, QStringLiteral("Variable :"), QRect(8, 10, 60, 20), {.name = QStringLiteral("lab_var")});
    list_var = new QComboBox(this);
    list_var->setObjectName(QStringLiteral("list_var"));
    list_var->setGeometry(70, 8, 300, 24);
    lab_pan = make_label(this, QStringLiteral("Panneau :"), QRect(390, 10, 60, 20),
                         {.name = QStringLiteral("lab_pan")});
    txt_pan = new QLineEdit(this);
    txt_pan->setObjectName(QStringLiteral("txt_pan"));
    txt_pan->setGeometry(452, 8, 70, 24);
    txt_pan->setReadOnly(true);
    scroll_pan = new QScrollBar(Qt::Vertical, this);
    scroll_pan->setObjectName(QStringLiteral("scroll_pan"));
    scroll_pan->setGeometry(524, 8, 16, 24);
    scroll_pan->setRange(1, 6);
    scroll_pan->setValue(1);

    for (int i = 0; i < 6; ++i) {
        const int x = grid_left + date_col_px + i * value_col_px;
        for (int row = 0; row < 2; ++row) {
            const QString name = QStringLiteral("%1_%2").arg(row == 0 ? "lab_col" : "lab_colp").arg(i);
            QLabel* l = make_label(this, row == 0 ? QStringLiteral("--") : QString(),
                                   QRect(x, row == 0 ? 36 : 77, value_col_px, row == 0 ? 40 : 15), {.name = name});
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
    grid = make_results_grid(this, model_, date_col_px, value_col_px);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setGeometry(grid_left, grid_top, grid_px, grid_height);
    pict_graph = new results_chart_widget(this);
    pict_graph->move(grid_left, grid_top);
    pict_graph->hide();

    const int y = grid_top + grid_height + 10;
    opt_view[0] = new QRadioButton(QStringLiteral("Tableau"), this);
    opt_view[1] = new QRadioButton(QStringLiteral("Graphique"), this);
    for (int i = 0; i < 2; ++i) {
        opt_view[i]->setObjectName(QStringLiteral("opt_view_%1").arg(i));
        opt_view[i]->setGeometry(8, y + i * 24, 100, 22);
    }
    make_label(this, QStringLiteral("Echelle :"), QRect(120, y, 60, 20), {.name = QStringLiteral("lab_echelle")});
    make_label(this, QStringLiteral("Min"), QRect(182, y, 30, 20), {.name = QStringLiteral("lab_min")});
    make_label(this, QStringLiteral("Max"), QRect(182, y + 24, 30, 20), {.name = QStringLiteral("lab_max")});
    for (int i = 0; i < 2; ++i) {
        txt_lim[i] = make_box(this, QStringLiteral("txt_lim_%1").arg(i), QRect(214, y + i * 24, 80, 22));
    }
    cmd_saisir = make_button(this, "cmd_saisir", QStringLiteral("Calculer"), QRect(330, y, 96, 26));
    cmd_stopcalcul = make_button(this, "cmd_stopcalcul", QStringLiteral("Interrompre"), QRect(432, y, 96, 26));
    cmd_save = make_button(this, "cmd_save", QStringLiteral("Enregistrer"), QRect(534, y, 96, 26));
    cmd_quit = make_button(this, "cmd_quit", QStringLiteral("Quitter"), QRect(grid_left + grid_px - 96, y, 96, 26));
    statusbar = new QProgressBar(this);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    statusbar->setRange(0, 100);
    statusbar->setTextVisible(false);
    statusbar->setGeometry(330, y + 34, 298, 18);
    statusbar->hide();
    lab_status = make_label(this, QString(), QRect(634, y + 34, 80, 18), {.name = QStringLiteral("lab_status")});
    lab_status->hide();

    connect(cmd_saisir, &QPushButton::clicked, this, &power_exp_data::cmd_saisir_Click);
    connect(cmd_stopcalcul, &QPushButton::clicked, this, &power_exp_data::cmd_stopcalcul_Click);
    connect(cmd_save, &QPushButton::clicked, this, &power_exp_data::cmd_save_Click);
    connect(cmd_quit, &QPushButton::clicked, this, &power_exp_data::cmd_quit_Click);
    for (int i = 0; i < 2; ++i) {
        connect(opt_view[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                opt_view_Click(i);
            }
        });
        commit_on_focus_out(txt_lim[i], [this, i] { txt_lim_LostFocus(i); }, false);
    }
    connect(scroll_pan, &QScrollBar::valueChanged, this, &power_exp_data::scroll_pan_Change);

    // Form_Load.
    exp_list_mode = 0;
    fill_pow_list_var();
    model_->grow_rows(empty_grid_rows);
    connect(list_var, &QComboBox::currentIndexChanged, this, &power_exp_data::list_var_Click);
    list_var_Click();
    opt_view[0]->setChecked(true);
}

power_exp_data::~power_exp_data()
{
    release_sim_owner(this);
}

bool power_exp_data::event(QEvent* e)
{
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate && activation_from_program()) {
        Form_Activate();
    }
    return done;
}

bool power_exp_data::eventFilter(QObject* watched, QEvent* e)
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

void power_exp_data::closeEvent(QCloseEvent* e)
{
    if (running_) {
        // The window is unloaded once its run has stopped.
        exp_stop = -1;
        close_pending_ = true;
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// ---------------------------------------------------------------- list and columns

void power_exp_data::Form_Activate()
{
    fill_pow_list_var();
}

void power_exp_data::fill_pow_list_var()
{
    const int16_t mode = pow_exp_mode();
    if (mode == exp_list_mode) {
        return;
    }
    exp_list_mode = mode;
    list_var->clear();
    list_var->addItems(pow_exp_captions(mode));
    lab_pan->setEnabled(false);
    txt_pan->setEnabled(false);
    scroll_pan->setEnabled(false);
    if (mode == 3) {
        scroll_pan->setMaximum(g_pan_geometry.pan_body_face_count);
    }
    list_var->setCurrentIndex(0);
    for (int i = 0; i < 6; ++i) {
        lab_col[i]->setText(QStringLiteral("--"));
        exp_col_var[i] = 0;
        exp_col_pan[i] = 0;
    }
    model_->clear_grid();
}

void power_exp_data::list_var_Click()
{
    const bool per_face = pow_exp_item_per_face(list_var->currentIndex());
    lab_pan->setEnabled(per_face);
    txt_pan->setEnabled(per_face);
    scroll_pan->setEnabled(per_face);
    if (per_face) {
        scroll_pan_Change();
    }
}

void power_exp_data::scroll_pan_Change()
{
    QString text = txt_pan->text();
    if (pow_exp_face_text(scroll_pan->value(), g_pan_geometry.pan_body_face_count, text)) {
        txt_pan->setText(text);
    }
}

void power_exp_data::lab_col_Click(int index)
{
    const int k = list_var->currentIndex() < 0 ? 0 : list_var->currentIndex();
    lab_col[index]->setText(list_var->itemText(k));
    lab_colp[index]->setText(QString());
    exp_col_var[index] = static_cast<int16_t>(k);
    exp_col_pan[index] = 0;
    if (pow_exp_item_per_face(k)) {
        exp_col_pan[index] = static_cast<int16_t>(scroll_pan->value() - 1);
        lab_colp[index]->setText(QStringLiteral("Panneau ") + txt_pan->text());
    }
}

// ---------------------------------------------------------------- run

void power_exp_data::cmd_saisir_Click()
{
    if (running_) {
        return;
    }
    sim_control_rec& clk = g_sim_control;
    if (!(clk.sim_date_start > static_cast<double>(g_thex.th_date_init))) {
        show_message(QStringLiteral("Attention, la date initiale des panneaux (données thermiques) est "
                                    "postérieure à la date courante"),
                     msg_icon::none, msg_buttons::ok);
        return;
    }
    exp_stop = 0;
    bool any = false;
    for (int16_t v : exp_col_var) {
        any = any || v != 0;
    }
    if (!any || !sim_clock_free_for(this)) {
        return;
    }
    {
        // The shared clock and power state are ours for the whole run.
        sim_owner_guard owner(this);
        if (!owner.owned()) {
            return;
        }
        running_ = true;
        init_pow_state();
        clk.sim_date_current = clk.sim_date_start;
        cmd_saisir->setEnabled(false);
        statusbar->show();
        lab_status->show();
        g_pow_state.bat_discharge_time = 0;
        g_pow_state.bat_charge_time = 0;
        exp_chart_max = 0;
        exp_chart_min = 0;
        compute_pow_exp_grid();
        txt_lim[0]->setText(format_number(exp_chart_min, QStringLiteral("0")));
        txt_lim[1]->setText(format_number(exp_chart_max, QStringLiteral("0")));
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

void power_exp_data::sample_pow_exp_values()
{
    run_pow_step();
    // Only the texts of the shown columns are written.
    exp_value_mask_t wanted{};
    for (int c = 0; c < 6; ++c) {
        const int var = exp_col_var[c];
        const int pan = exp_col_pan[c];
        if (var > 0 && var <= 50 && pan >= 0 && pan < 6) {
            wanted[static_cast<size_t>(var - 1)] |= static_cast<uint8_t>(1u << pan);
        }
    }
    fill_pow_exp_values(exp_value_table, &wanted);
}

void power_exp_data::compute_pow_exp_grid()
{
    model_->clear_grid();
    exp_row_count = 0;
    const sim_control_rec& clk = g_sim_control;
    const double start = clk.sim_date_start;
    int shown = 0;
    for (int16_t v : exp_col_var) {
        shown += v > 0 ? 1 : 0;
    }
    model_->reserve_rows(results_expected_rows(start, clk.sim_date_end, clk.sim_step), 9 * shown);
    QString values[6];
    results_loop_hooks hooks;
    hooks.sample = [this] { sample_pow_exp_values(); };
    hooks.write_row = [this, start, &values](int32_t row) {
        for (int c = 0; c < 6; ++c) {
            const int var = exp_col_var[c];
            const int pan = exp_col_pan[c];
            if (var > 0 && var <= 50 && pan >= 0 && pan < 6) {
                values[c] = exp_value_table[static_cast<size_t>(var - 1)][static_cast<size_t>(pan)];
            } else {
                values[c].clear();
            }
        }
        model_->append_row(results_row_date(start, row, g_sim_control.sim_step), g_env_state.env_eclipse != 0,
                           values);
        // The bounds follow the shown values, as the cells read.
        for (int c = 1; c <= 6; ++c) {
            const double v = model_->value(row, c);
            if (v > exp_chart_max) {
                exp_chart_max = v;
            }
            if (v < exp_chart_min) {
                exp_chart_min = v;
            }
        }
        exp_row_count = row + 1;
    };
    hooks.progress = [this](double p) { show_batch_progress(statusbar, lab_status, p); };
    hooks.yield = yield_batch_step;
    hooks.stop_requested = [this] { return exp_stop != 0; };
    exp_row_count = run_results_loop(hooks);
    model_->flush_rows();
    round_chart_bounds(exp_chart_max, exp_chart_min);
}

void power_exp_data::cmd_stopcalcul_Click()
{
    exp_stop = -1;
}

// ---------------------------------------------------------------- views, scale and exports

void power_exp_data::trace_graph()
{
    trace_results_grid(pict_graph, *model_, exp_row_count, txt_lim, exp_col_var);
}

void power_exp_data::opt_view_Click(int)
{
    pict_graph->setVisible(opt_view[1]->isChecked());
    grid->setVisible(opt_view[0]->isChecked());
}

void power_exp_data::txt_lim_LostFocus(int index)
{
    commit_field(txt_lim[index], index == 1 ? exp_chart_max : exp_chart_min, field_check<double>(),
                 [this] { trace_graph(); });
}

void power_exp_data::cmd_save_Click()
{
    save_results_view(this, opt_view[0]->isChecked(), lab_col, lab_colp, *model_, pict_graph);
}

// Writes one line per step straight from the power step, without the grid: the date one step plus
// 0.1 s ahead, then per column two blanks and the value text, or "  -1" for a column without quantity.
void power_exp_data::export_pow_exp_direct()
{
    export_results_direct(this, [this] {
        sample_pow_exp_values();
        const sim_control_rec& clk = g_sim_control;
        QString line = conv_jj_to_str(clk.sim_date_current + (clk.sim_step + 0.1) / 86400.0);
        for (int c = 0; c < 6; ++c) {
            const int var = exp_col_var[c];
            const int pan = exp_col_pan[c];
            line += QStringLiteral("  ") +
                    (var > 0 && var <= 50 && pan >= 0 && pan < 6
                         ? exp_value_table[static_cast<size_t>(var - 1)][static_cast<size_t>(pan)]
                         : QStringLiteral("-1"));
        }
        return line;
    });
}

void power_exp_data::cmd_quit_Click()
{
    hide();
}
