#pragma once
// Attitude results window: the four disturbance torques and their sum computed in batch over the
// simulation span, up to six chosen quantities shown as a grid or a chart, exported as text or bitmap.

#include "attitude/att_results_catalogue.h"
#include "attitude/att_torques_now.h"
#include "orbit/orb_date_env.h"
#include "results/results_window_gui.h"

#include <cstdint>

class att_exp_data : public results_window {
    Q_OBJECT
public:
    // The window's load: grid widths, the fixed quantity list, every column empty, table view.
    explicit att_exp_data(QWidget* parent = nullptr);

    // Event handlers (the others are those of every result window).
    void list_var_Click();
    void scroll_axe_Change();
    void cmd_saisir_Click() override;
    void lab_col_Click(int index) override;

    // Window procedures.
    void compute_att_exp_grid();
    void export_att_exp_direct();
    void fill_att_list_var();
    void sample_att_exp_values();

    // Window fields.
    int16_t col_var[6] = {};       // [list index] quantity of result column i + 1, 0 none
    int16_t col_axe[6] = {};       // [-] axis of result column i + 1: 0 magnitude, 1..3 X, Y, Z
    att_number_table_t val_tab;    // numbers of the last sampled step
    int32_t nb_rows = 0;           // [count] rows written by the last run
    double lim_max = 0.0;          // [mN m] upper chart bound
    double lim_min = 0.0;          // [mN m] lower chart bound
    int16_t stop_calcul = 0;       // [bool, true = -1] stop request of the running calculation
    att_exp_norms norms;           // magnitudes of the torques of the last sampled step

private:
    orb_frame_keeper orbit_frame_; // orbit frame of the runs, kept while the elements stay the same
    att_eval_keeper eval_kept_;    // turn to the body and calendar, kept while angles and day stay
};
