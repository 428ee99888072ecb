#pragma once
// Power results window: up to six chosen quantities of the power step computed in batch over the
// simulation span, shown as a grid or a chart, exported as text or bitmap.

#include "orbit/orb_date_env.h"
#include "power/power.h"
#include "power/power_results_catalogue.h"
#include "results/results_window_gui.h"

#include <cstdint>

class power_exp_data : public results_window {
    Q_OBJECT
public:
    // The window's load: grid widths, list filled for the current configuration, table view.
    explicit power_exp_data(QWidget* parent = nullptr);

    // Public procedure.
    void fill_pow_list_var();

    // Event handlers (the others are those of every result window).
    void Form_Activate() override;
    void cmd_saisir_Click() override;
    void lab_col_Click(int index) override;
    void list_var_Click();
    void scroll_pan_Change();

    // Window procedures.
    void sample_pow_exp_values();
    void compute_pow_exp_grid();
    void export_pow_exp_direct();

    // Window fields.
    int16_t exp_list_mode = 0;         // [-] configuration of the last list fill: 0 none, 1..3
    int16_t exp_col_var[6] = {};       // [list index] quantity of result column i + 1, 0 none
    int16_t exp_col_pan[6] = {};       // [-] 0-based panel of result column i + 1
    exp_number_table_t exp_value_table; // numbers of the last sampled step
    int32_t exp_row_count = 0;         // [count] rows computed by the last run
    double exp_chart_max = 0.0;        // upper chart bound, unit of the quantities shown
    double exp_chart_min = 0.0;        // lower chart bound, unit of the quantities shown
    int16_t exp_stop = 0;              // [bool, true = -1] stop request of the running calculation

private:
    orb_frame_keeper orbit_frame_;     // orbit frame of the runs, kept while the elements stay the same
    pow_run_keeper run_keeper_;        // the runs' kept values (response parabola, body rotation, coatings)
};
