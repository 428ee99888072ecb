#pragma once
// Attitude simulation window: the initial body rates of the simulation, the run and its results
// file, two charts and a scroll bar over the results.

#include "attitude/att_sim_run.h"

#include <QWidget>

#include <cstdint>

class QChartView;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QWidget;

class att_sim : public QWidget {
    Q_OBJECT
public:
    explicit att_sim(QWidget* parent = nullptr);

    // Window procedures.
    void load_att_results(const double& start, const int32_t& keep);
    // Runs the simulation with the settings in run (begin_time, end_time, time_step, write_interval);
    // false when they are outside the run's bounds or the results file cannot be written.
    bool run_att_sim();

    // Shows the stored initial rates (rad/s) in the three rate fields, in deg/s.
    void show_rates();

    // Event handlers.
    void Quit_but_Click();

    att_sim_run_rec run;  // settings and results of the run

private:
    void show_progress(bool visible, int value);

    QLineEdit* txt_theta = nullptr;
    QLineEdit* txt_fi = nullptr;
    QLineEdit* txt_psi = nullptr;
    QChartView* att_graph = nullptr;
    QChartView* att_graph_v = nullptr;
    QWidget* pct_hidegraph = nullptr;
    QScrollBar* scr_diagr = nullptr;
    QProgressBar* temp_calcul = nullptr;
    QPushButton* Quit_but = nullptr;
};
