/*
 * Shows, in a grid, power quantities sampled at each step of the simulation, and lets the user
 * choose them, using the shared results_window machinery. The constructor gives the base class
 * this window's column fields, its limits of 50 quantities and 6 panels, and two callbacks:
 * table_value reads exp_value_table, and sample runs one power step and fills that table. The
 * quantity list is rebuilt only when pow_exp_mode() changes, and a rebuild also resets every
 * column and clears the grid. "Calculer" starts run_batch with pow_exp_prepare_run only after the
 * clock, field and start checks pass.
 */
#include "power/power_exp_data_window.h"

#include "common/constants.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/run_hold_gui.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "power/power.h"
#include "power/power_records.h"
#include "results/results_chart_bounds.h"
#include "results/results_mechanics_gui.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

namespace {

// Twips of the form at 15 twips a pixel.
constexpr int date_col_px = 2000 / 15;   // grid column 0
// Integer division truncates: 1560 / 15 gives 104 px, so the six value columns take 624 px beside
// the 133 px date column.
constexpr int value_col_px = 1560 / 15;  // grid columns 1..6
constexpr int grid_px = 11680 / 15;      // grid width
constexpr int grid_left = 8;
constexpr int grid_top = 92;
constexpr int grid_height = 353;

}  // namespace

power_exp_data::power_exp_data(QWidget* parent) : results_window(parent)
{
    setObjectName(QStringLiteral("power_exp_data"));
    setWindowTitle(QStringLiteral("Exploitation de données"));
    // The grid is 778 px wide (11680 / 15, truncated), so 16 px more leaves an 8 px margin on each
    // side, matching grid_left.
    setFixedSize(grid_px + 16, 520);
    // The base class reads and writes the column choices, row count, chart bounds and stop flag of
    // this window in place.
    run_fields = {exp_col_var, exp_col_pan, &exp_row_count, &exp_chart_max, &exp_chart_min, &exp_stop};
    run_rules.quantities = 50;
    run_rules.subs = 6;
    run_rules.bound_pattern = QStringLiteral("0");
    run_rules.round_bounds = round_chart_bounds;
    // A reference into exp_value_table, indexed by quantity first and panel second.
    table_value = [this](int quantity, int panel) -> const shown_number& {
        return exp_value_table[static_cast<size_t>(quantity)][static_cast<size_t>(panel)];
    };
    sample = [this] { sample_pow_exp_values(); };

    make_label(this, QStringLiteral("Variable :"), QRect(8, 10, 60, 20), {.name = QStringLiteral("lab_var")});
    build_quantity_choice(this, QRect(70, 8, 300, 24), QStringLiteral("Panneau :"), QRect(390, 10, 60, 20), "txt_pan",
                          QRect(452, 8, 70, 24), "scroll_pan", QRect(524, 8, 16, 24), 1, 6);

    build_column_headers(grid_left + date_col_px, value_col_px, value_col_px, 36, 40, 77, 15);
    build_grid(QRect(grid_left, grid_top, grid_px, grid_height), date_col_px, value_col_px);

    const int y = grid_top + grid_height + 10;
    build_view_options(QRect(8, y, 100, 22), QPoint(0, 24));
    make_label(this, QStringLiteral("Echelle :"), QRect(120, y, 60, 20), {.name = QStringLiteral("lab_echelle")});
    make_label(this, QStringLiteral("Min"), QRect(182, y, 30, 20), {.name = QStringLiteral("lab_min")});
    make_label(this, QStringLiteral("Max"), QRect(182, y + 24, 30, 20), {.name = QStringLiteral("lab_max")});
    build_bound_boxes(QRect(214, y, 80, 22), QPoint(0, 24), QString());
    cmd_saisir = make_button(this, "cmd_saisir", QStringLiteral("Calculer"), QRect(330, y, 96, 26));
    cmd_stopcalcul = make_button(this, "cmd_stopcalcul", QStringLiteral("Interrompre"), QRect(432, y, 96, 26));
    cmd_save = make_button(this, "cmd_save", QStringLiteral("Enregistrer"), QRect(534, y, 96, 26));
    cmd_quit = make_button(this, "cmd_quit", QStringLiteral("Quitter"), QRect(grid_left + grid_px - 96, y, 96, 26));
    build_progress(QRect(330, y + 34, 298, 18), QRect(634, y + 34, 80, 18), QString());

    connect_commands();
    connect(scroll_sub, &QScrollBar::valueChanged, this, &power_exp_data::scroll_pan_Change);

    // Form_Load.
    exp_list_mode = 0;
    // exp_list_mode was just set to 0, so the list is filled here unless pow_exp_mode() also
    // returns 0, in which case it stays empty until a later activation.
    fill_pow_list_var();
    model_->grow_rows(empty_grid_rows);
    // Connected after the fill, so the fill's setCurrentIndex does not run the handler; it is then
    // called once by hand.
    connect(list_var, &QComboBox::currentIndexChanged, this, &power_exp_data::list_var_Click);
    list_var_Click();
    opt_view[0]->setChecked(true);
}

