#pragma once
// Power results window: up to six chosen quantities of the power step computed in batch over the
// simulation span, shown as a grid or a chart, exported as text or bitmap.

#include "power/power_results_catalogue.h"

#include <QWidget>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTableView;
class results_chart_widget;
class results_grid_model;

class power_exp_data : public QWidget {
    Q_OBJECT
public:
    // The window's load: grid widths, list filled for the current configuration, table view.
    explicit power_exp_data(QWidget* parent = nullptr);
    ~power_exp_data() override;

    // Public procedures.
    void fill_pow_list_var();
    void trace_graph();

    // Event handlers.
    void Form_Activate();
    void cmd_saisir_Click();
    void cmd_stopcalcul_Click();
    void cmd_quit_Click();
    void cmd_save_Click();
    void lab_col_Click(int index);
    void opt_view_Click(int index);
    void txt_lim_LostFocus(int index);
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
    exp_value_table_t exp_value_table; // value texts of the last sampled step
    int32_t exp_row_count = 0;         // [count] rows computed by the last run
    double exp_chart_max = 0.0;        // upper chart bound, unit of the quantities shown
    double exp_chart_min = 0.0;        // lower chart bound, unit of the quantities shown
    int16_t exp_stop = 0;              // [bool, true = -1] stop request of the running calculation

    bool running() const { return running_; }
    results_grid_model* grid_model() const { return model_; }
    results_chart_widget* chart() const { return pict_graph; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QComboBox* list_var = nullptr;
    QLabel* lab_pan = nullptr;
    QLineEdit* txt_pan = nullptr;
    QScrollBar* scroll_pan = nullptr;
    QLabel* lab_col[6] = {};
    QLabel* lab_colp[6] = {};
    QTableView* grid = nullptr;
    results_grid_model* model_ = nullptr;
    results_chart_widget* pict_graph = nullptr;
    QRadioButton* opt_view[2] = {};
    QLineEdit* txt_lim[2] = {};
    QPushButton* cmd_saisir = nullptr;
    QPushButton* cmd_stopcalcul = nullptr;
    QPushButton* cmd_save = nullptr;
    QPushButton* cmd_quit = nullptr;
    QProgressBar* statusbar = nullptr;
    QLabel* lab_status = nullptr;

    bool running_ = false;        // a run is in its loop (it yields to the event loop)
    bool close_pending_ = false;  // a close asked during a run, done when the run ends
};
