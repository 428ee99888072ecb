#pragma once
// Solar-panel simulation window: a batch run of the power step over the simulation span, with the
// panel powers or temperatures of the current panel configuration shown as a table and as a chart.

#include "orbit/orb_date_env.h"
#include "power/power.h"
#include "power/power_results_catalogue.h"

#include "results/results_window_gui.h"

#include <QString>

#include <cstdint>

class power_exp_pan : public results_window {
    Q_OBJECT
public:
    // The window's load: grid widths, table view selected.
    explicit power_exp_pan(QWidget* parent = nullptr);

    // Event handlers (the others are those of every result window).
    void cmd_puissance_Click();
    void cmd_temperature_Click();
    void cmd_saisir_Click() override;
    void cmd_quit_Click() override;
    void Form_Activate() override;

    // Window procedures.
    void run_pan_sim();
    void compute_pan_row();

    // Window fields, read by the tests.
    int16_t col_var(int i) const { return pan_exp_col_var[i]; }
    int16_t col_pan(int i) const { return pan_exp_col_pan[i]; }
    QString value_text(int i, int p) const { return shown_text(pan_exp_value_table[i][p]); }
    int32_t row_count() const { return pan_exp_row_count; }
    double chart_max() const { return pan_exp_chart_max; }
    double chart_min() const { return pan_exp_chart_min; }

private:
    void clear_curves();
    void set_curve(int c, int16_t quantity, int16_t panel, const QString& legend);

    QPushButton* cmd_puissance = nullptr;
    QPushButton* cmd_temperature = nullptr;
    QPushButton* cmd_flux = nullptr;
    QLabel* lab_titre = nullptr;
    QLabel* img_pan4 = nullptr;
    QLabel* img_pan6 = nullptr;

    int16_t pan_exp_col_var[6] = {};           // [-] quantity number of curve i (table index + 1), 0 = none
    int16_t pan_exp_col_pan[6] = {};           // [-] 0-based panel of curve i
    shown_number pan_exp_value_table[50][6];   // numbers of the last step, as shown (quantity, panel)
    int32_t pan_exp_row_count = 0;             // [rows] rows written by the last run
    double pan_exp_chart_max = 0.0;            // [unit of the curves] upper end of the value axis
    double pan_exp_chart_min = 0.0;            // [unit of the curves] lower end of the value axis
    int16_t pan_exp_stop = 0;                  // [bool, true = -1] stop request of the running batch
    exp_number_table_t catalogue_;             // power results catalogue of the last step
    orb_frame_keeper orbit_frame_;             // orbit frame of the runs, kept while the elements stay the same
    pow_run_keeper run_keeper_;                // the runs' kept values (response parabola, body rotation, coatings)
};
