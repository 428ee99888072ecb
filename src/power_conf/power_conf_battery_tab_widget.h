#pragma once
// Battery page of the power configuration window: battery type and presets, accumulator counts,
// nominal capacity, and the battery sub-strip (charge and discharge points, self-discharge, capacity
// laws) with its four charts. Every field edits bat_rec (power/power_records.h) in place.

#include <QWidget>
#include <array>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class conf_chart_widget;

class power_conf_battery_tab : public QWidget {
    Q_OBJECT
public:
    explicit power_conf_battery_tab(QWidget* parent = nullptr);

    // Writes every control of the page from the battery parameters and redraws the four charts
    // (the battery steps of the window refresh). Returns false when a chart could not be built from
    // the current points (a degenerate curve): that chart keeps its last drawing, every box is filled
    // all the same. Only displays: the type list's handler, run by the refresh, applies no preset.
    bool refresh();

signals:
    // The user chose a type whose preset changed the parameters. The window holding the page connects
    // it directly and refreshes every page before the choice's handler returns; a page shown on its own
    // (nothing connected) refreshes itself.
    void preset_applied();

public:
    // Controls (names of the window's design).
    QComboBox* bat_cmb_type = nullptr;
    QLineEdit* bat_txt_c = nullptr;
    QLineEdit* bat_txt_ns = nullptr;
    QLineEdit* bat_txt_np = nullptr;
    QTabWidget* bat_onglet_batterie = nullptr;  // 0 charge, 1 discharge, 2 self-discharge, 3 capacity
    QGroupBox* bat_frm_charge = nullptr;
    QGroupBox* bat_frm_decharge = nullptr;
    std::array<QLineEdit*, 6> bat_txt_0{}, bat_txt_1{}, bat_txt_2{}, bat_txt_och{};
    std::array<QLineEdit*, 6> bat_txt_d0{}, bat_txt_d1{}, bat_txt_d2{}, bat_txt_d100{};
    QLineEdit* bat_txt_tc0 = nullptr;
    QLineEdit* bat_txt_tc50 = nullptr;
    QLineEdit* bat_txt_cmax = nullptr;
    QLineEdit* bat_txt_c10 = nullptr;
    QLineEdit* bat_txt_tmin = nullptr;
    QLineEdit* bat_txt_cmin = nullptr;
    QLineEdit* bat_txt_t99 = nullptr;
    QRadioButton* bat_ch_opt_courant = nullptr;
    QRadioButton* bat_ch_opt_temp = nullptr;
    QRadioButton* bat_dch_opt_courant = nullptr;
    QRadioButton* bat_dch_opt_temp = nullptr;
    conf_chart_widget* bat_charge_graph = nullptr;
    conf_chart_widget* bat_decharge_graph = nullptr;
    conf_chart_widget* bat_auto_graph = nullptr;
    conf_chart_widget* bat_cdispo_graph = nullptr;

    // Chart drawings; each returns false (chart left as it was) when its data give a degenerate curve.
    bool trace_charge_graph();
    bool trace_decharge_graph();
    bool trace_cdispo_graph();
    bool trace_auto_graph();

private slots:
    void bat_cmb_type_Click(int index);

private:
    void build_ui();

    bool np_in_change_ = false;
    bool refreshing_ = false;  // the refresh is setting the controls: handlers only display
};
