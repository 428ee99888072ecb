#pragma once
// Battery charge and discharge cycle window: the user sets the discharge (constant current or power
// per Cnom), the charge (current, voltage limit, recharge coefficient), the temperature and the
// eclipse; "Saisir" runs one cycle and shows the depth of discharge, the recharge time and the
// state-of-charge, voltage and current curves. A cycle shows its progress as it runs and "Interrompre"
// stops it; while it runs it holds the clock and the project as a batch run does (the cell model reads
// the battery record at every second of the cycle).

#include "power/power_bat_cycle.h"

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;

// The cycle chart picture: the axes as background, lines drawn on top and kept until cleared.
class bat_graph_widget : public QWidget {
public:
    static constexpr int chart_width = 965;   // [px]
    static constexpr int chart_height = 432;  // [px]

    explicit bat_graph_widget(QWidget* parent = nullptr);
    // Back to the bare axes.
    void clear_drawings();
    void draw_line(int x0, int y0, int x1, int y1, const QColor& colour);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage background_;
    QImage image_;
};

class power_exp_bat : public QWidget {
    Q_OBJECT
public:
    // The window's load: default texts, no curve.
    explicit power_exp_bat(QWidget* parent = nullptr);
    ~power_exp_bat() override;

    // After an energy project was opened: the recharge coefficient and the maximum charge voltage as
    // the power management now holds them.
    void show_charge_settings();

    // Event handlers.
    void Form_Activate();
    void cmd_saisir_Click();
    void cmd_quit_Click();
    void cmd_stopcalcul_Click();
    void scroll_graphs_Change();

    // Procedures of the window.
    void simulate_bat_cycle();
    void trace_bat_step();

    const bat_cycle_state& cycle_state() const { return st_; }
    const bat_cycle_inputs& cycle_inputs() const { return in_; }
    bool running() const { return running_; }
    const int32_t* last_rows() const { return prev_y_; }
    bat_graph_widget* graphs() const { return pict_graphs; }
    // The voltage band of the chart and the texts of its scale, top to foot.
    const bat_voltage_band& voltage_band() const { return band_; }
    const QStringList& voltage_scale() const { return voltage_scale_; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* add_field(QGroupBox* frame, const char* name, const QString& caption, int y);
    // The chart's voltage band and the scale beside it.
    void show_voltage_band(const bat_voltage_band& band);
    // Commits a text box into its field; false when its text was refused (the field keeps its value).
    bool commit_field(QLineEdit* box, float& field);
    // The cycle's start values (time 0, current 0.01, voltage and state of charge not yet known) and
    // the depth of discharge and recharge time shown as "0" and "00:00:00", repainted at once.
    void reset_cycle_display();

    QRadioButton* opt_decour = nullptr;
    QRadioButton* opt_depuis = nullptr;
    QLineEdit* txt_decour = nullptr;
    QLineEdit* txt_depuis = nullptr;
    QLineEdit* txt_chcour = nullptr;
    QLineEdit* txt_chvmax = nullptr;
    QLineEdit* txt_chk = nullptr;
    QLineEdit* txt_tchde = nullptr;
    QLineEdit* txt_tecl = nullptr;
    QLabel* lab_dod = nullptr;
    QLabel* lab_tch = nullptr;
    QWidget* pict_contain = nullptr;
    bat_graph_widget* pict_graphs = nullptr;
    QScrollBar* scroll_graphs = nullptr;
    QLabel* img_axis = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* cmd_saisir = nullptr;
    QPushButton* cmd_stopcalcul = nullptr;
    QPushButton* cmd_quit = nullptr;

    bat_cycle_inputs in_{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true};  // the committed field values
    bat_cycle_inputs run_in_;  // the field values the cycle being run started with
    bat_cycle_state st_;       // the cycle being run
    int32_t prev_y_[3] = {};   // [px] last drawn row of the state-of-charge, voltage and current curves
    bat_voltage_band band_;    // voltage band of the chart, that of the battery of the last cycle run
    QStringList voltage_scale_;  // [V] texts of the voltage scale, top to foot
    QHash<const QLineEdit*, QString> refusal_notes_;  // the line naming each text box in its refusals
    bool running_ = false;     // a cycle is running (it yields to the event loop)
    bool stop_ = false;        // "Interrompre" was clicked during the cycle
    bool quit_pending_ = false;  // a close asked during a cycle, done once it has stopped
};
