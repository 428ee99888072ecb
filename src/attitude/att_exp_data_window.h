#pragma once
// Attitude results window: the four disturbance torques and their sum computed in batch over the
// simulation span, up to six chosen quantities shown as a grid or a chart, exported as text or bitmap.

#include "attitude/att_results_catalogue.h"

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

class att_exp_data : public QWidget {
    Q_OBJECT
public:
    // The window's load: grid widths, the fixed quantity list, every column empty, table view.
    explicit att_exp_data(QWidget* parent = nullptr);
    ~att_exp_data() override;

    // Public procedure.
    void trace_graph();

    // Event handlers.
    void list_var_Click();
    void scroll_axe_Change();
    void cmd_save_Click();
    void cmd_quit_Click();
    void cmd_saisir_Click();
    void cmd_stopcalcul_Click();
    void lab_col_Click(int index);
    void opt_view_Click(int index);
    void txt_lim_LostFocus(int index);

    // Window procedures.
    void compute_att_exp_grid();
    void export_att_exp_direct();
    void fill_att_list_var();
    void sample_att_exp_values();

    // Window fields.
    int16_t col_var[6] = {};       // [list index] quantity of result column i + 1, 0 none
    int16_t col_axe[6] = {};       // [-] axis of result column i + 1: 0 magnitude, 1..3 X, Y, Z
    att_value_table_t val_tab;     // value texts of the last sampled step
    int32_t nb_rows = 0;           // [count] rows written by the last run
    double lim_max = 0.0;          // [mN m] upper chart bound
    double lim_min = 0.0;          // [mN m] lower chart bound
    int16_t stop_calcul = 0;       // [bool, true = -1] stop request of the running calculation
    att_exp_norms norms;           // magnitudes of the torques of the last sampled step

    bool running() const { return running_; }
    results_grid_model* grid_model() const { return model_; }
    results_chart_widget* chart() const { return pict_graph; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QComboBox* list_var = nullptr;
    QLabel* lab_pan = nullptr;
    QLineEdit* txt_axe = nullptr;
    QScrollBar* scroll_axe = nullptr;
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
