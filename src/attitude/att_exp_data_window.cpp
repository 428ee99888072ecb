#include "attitude/att_exp_data_window.h"

#include "attitude/att_atmosphere.h"
#include "attitude/att_records.h"
#include "attitude/att_torques_now.h"
#include "common/constants.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/run_hold_gui.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "power/power_records.h"
#include "results/results_mechanics_gui.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace {

// Twips of the form at 15 twips a pixel.
constexpr int date_col_px = 2000 / 15;   // grid column 0
constexpr int value_col_px = 1560 / 15;  // grid columns 1..6
constexpr int grid_px = 11680 / 15;      // grid width
constexpr int grid_left = 240 / 15;
constexpr int grid_top = 900 / 15;
constexpr int grid_height = 5355 / 15;
constexpr int label_px = 1515 / 15;      // column header width

}  // namespace

att_exp_data::att_exp_data(QWidget* parent) : results_window(parent)
{
    setObjectName(QStringLiteral("att_exp_data"));
    setWindowTitle(QStringLiteral("Exploitation de données"));
    setFixedSize(12090 / 15, 7365 / 15);
    run_fields = {col_var, col_axe, &nb_rows, &lim_max, &lim_min, &stop_calcul};
    run_rules.quantities = att_exp_quantities;
    run_rules.subs = 4;
    run_rules.date_in_seconds = true;
    run_rules.bound_pattern = QStringLiteral("0.0E+00");
    run_rules.round_bounds = round_att_chart_bounds;
    table_value = [this](int quantity, int axis) -> const shown_number& {
        return val_tab[static_cast<size_t>(quantity)][static_cast<size_t>(axis)];
    };
    sample = [this] { sample_att_exp_values(); };
    sample_failed = [] { return report_atm_data_fault(); };  // a data file the torques need is unusable

    // Scale boxes at the top left.
    make_label(this, QStringLiteral("Echelle :"), QRect(grid_left, 0, 60, 16), {.name = QStringLiteral("lab_echelle")});
    make_label(this, QStringLiteral("Min"), QRect(grid_left, 17, 28, 18), {.name = QStringLiteral("lab_min")});
    make_label(this, QStringLiteral("Max"), QRect(grid_left, 38, 28, 18), {.name = QStringLiteral("lab_max")});
    build_bound_boxes(QRect(grid_left + 30, 16, 100, 20), QPoint(0, 21), QStringLiteral("0"));

    // Column headers above the grid's result columns.
    build_column_headers(2280 / 15, value_col_px, label_px, 0, 40, 41, 17);
    build_grid(QRect(grid_left, grid_top, grid_px, grid_height), date_col_px, value_col_px);

    // Choice of a quantity and its axis, and the run buttons, in a frame along the bottom.
    const int y = grid_top + grid_height + 8;
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame_var"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(grid_left, y, 560, 62);
    make_label(frame, QStringLiteral("Variable :"), QRect(8, 8, 60, 20), {.name = QStringLiteral("z_lbl")});
    build_quantity_choice(frame, QRect(70, 6, 280, 24), QStringLiteral("Sur l'axe :"), QRect(358, 8, 64, 20), "txt_axe",
                          QRect(424, 6, 60, 24), "scroll_axe", QRect(486, 6, 16, 24), 0, 3);
    cmd_saisir = make_button(frame, "cmd_saisir", QStringLiteral("Calculer"), QRect(70, 34, 96, 24));
    cmd_stopcalcul = make_button(frame, "cmd_stopcalcul", QStringLiteral("Interrompre"), QRect(172, 34, 96, 24));

    // View options, export and quit at the bottom right.
    const int right = grid_left + grid_px;
    build_view_options(QRect(right - 200, y, 90, 22), QPoint(0, 24));
    cmd_save = make_button(this, "cmd_save", QStringLiteral("Enregistrer"), QRect(right - 100, y, 100, 26));
    cmd_quit = make_button(this, "cmd_quit", QStringLiteral("Quitter"), QRect(right - 100, y + 32, 100, 26));

    // Progress along the bottom edge, right of the run buttons so that it covers none of them.
    const int progress_left = grid_left + 276;
    const int progress_top = y + 38;
    build_progress(QRect(progress_left, progress_top, 190, 16), QRect(progress_left + 196, progress_top, 80, 16),
                   format_number(100.0, QStringLiteral("0.0")) + QStringLiteral(" %"));

    connect_commands();
    connect(scroll_sub, &QScrollBar::valueChanged, this, &att_exp_data::scroll_axe_Change);
    connect(list_var, &QComboBox::currentIndexChanged, this, &att_exp_data::list_var_Click);

    // Form_Load.
    fill_att_list_var();
    opt_view[0]->setChecked(true);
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
    enable_sub_choice(torque);
    if (torque) {
        scroll_axe_Change();
    }
}

void att_exp_data::scroll_axe_Change()
{
    txt_sub->setText(att_exp_axis_text(scroll_sub->value()));
}

void att_exp_data::lab_col_Click(int index)
{
    const int16_t n = assign_column(index);
    if (n >= 1 && n <= att_exp_quantities) {
        set_column_sub(index, static_cast<int16_t>(scroll_sub->value()), txt_sub->text());
    }
}

// ---------------------------------------------------------------- run

void att_exp_data::cmd_saisir_Click()
{
    // The clock's owner is looked at before any field is committed; with nothing to compute, the run would
    // take nothing of it.
    if (running() || (has_something_to_compute() && !sim_clock_free_for(this)) || !commit_edited_fields()) {
        return;
    }
    run_batch(clear_atm_data_fault);
}

void att_exp_data::sample_att_exp_values()
{
    eval_att_torques_now(orbit_frame_, eval_kept_);
    // Only the numbers of the shown columns are written.
    att_value_mask_t wanted{};
    std::copy_n(shown_marks().begin(), wanted.size(), wanted.begin());
    norms = fill_att_exp_numbers(g_att_torque, val_tab, &wanted);
}

void att_exp_data::compute_att_exp_grid()
{
    compute_grid(results_clock_span());
}

// Writes one line per step straight from the torque evaluation, without the grid and from the current
// date on: the step's date plus 0.1 s, then per column two blanks and the value text, or "  -1" for a
// column without quantity.
void att_exp_data::export_att_exp_direct()
{
    export_results_direct(this, [this] {
        sample_att_exp_values();
        return direct_line(g_sim_control.sim_date_current + 0.1 / seconds_per_day);
    });
}