// ---------------------------------------------------------------- list and columns

void power_exp_data::Form_Activate()
{
    fill_pow_list_var();
}

void power_exp_data::fill_pow_list_var()
{
    const int16_t mode = pow_exp_mode();
    // An unchanged mode keeps the list, the column choices and the grid as they are.
    if (mode == exp_list_mode) {
        return;
    }
    exp_list_mode = mode;
    list_var->clear();
    list_var->addItems(pow_exp_captions(mode));
    enable_sub_choice(false);
    // Only mode 3 sets the panel range to the face count; other modes keep the previous maximum.
    if (mode == 3) {
        scroll_sub->setMaximum(g_pan_geometry.pan_body_face_count);
    }
    list_var->setCurrentIndex(0);
    // No column keeps a quantity index that belonged to the previous list.
    for (int i = 0; i < 6; ++i) {
        lab_col[i]->setText(QStringLiteral("--"));
        exp_col_var[i] = 0;
        exp_col_pan[i] = 0;
    }
    model_->clear_grid();
}

void power_exp_data::list_var_Click()
{
    // Per-face items enable the panel choice and refresh its text; other items disable it.
    const bool per_face = pow_exp_item_per_face(list_var->currentIndex());
    enable_sub_choice(per_face);
    if (per_face) {
        scroll_pan_Change();
    }
}

void power_exp_data::scroll_pan_Change()
{
    QString text = txt_sub->text();
    // The text is replaced only when pow_exp_face_text reports success.
    if (pow_exp_face_text(scroll_sub->value(), g_pan_geometry.pan_body_face_count, text)) {
        txt_sub->setText(text);
    }
}

void power_exp_data::lab_col_Click(int index)
{
    const int16_t k = assign_column(index);
    if (pow_exp_item_per_face(k)) {
        // Panels are stored from zero: a scroll value of 1 becomes sub 0, with the caption using
        // the shown text.
        set_column_sub(index, static_cast<int16_t>(scroll_sub->value() - 1),
                       QStringLiteral("Panneau ") + txt_sub->text());
    }
}

// ---------------------------------------------------------------- run

void power_exp_data::cmd_saisir_Click()
{
    // The clock's owner is looked at before any field is committed; with nothing to compute, the run would
    // take nothing of it.
    if (running() || (has_something_to_compute() && !sim_clock_free_for(this)) || !commit_edited_fields() ||
        !pow_exp_start_allowed()) {
        return;
    }
    run_batch(pow_exp_prepare_run);
}

void power_exp_data::sample_pow_exp_values()
{
    // Each sample advances the power model one step using this window's orbit frame and run state.
    const pow_step_surfaces step = run_pow_step(orbit_frame_, run_keeper_);
    // Only the numbers of the shown columns are written.
    fill_pow_exp_numbers(exp_value_table, &shown_marks(), &step);
}

void power_exp_data::compute_pow_exp_grid()
{
    compute_grid(results_clock_span());
}

// Writes one line per step straight from the power step, without the grid: the date one step plus
// 0.1 s ahead, then per column two blanks and the value text, or "  -1" for a column without quantity.
void power_exp_data::export_pow_exp_direct()
{
    export_results_direct(this, [this] {
        sample_pow_exp_values();
        const sim_control_rec& clk = g_sim_control;
        // The date is in days: with a 10 s step, 10.1 s is converted to days through
        // seconds_per_day and added to the current date.
        return direct_line(clk.sim_date_current + (clk.sim_step + 0.1) / seconds_per_day);
    });
}
